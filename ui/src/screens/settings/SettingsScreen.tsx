// The Settings screen. Every change is sent at once, there is no Save. Preferences are edited
// on a local copy loaded when the screen opens; application settings are shown as the native
// side reports them, so a change appears when its settings event brings the new record.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import type { Translate } from '../../i18n/lookup';
import { Button, ErrorNote } from '../../controls/controls';
import { useCommands } from '../../shell/context';
import { errorMessage, type ErrorMessage } from '../../shell/errors';
import type { AppSettings, AppSettingsPatch, Preferences } from '../../shell/records';
import { ChoiceField, Group, SwitchRow, TimeField } from './fields';

const GOALS = [1, 2, 3, 4, 5, 6, 7] as const;
const ACTIVITIES = ['walk', 'run', 'cycle', 'gym', 'home', 'stretch_session'] as const;
const LENGTHS = [10, 15, 20, 30, 45, 60] as const;
const THEMES = ['system', 'light', 'dark'] as const;
const LANGUAGES = ['system', 'en', 'hr'] as const;
const KINDS = ['move', 'health', 'good', 'break'] as const;

type GroupId = 'desktop' | 'reminders' | 'movement' | 'suggestions' | 'quiet' | 'appearance';

/** The shortcut hint: why the keys could not be had, and the command to bind by hand. */
function shortcutHint(settings: AppSettings, t: Translate): string | null {
  if (!settings.shortcutEnabled || settings.shortcutAvailable) return null;
  const why =
    settings.shortcutUnavailableReason === 'unsupported'
      ? t('settings.float.shortcut.unsupported')
      : t('settings.float.shortcut.unavailable');
  return `${why} ${t('settings.float.shortcut.command')}`;
}

/** The kinds switched off after one suggestion switch changed; a kind turned off goes last. */
export function toggledKinds(disabled: readonly string[], kind: string, on: boolean): string[] {
  const rest = disabled.filter((entry) => entry !== kind);
  return on ? rest : [...rest, kind];
}

