// The valley behind the Today hero, onboarding and the float's daily view: a clear picture
// with a mist layer over it that thins as the day's wins are done.
import { useEffect, useState } from 'preact/hooks';
import { pageZoom } from '../../shell/pageZoom';
import type { TimeOfDay } from '../../shell/records';

const assets = import.meta.glob('../../assets/art/*.webp', { eager: true, query: '?url', import: 'default' }) as Record<
  string,
  string
>;

const urlOf = (name: string): string | undefined => assets[`../../assets/art/${name}.webp`];

// The width of the middle picture: enough for a valley up to that many device pixels across.
const MIDDLE_WIDTH = 960;

/**
 * Whether a valley as wide as the window less `inset` CSS pixels needs the full picture, on
 * this screen and at the desktop's text scale (a media query cannot see that zoom), kept up to
 * date as the window is resized; it re-renders only when the answer changes. `null` for the
 * float's small picture, which has one size.
 */
function useFullPicture(inset: number | null): boolean {
  const needed = () => {
    if (inset === null) return false;
    const devicePixels = (window.innerWidth - inset) * (window.devicePixelRatio || 1) * Math.max(pageZoom(), 1);
    return devicePixels > MIDDLE_WIDTH;
  };
  const [full, setFull] = useState(needed);
  useEffect(() => {
    if (inset === null) return undefined;
    const check = () => setFull(needed());
    check();
    window.addEventListener('resize', check);
    return () => window.removeEventListener('resize', check);
  }, [inset]);
  return full;
}

export function artBase(dark: boolean, timeOfDay: TimeOfDay): string {
  return dark ? `dark-${timeOfDay}` : 'light-day';
}

export function mistOpacity(winsDone: number, winsTotal: number): number {
  return 1 - winsDone / Math.max(winsTotal, 1);
}

/**
 * `inset` is how much narrower than the window the valley is (the rail beside the Today hero).
 * Where the middle picture is enough it is shown: it holds a third of the full one's decoded
 * pixels. The float's `small` picture has one size.
 */
export function Valley(props: {
  dark: boolean;
  timeOfDay: TimeOfDay;
  winsDone: number;
  winsTotal: number;
  small?: boolean;
  inset?: number;
}) {
  const base = artBase(props.dark, props.timeOfDay);
  const full = useFullPicture(props.small ? null : (props.inset ?? 0));
  const size = props.small ? '-s' : full ? '' : '-m';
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
