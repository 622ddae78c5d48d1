// Shared page state: application settings with the theme and language they resolve to, the
// latest today view, and the one-time window-ready report. Pages never patch these copies;
// they fetch again when the native side says something changed.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { createTranslate, resolveLanguage, type Language } from '../i18n/lookup';
import type { TranslationContextValue } from '../i18n/context';
import { ignoreFailure, type Commands } from './commands';
import { useEvent } from './events';
import type { AppSettings, AvailableMinutes, Preferences, ThemeSetting, TodayView } from './records';

/**
 * Settings from the start record when there is one (nothing is asked then), else asked for as
 * soon as the page is mounted, not after its first (empty) frame is painted.
 */
export function useAppSettings(commands: Commands, initial?: AppSettings): AppSettings | null {
  const [settings, setSettings] = useState<AppSettings | null>(initial ?? null);
  const fetchSettings = useLatestOnly(() => commands.getAppSettings(), setSettings);
  const seeded = useRef(initial !== undefined);
  useLayoutEffect(() => {
    if (!seeded.current) fetchSettings();
  }, []);
  useEvent('kestro://settings-changed', fetchSettings);
  return settings;
}

export interface TodayState {
  view: TodayView | null;
  available: AvailableMinutes;
  setAvailable(minutes: AvailableMinutes): void;
}

/** Today's view with no available time from the start record when there is one, else asked for. */
export function useToday(commands: Commands, initial?: TodayView): TodayState {
  const [view, setView] = useState<TodayView | null>(initial ?? null);
  const [available, setAvailable] = useState<AvailableMinutes>(null);
  const fetchToday = useLatestOnly(() => commands.getToday(available), setView);
  const seeded = useRef(initial !== undefined);
  useLayoutEffect(() => {
    if (seeded.current) {
      seeded.current = false; // a later choice of minutes asks as always
      return;
    }
    fetchToday();
  }, [available]);
  useEvent('kestro://data-changed', fetchToday);
  return { view, available, setAvailable };
}

/**
 * Runs a fetch and applies its answer unless a later fetch of the same kind was started since:
 * answers can arrive out of order, and an older one must not replace a newer one.
 */
export function useLatestOnly<T>(fetch: () => Promise<T>, apply: (value: T) => void): () => void {
  const generation = useRef(0);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  return () => {
    const mine = ++generation.current;
    fetch().then((value) => {
      if (alive.current && mine === generation.current) apply(value);
    }, ignoreFailure);
  };
}

const DARK_QUERY = '(prefers-color-scheme: dark)';

function systemPrefersDark(): boolean {
  return typeof matchMedia === 'function' && matchMedia(DARK_QUERY).matches;
}

export function isDark(theme: ThemeSetting | undefined, systemDark: boolean): boolean {
  return theme === 'dark' || ((theme ?? 'system') === 'system' && systemDark);
}

/** Follows the system colour scheme live, for as long as the component is mounted. */
export function useSystemDark(): boolean {
  const [dark, setDark] = useState(systemPrefersDark);
  useEffect(() => {
    if (typeof matchMedia !== 'function') return undefined;
    const query = matchMedia(DARK_QUERY);
    const onChange = () => setDark(query.matches);
    query.addEventListener('change', onChange);
    onChange();
    return () => query.removeEventListener('change', onChange);
  }, []);
  return dark;
}

/** Sets data-theme and tells the native side, so its title bar or border follows the page. */
export function useTheme(commands: Commands, settings: AppSettings | null): boolean {
  const systemDark = useSystemDark();
  const dark = isDark(settings?.theme, systemDark);
  const known = settings !== null;
  // Before the frame is painted: a page drawn from its start record shows its theme at once.
  useLayoutEffect(() => {
    if (!known) return;
    document.documentElement.dataset.theme = dark ? 'dark' : 'light';
    commands.applyWindowTheme(dark).catch(ignoreFailure);
  }, [known, dark]);
  return dark;
}