export function SettingsScreen(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const { settings } = props;
  const [prefs, setPrefs] = useState<Preferences | null>(null);
  // Two edits can come before the next render; each merges into the latest copy, not a stale one.
  const latest = useRef<Preferences | null>(null);
  const [failures, setFailures] = useState<Partial<Record<GroupId, ErrorMessage>>>({});

  useEffect(() => {
    let alive = true;
    commands.getPreferences().then(
      (loaded) => {
        if (!alive) return;
        latest.current = loaded;
        setPrefs(loaded);
      },
      () => undefined,
    );
    return () => {
      alive = false;
    };
  }, []);

  const settle = (group: GroupId, work: Promise<unknown>) => {
    work.then(
      () => setFailures((previous) => ({ ...previous, [group]: undefined })),
      (error: unknown) => setFailures((previous) => ({ ...previous, [group]: errorMessage(error, t) })),
    );
  };

  const edit = (group: GroupId, change: Partial<Preferences>) => {
    if (!latest.current) return;
    const merged = { ...latest.current, ...change };
    latest.current = merged;
    setPrefs(merged);
    settle(group, commands.setPreferences(merged));
  };

  const update = (group: GroupId, patch: AppSettingsPatch) => settle(group, commands.updateAppSettings(patch));

  if (!prefs) return null;

  const failure = (group: GroupId) => {
    const message = failures[group];
    return message ? <ErrorNote class="settings-error" message={message} /> : null;
  };
  const anyReminder = prefs.reminderMorning || prefs.reminderEvening;
  const kindOn = (kind: string) => !prefs.disabledKinds.includes(kind);

  return (
    <div class="page settings">
      <h1 class="page-title">{t('settings.title')}</h1>

      <Group title={t('settings.float')}>
        <SwitchRow
          label={t('settings.float.enabled')}
          checked={settings.floatEnabled}
          onChange={(on) => update('desktop', { floatEnabled: on })}
        />
        <SwitchRow
          label={t('settings.float.onTop')}
          hint={t('settings.float.onTop.hint')}
          checked={settings.floatOnTop}
          disabled={!settings.floatEnabled}
          onChange={(on) => update('desktop', { floatOnTop: on })}
        />
        <SwitchRow
          label={t('settings.float.autostart')}
          checked={settings.autostart}
          onChange={(on) => update('desktop', { autostart: on })}
        />
        <SwitchRow
          label={t('settings.float.shortcut')}
          hint={shortcutHint(settings, t)}
          checked={settings.shortcutEnabled}
          onChange={(on) => update('desktop', { shortcutEnabled: on })}
        />
        {!settings.trayAvailable && (
          <div class="settings-quit">
            <p class="settings-hint">{t('settings.quit.hint')}</p>
            <div>
              <Button variant="outline" onClick={() => settle('desktop', commands.quitApp())}>
                {t('settings.quit')}
              </Button>
            </div>
          </div>
        )}
        {failure('desktop')}
      </Group>

      <Group title={t('settings.reminders')}>
        <p class="settings-hint">{t('settings.reminders.hint')}</p>
        <SwitchRow
          label={t('settings.reminders.morning')}
          hint={t('settings.reminders.morning.hint')}
          checked={prefs.reminderMorning}
          onChange={(on) => edit('reminders', { reminderMorning: on })}
        />
        {prefs.reminderMorning && (
          <TimeField
            label={t('settings.reminders.at')}
            name={t('settings.reminders.atFor', { reminder: t('settings.reminders.morning') })}
            minute={prefs.reminderMorningMinute}
            onChange={(minute) => edit('reminders', { reminderMorningMinute: minute })}
          />
        )}
        <SwitchRow
          label={t('settings.reminders.evening')}
          hint={t('settings.reminders.evening.hint')}
          checked={prefs.reminderEvening}
          onChange={(on) => edit('reminders', { reminderEvening: on })}
        />
        {prefs.reminderEvening && (
          <TimeField
            label={t('settings.reminders.at')}
            name={t('settings.reminders.atFor', { reminder: t('settings.reminders.evening') })}
            minute={prefs.reminderEveningMinute}
            onChange={(minute) => edit('reminders', { reminderEveningMinute: minute })}
          />
        )}
        {anyReminder && (
          <div class="settings-reminder-foot">
            {settings.notificationsBlocked && (
              <p class="settings-notice" role="status">
                {t(
                  settings.notificationsBlockedReason === 'noService'
                    ? 'settings.reminders.blocked.noService'
                    : 'settings.reminders.blocked',
                )}
              </p>
            )}
            {!settings.autostart && <p class="settings-hint">{t('settings.reminders.running')}</p>}
            <div>
              <Button variant="outline" onClick={() => settle('reminders', commands.sendTestReminder())}>
                {t('settings.reminders.test')}
              </Button>
            </div>
          </div>
        )}
        {failure('reminders')}
      </Group>

      <Group title={t('settings.movement')}>
        <ChoiceField
          label={t('settings.movement.goal')}
          value={prefs.weeklyGoal}
          choices={GOALS.map((goal) => ({ value: goal as number, label: String(goal) }))}
          onChoose={(goal) => edit('movement', { weeklyGoal: goal })}
        />
        <ChoiceField
          label={t('settings.movement.activity')}
          value={prefs.activity}
          choices={ACTIVITIES.map((activity) => ({ value: activity as string, label: t(`activity.${activity}.name`) }))}
          onChoose={(activity) => edit('movement', { activity })}
        />
        <ChoiceField
          label={t('settings.movement.minutes')}
          value={prefs.activityMinutes}
          choices={LENGTHS.map((minutes) => ({ value: minutes as number, label: t('task.estimate.minutes', { minutes }) }))}
          onChoose={(minutes) => edit('movement', { activityMinutes: minutes })}
        />
        {failure('movement')}
      </Group>

      <Group title={t('settings.suggestions')}>
        <p class="settings-hint">{t('settings.suggestions.hint')}</p>
        {KINDS.map((kind) => (
          <SwitchRow
            key={kind}
            label={t(`settings.suggestions.${kind}`)}
            checked={kindOn(kind)}
            onChange={(on) =>
              edit('suggestions', { disabledKinds: toggledKinds(latest.current?.disabledKinds ?? [], kind, on) })
            }
          />
        ))}
        {failure('suggestions')}
      </Group>

      <Group title={t('settings.quiet')}>
        <p class="settings-hint">{t('settings.quiet.hint')}</p>
        <div class="settings-times">
          <TimeField
            label={t('settings.quiet.from')}
            minute={prefs.quietStartMinute}
            onChange={(minute) => edit('quiet', { quietStartMinute: minute })}
          />
          <TimeField
            label={t('settings.quiet.until')}
            minute={prefs.quietEndMinute}
            onChange={(minute) => edit('quiet', { quietEndMinute: minute })}
          />
        </div>
        {failure('quiet')}
      </Group>

      <Group title={t('settings.appearance')}>
        <ChoiceField
          label={t('settings.theme')}
          value={settings.theme}
          choices={THEMES.map((theme) => ({ value: theme, label: t(`settings.theme.${theme}`) }))}
          onChoose={(theme) => update('appearance', { theme })}
        />
        <ChoiceField
          label={t('settings.language')}
          value={settings.language}
          choices={LANGUAGES.map((language) => ({ value: language, label: t(`settings.language.${language}`) }))}
          onChoose={(language) => update('appearance', { language })}
        />
        {failure('appearance')}
      </Group>

      <Group title={t('settings.privacy')}>
        <p class="settings-text">{t('settings.privacy.body')}</p>
        {settings.dataFolder && (
          <dl class="settings-folders">
            <dt>{t('settings.privacy.dataFolder')}</dt>
            <dd>
              <code class="settings-path">{settings.dataFolder}</code>
            </dd>
            <dt>{t('settings.privacy.backupsFolder')}</dt>
            <dd>
              <code class="settings-path">{settings.backupsFolder}</code>
              <span class="settings-hint">{t('settings.privacy.backupsHint')}</span>
            </dd>
          </dl>
        )}
      </Group>

      <Group title={t('settings.about')}>
        <p class="settings-text">{t('settings.version', { version: settings.version })}</p>
      </Group>
    </div>
  );
}
