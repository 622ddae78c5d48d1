// The main window: settings and today's view first, then onboarding or the shell with its
// rail. The view choice lives only in the page and starts at Today on every load.
import { useEffect, useState } from 'preact/hooks';
import { TranslationContext, useTranslation } from '../i18n/context';
import { Icon, type IconName } from '../controls/icons';
import { Wordmark } from '../controls/Wordmark';
import { TodayScreen } from '../screens/today/TodayScreen';
import { EasySheet } from '../screens/today/EasySheet';
import { TasksScreen } from '../screens/tasks/TasksScreen';
import { SettingsScreen } from '../screens/settings/SettingsScreen';
import { Onboarding } from '../screens/onboarding/Onboarding';
import { FloatIntroCard } from '../screens/float/FloatIntroCard';
import { ignoreFailure } from './commands';
import { useCommands } from './context';
import { useEvent } from './events';
import { LimitsContext } from './limits';
import { useAppSettings, useLanguage, useTheme, useToday, useWindowReady } from './state';
import type { StartRecord } from './startRecord';

export type View = 'today' | 'tasks' | 'settings';

/** `start`: what the native side delivered with the page, so the first frame needs no reply. */
export function MainApp(props: { start?: StartRecord }) {
  const commands = useCommands();
  const settings = useAppSettings(commands, props.start?.settings);
  const today = useToday(commands, props.start?.today);
  const translation = useLanguage(settings);
  const dark = useTheme(commands, settings);
  const [view, setView] = useState<View>('today');
  const [easyOpen, setEasyOpen] = useState(false);

  const takePendingView = () => {
    commands.takePendingView().then((pending) => {
      if (pending === 'easy') {
        setView('today');
        setEasyOpen(true);
      }
    }, ignoreFailure);
  };
  useEffect(takePendingView, []);
  useEvent('kestro://open-view', takePendingView);

  useEffect(() => {
    document.title = 'KESTRO.';
  }, []);

  const loaded = settings !== null && today.view !== null;
  useWindowReady(commands, loaded);
  if (!settings || !today.view) return null;

  return (
    <TranslationContext.Provider value={translation}>
      <LimitsContext.Provider value={settings.limits}>
        {!settings.onboarded ? (
          <Onboarding settings={settings} today={today.view} dark={dark} />
        ) : (
          <div class="shell">
            <Rail view={view} onChoose={setView} settings={settings} />
            <main class={`content content-${view}`}>
              {view === 'today' && <TodayScreen today={today} dark={dark} onOpenEasy={() => setEasyOpen(true)} />}
              {view === 'tasks' && <TasksScreen today={today.view.date} />}
              {view === 'settings' && <SettingsScreen settings={settings} />}
            </main>
          </div>
        )}
        {easyOpen && <EasySheet date={today.view.date} onClose={() => setEasyOpen(false)} />}
      </LimitsContext.Provider>
    </TranslationContext.Provider>
  );
}

const ITEMS: { view: View; icon: IconName; key: string }[] = [
  { view: 'today', icon: 'sun', key: 'nav.today' },
  { view: 'tasks', icon: 'list', key: 'nav.tasks' },
];

function Rail(props: { view: View; onChoose: (view: View) => void; settings: import('./records').AppSettings }) {
  const { t } = useTranslation();
  const item = (view: View, icon: IconName, key: string) => (
    <button
      type="button"
      class={`rail-item${props.view === view ? ' is-on' : ''}`}
      aria-current={props.view === view ? 'page' : undefined}
      onClick={() => props.onChoose(view)}
    >
      <Icon name={icon} size={18} />
      <span>{t(key)}</span>
    </button>
  );
  return (
    <nav class="rail">
      <div class="rail-mark">
        <Wordmark height={16} />
      </div>
      <div class="rail-items">{ITEMS.map((entry) => item(entry.view, entry.icon, entry.key))}</div>
      <div class="rail-foot">
        <FloatIntroCard settings={props.settings} />
        {item('settings', 'settings', 'nav.settings')}
      </div>
    </nav>
  );
}
