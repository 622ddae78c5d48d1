// The valley behind the Today hero, onboarding and the float's daily view: a clear picture
// with a mist layer over it that thins as the day's wins are done.
import type { JSX } from 'preact';
import type { TimeOfDay } from '../../shell/records';

const assets = import.meta.glob('../../assets/art/*.webp', { eager: true, query: '?url', import: 'default' }) as Record<
  string,
  string
>;

const urlOf = (name: string): string | undefined => assets[`../../assets/art/${name}.webp`];

// The middle picture is 960 wide: enough for a valley up to that many device pixels across.
const FULL_FROM = '(min-width: 961px), (min-resolution: 1.5dppx)';

export function artBase(dark: boolean, timeOfDay: TimeOfDay): string {
  return dark ? `dark-${timeOfDay}` : 'light-day';
}

export function mistOpacity(winsDone: number, winsTotal: number): number {
  return 1 - winsDone / Math.max(winsTotal, 1);
}

/**
 * `fullFrom` is the media query from which the full picture is needed (a wide window or a dense
 * screen); below it the middle picture is enough, which holds a third of the full one's decoded
 * pixels. A picture's source is chosen again when the window crosses it (an image's srcset is
 * not). The float's `small` picture has one size.
 */
export function Valley(props: {
  dark: boolean;
  timeOfDay: TimeOfDay;
  winsDone: number;
  winsTotal: number;
  small?: boolean;
  fullFrom?: string;
}) {
  const base = artBase(props.dark, props.timeOfDay);
  // Each picture's image comes without a src of its own: WebKit chooses anew, and fetches again
  // (the page scheme's answers are not cached), whenever an image with a source is moved into
  // its picture, so only its sources name files.
  const layer = (name: 'clear' | 'mist', img: (src?: string) => JSX.Element) => {
    if (props.small) return img(urlOf(`${base}-${name}-s`));
    return (
      <picture>
        <source media={props.fullFrom ?? FULL_FROM} srcset={urlOf(`${base}-${name}`)} />
        <source srcset={urlOf(`${base}-${name}-m`)} />
        {img()}
      </picture>
    );
  };
  return (
    <div class="valley" aria-hidden="true">
      {layer('clear', (src) => (
        <img class="valley-layer" src={src} alt="" decoding="async" />
      ))}
      {layer('mist', (src) => (
        <img
          class="valley-layer valley-mist"
          src={src}
          alt=""
          decoding="async"
          style={{ opacity: mistOpacity(props.winsDone, props.winsTotal) }}
        />
      ))}
    </div>
  );
}
