// Line icons: 16×16, 1.25 stroke, round caps and joins, drawn in the current colour.
import type { JSX } from 'preact';

const paths = {
  check: 'M3.5 8.5l3 3 6-7',
  plus: 'M8 3.5v9M3.5 8h9',
  bin: 'M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.6 8.5h5.8l.6-8.5M6.8 7v3.8M9.2 7v3.8',
  refresh: 'M12.5 6.5A4.75 4.75 0 0 0 3.7 5.3M3.5 3v2.5H6M3.5 9.5a4.75 4.75 0 0 0 8.8 1.2M12.5 13v-2.5H10',
  sun: 'M8 5.25a2.75 2.75 0 1 1 0 5.5 2.75 2.75 0 0 1 0-5.5zM8 1.75v1.5M8 12.75v1.5M1.75 8h1.5M12.75 8h1.5M3.6 3.6l1 1M11.4 11.4l1 1M3.6 12.4l1-1M11.4 4.6l1-1',
  list: 'M6 4.5h7M6 8h7M6 11.5h7M3 4.5h.01M3 8h.01M3 11.5h.01',
  settings: 'M2.5 4.5h5.5M11 4.5h2.5M2.5 11.5h2M7.5 11.5h6M9.5 3v3M6 10v3',
  close: 'M4 4l8 8M12 4l-8 8',
  calendar: 'M3 4.5h10v8.5H3zM3 7h10M5.5 3v2.5M10.5 3v2.5',
  pin: 'M6 2.5h4l-.5 4 2 2.5h-7l2-2.5zM8 9v4.5',
  chevronUp: 'M4.5 10l3.5-3.5 3.5 3.5',
  chevronDown: 'M4.5 6.5l3.5 3.5 3.5-3.5',
  arrowUpRight: 'M5 11l6-6M6.5 5H11v4.5',
  minus: 'M4 8h8',
  repeat: 'M2.5 7.5V7a3 3 0 0 1 3-3h7M10.5 2l2 2-2 2M13.5 8.5V9a3 3 0 0 1-3 3h-7M5.5 14l-2-2 2-2',
} as const;

export type IconName = keyof typeof paths;

export function Icon({ name, size = 16 }: { name: IconName; size?: number }): JSX.Element {
  return (
    <svg
      class="icon"
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      stroke-width="1.25"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={paths[name]} />
    </svg>
  );
}

/** A task that comes back when done: the loop icon, named for assistive technology. */
export function RepeatMark(props: { label: string }): JSX.Element {
  return (
    <span class="repeat-mark" role="img" aria-label={props.label} title={props.label}>
      <Icon name="repeat" size={14} />
    </span>
  );
}

/** The four-pointed sparkle before the card's question, filled in the warm colour. */
export function Sparkle(): JSX.Element {
  return (
    <svg class="sparkle" width="12" height="12" viewBox="0 0 12 12" aria-hidden="true" focusable="false">
      <path d="M6 0c.5 3.2 2.8 5.5 6 6-3.2.5-5.5 2.8-6 6-.5-3.2-2.8-5.5-6-6 3.2-.5 5.5-2.8 6-6z" />
    </svg>
  );
}