/** The web view's preferred languages, which the native side sets from LANGUAGE and the locale. */
function systemLanguages(): readonly string[] {
  if (navigator.languages?.length) return navigator.languages;
  return navigator.language ? [navigator.language] : [];
}

/** The language the page speaks under these settings (none yet: the system's). */
export function pageLanguage(settings: AppSettings | null | undefined): Language {
  return resolveLanguage(settings?.language, systemLanguages());
}

export function useLanguage(settings: AppSettings | null): TranslationContextValue {
  const language = pageLanguage(settings);
  useEffect(() => {
    document.documentElement.lang = language;
  }, [language]);
  return useMemo(() => ({ language, t: createTranslate(language) }), [language]);
}

const READY_FALLBACK_MS = 120;

/**
 * Reports the window ready once, after the fonts are in and the first frame with content is
 * drawn (or 120 ms, whichever comes first: a window that is not mapped never draws a frame).
 */
export function useWindowReady(commands: Commands, contentShown: boolean): void {
  const reported = useRef(false);
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  // A layout effect: it runs as soon as the content is in the document. A plain effect waits for
  // an animation frame, which a window still held off screen may get only at the 100 ms
  // fallback of Preact's scheduler.
  useLayoutEffect(() => {
    if (!contentShown || reported.current) return;
    reported.current = true;
    performance.mark?.('kestro-content-drawn');
    const fontsReady = document.fonts?.ready ?? Promise.resolve();
    fontsReady.then(() => {
      let sent = false;
      const send = () => {
        if (sent || !alive.current) return;
        sent = true;
        performance.mark?.('kestro-window-ready');
        commands.windowReady().catch(ignoreFailure);
      };
      requestAnimationFrame(send);
      setTimeout(send, READY_FALLBACK_MS);
    }, ignoreFailure);
  }, [contentShown]);
}

export type PreferencesChange = Partial<Preferences> | ((latest: Preferences) => Partial<Preferences>);

export interface PreferencesState {
  prefs: Preferences | null;
  /** Shows the change at once and stores the whole record with it; resolves when it is stored. */
  edit(change: PreferencesChange): Promise<unknown>;
}

/**
 * The stored preferences, fetched again when the settings change. The native side takes only
 * whole records, so an edit is merged into the latest copy (two can come before a render) and
 * shown before it is stored; a failed one stays on screen for its error to explain. A fetch is
 * trusted only when no edit was on its way while it was asked for or answered, so an older
 * record never undoes a newer edit.
 */
export function usePreferences(commands: Commands): PreferencesState {
  const [prefs, setPrefs] = useState<Preferences | null>(null);
  const latest = useRef<Preferences | null>(null);
  // Edits sent so far, and how many of them are not answered yet.
  const writes = useRef({ sent: 0, pending: 0 });
  const show = (record: Preferences) => {
    latest.current = record;
    setPrefs(record);
  };
  const fetchPrefs = useLatestOnly(
    () => {
      const quietSince = writes.current.pending === 0 ? writes.current.sent : -1;
      return commands.getPreferences().then((record) => ({ record, quietSince }));
    },
    ({ record, quietSince }) => {
      if (quietSince === writes.current.sent) show(record);
    },
  );
  useEffect(fetchPrefs, []);
  useEvent('kestro://settings-changed', fetchPrefs);

  const edit = (change: PreferencesChange): Promise<unknown> => {
    const base = latest.current;
    if (!base) return Promise.resolve(null);
    const merged = { ...base, ...(typeof change === 'function' ? change(base) : change) };
    show(merged);
    writes.current.sent += 1;
    writes.current.pending += 1;
    const stored = commands.setPreferences(merged);
    const settled = () => {
      writes.current.pending -= 1;
    };
    stored.then(settled, settled);
    return stored;
  };
  return { prefs, edit };
}
