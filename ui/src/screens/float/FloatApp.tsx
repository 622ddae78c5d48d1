// The float window's page. The native side sizes the window to whatever this draws, so the
// frame reports its own height; the window is moved by pressing anywhere that is not a control.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { TranslationContext } from '../../i18n/context';
import { ignoreFailure, type Commands } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import { LimitsContext } from '../../shell/limits';
import { pageZoom } from '../../shell/pageZoom';
import type { AppSettings, TodayView } from '../../shell/records';
import { useAppSettings, useLanguage, useTheme, useToday, useWindowReady, type TodayState } from '../../shell/state';
import { startWindowDrag, type WindowEdge } from '../../shell/transport';
import type { StartRecord } from '../../shell/startRecord';
import { useNextAction } from '../today/nextAction';
import { FloatDaily, FloatMicro } from './FloatLayouts';

export const LOADING_HEIGHT = 120;
const ZOOM_SETTLE_MS = 300;

/** Presses on these keep their own meaning; anywhere else a press moves the window. */
const INTERACTIVE = 'button, input, textarea, select, a, [role="checkbox"]';

export function FloatApp(props: { startDrag?: (edge?: WindowEdge) => void; start?: StartRecord }) {
  const commands = useCommands();
  const settings = useAppSettings(commands, props.start?.settings);
  const today = useToday(commands, props.start?.today);
  const translation = useLanguage(settings);
  const dark = useTheme(commands, settings);
  const loaded = settings !== null && today.view !== null;
  const { fit, fitted } = useFitReport(commands);
  // Shown once the window has the height of what it shows, not at the one it was made with.
  useWindowReady(commands, loaded && fitted);
  const glass = settings?.floatGlass ?? false;
  useEffect(() => {
    if (settings) document.documentElement.dataset.glass = glass ? 'true' : 'false';
  }, [settings !== null, glass]);

  // A mouse press, not a pointer press: the window manager takes the release of the previous
  // drag, so the web view still counts the button as held and would report no new pointerdown.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    const target = event.target as Element | null;
    const drag = props.startDrag ?? startWindowDrag;
    // The window has no frame of its own: its side edges are drawn here and resize it.
    const edge = (target?.closest?.('[data-edge]') as HTMLElement | null)?.dataset.edge;
    if (edge === 'left' || edge === 'right') {
      event.preventDefault();
      drag(edge);
      return;
    }
    if (target?.closest?.(INTERACTIVE)) return;
    drag();
  };

  if (!settings || !today.view) {
    return <div key="loading" ref={fit} class="float-loading" style={{ height: `${LOADING_HEIGHT}px` }} />;
  }
  return (
    <TranslationContext.Provider value={translation}>
      <LimitsContext.Provider value={settings.limits}>
        <FloatLoaded
          key="loaded"
          settings={settings}
          today={today}
          view={today.view}
          dark={dark}
          fit={fit}
          onMouseDown={onMouseDown}
        />
      </LimitsContext.Provider>
    </TranslationContext.Provider>
  );
}

function FloatLoaded(props: {
  settings: AppSettings;
  today: TodayState;
  view: TodayView;
  dark: boolean;
  fit: (element: HTMLElement | null) => void;
  onMouseDown: (event: MouseEvent) => void;
}) {
  const commands = useCommands();
  const { view } = props;
  const card = useNextAction(view, commands);
  // Set when something asks for the quick-add field, which may only exist after the layout
  // switches; the field takes the keyboard on the first frame it is there.
  const wantsQuickAdd = useRef(false);
  const [quickAddAsked, setQuickAddAsked] = useState(0);
  const askQuickAdd = () => {
    wantsQuickAdd.current = true;
    setQuickAddAsked((count) => count + 1);
  };
  const mode = props.settings.floatMode === 'daily' ? 'daily' : 'micro';

  return (
    <div
      key={mode}
      ref={props.fit}
      class={`float float-${mode}`}
      onMouseDown={props.onMouseDown}
    >
      <div class="float-edge float-edge-left" data-edge="left" aria-hidden="true" />
      <div class="float-edge float-edge-right" data-edge="right" aria-hidden="true" />
      {mode === 'micro' ? (
        <FloatMicro
          settings={props.settings}
          view={view}
          card={card}
          onPlan={() => {
            commands.floatSetMode('daily').catch(ignoreFailure);
            askQuickAdd();
          }}
        />
      ) : (
        <FloatDaily
          settings={props.settings}
          today={props.today}
          view={view}
          card={card}
          dark={props.dark}
          quickAdd={{ wanted: wantsQuickAdd, asked: quickAddAsked, ask: askQuickAdd }}
        />
      )}
    </div>
  );
}

/**
 * A ref for the frame's outer box: reports its height in the page's pixels, rounded up, when
 * first drawn, on every change, and again when the desktop's text scale changes (the window's
 * size follows it, the page's own may not). A new box (loading → layout, one layout → the
 * other) reports afresh; `fitted` says whether the native side has taken the current box's
 * first report.
 */
function useFitReport(commands: Commands): { fit: (element: HTMLElement | null) => void; fitted: boolean } {
  const observer = useRef<ResizeObserver | null>(null);
  const box = useRef<HTMLElement | null>(null);
  const reported = useRef<{ height: number; zoom: number; element: HTMLElement } | null>(null);
  const [fitted, setFitted] = useState(false);
  const report = useCallback(
    (element: HTMLElement, height: number) => {
      reported.current = { height, zoom: pageZoom(), element };
      return commands
        .floatFit(Math.ceil(height))
        .catch(ignoreFailure)
        .then(() => {
          if (box.current === element) setFitted(true);
        });
    },
    [commands],
  );
  useEffect(() => () => observer.current?.disconnect(), []);
  useEffect(() => {
    // Looked at once the window has settled: while it is resized the two widths disagree for a
    // moment. The web view zooms by more than 2 % or not at all.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const rescaled = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        const last = reported.current;
        if (last && box.current === last.element && Math.abs(pageZoom() / last.zoom - 1) > 0.02) {
          void report(last.element, last.height);
        }
      }, ZOOM_SETTLE_MS);
    };
    window.addEventListener('resize', rescaled);
    return () => {
      clearTimeout(timer);
      window.removeEventListener('resize', rescaled);
    };
  }, [report]);
  const fit = useCallback((element: HTMLElement | null) => {
    observer.current?.disconnect();
    observer.current = null;
    box.current = element;
    setFitted(false);
    if (!element) return;
    if (typeof ResizeObserver !== 'function') {
      void report(element, element.getBoundingClientRect().height);
      return;
    }
    const watcher = new ResizeObserver((entries) => {
      for (const entry of entries) {
        const size = entry.borderBoxSize?.[0];
        void report(element, size ? size.blockSize : entry.target.getBoundingClientRect().height);
      }
    });
    watcher.observe(element);
    observer.current = watcher;
  }, [report]);
  return { fit, fitted };
}
