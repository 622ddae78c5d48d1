// The valley behind the Today hero, onboarding and the float's daily view: a clear picture
// with a mist layer over it that thins as the day's wins are done.
import type { TimeOfDay } from '../../shell/records';

const assets = import.meta.glob('../../assets/art/*.webp', { eager: true, query: '?url', import: 'default' }) as Record<
  string,
  string
>;

const urlOf = (name: string): string | undefined => assets[`../../assets/art/${name}.webp`];

export function artBase(dark: boolean, timeOfDay: TimeOfDay): string {
  return dark ? `dark-${timeOfDay}` : 'light-day';
}

export function mistOpacity(winsDone: number, winsTotal: number): number {
  return 1 - winsDone / Math.max(winsTotal, 1);
}

export function Valley(props: { dark: boolean; timeOfDay: TimeOfDay; winsDone: number; winsTotal: number; small?: boolean }) {
  const base = artBase(props.dark, props.timeOfDay);
  const size = props.small ? '-s' : '';
  const clear = urlOf(`${base}-clear${size}`);
  const mist = urlOf(`${base}-mist${size}`);
  return (
    <div class="valley" aria-hidden="true">
      {clear && <img class="valley-layer" src={clear} alt="" decoding="async" />}
      {mist && (
        <img
          class="valley-layer valley-mist"
          src={mist}
          alt=""
          decoding="async"
          style={{ opacity: mistOpacity(props.winsDone, props.winsTotal) }}
        />
      )}
    </div>
  );
}
