// The morning and evening reminders with their times, why they may not appear, and a test.
import { useTranslation } from '../../i18n/context';
import { Button } from '../../controls/controls';
import { useCommands } from '../../shell/context';
import type { AppSettings } from '../../shell/records';
import type { PreferencesChange } from '../../shell/state';
import { Group, SwitchRow, TimeField, useSaveFailure, type PreferencesSection } from './fields';

export function RemindersSection(props: PreferencesSection & { settings: AppSettings }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const saving = useSaveFailure();
  const { prefs, settings } = props;
  const edit = (change: PreferencesChange) => saving.track(props.edit(change));
  return (
    <Group title={t('settings.reminders')}>
      <p class="settings-hint">{t('settings.reminders.hint')}</p>
      <SwitchRow
        label={t('settings.reminders.morning')}
        hint={t('settings.reminders.morning.hint')}
        checked={prefs.reminderMorning}
        onChange={(on) => edit({ reminderMorning: on })}
      />
      {prefs.reminderMorning && (
        <TimeField
          label={t('settings.reminders.at')}
          name={t('settings.reminders.atFor', { reminder: t('settings.reminders.morning') })}
          minute={prefs.reminderMorningMinute}
          onChange={(minute) => edit({ reminderMorningMinute: minute })}
        />
      )}
      <SwitchRow
        label={t('settings.reminders.evening')}
        hint={t('settings.reminders.evening.hint')}
        checked={prefs.reminderEvening}
        onChange={(on) => edit({ reminderEvening: on })}
      />
      {prefs.reminderEvening && (
        <TimeField
          label={t('settings.reminders.at')}
          name={t('settings.reminders.atFor', { reminder: t('settings.reminders.evening') })}
          minute={prefs.reminderEveningMinute}
          onChange={(minute) => edit({ reminderEveningMinute: minute })}
        />
      )}
      {(prefs.reminderMorning || prefs.reminderEvening) && (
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
            <Button variant="outline" onClick={() => saving.track(commands.sendTestReminder())}>
              {t('settings.reminders.test')}
            </Button>
          </div>
        </div>
      )}
      {saving.note}
    </Group>
  );
}
