// The hours in which only what is due today is suggested.
import { useTranslation } from '../../i18n/context';
import type { PreferencesChange } from '../../shell/state';
import { Group, TimeField, useSaveFailure, type PreferencesSection } from './fields';

export function QuietHoursSection(props: PreferencesSection) {
  const { t } = useTranslation();
  const saving = useSaveFailure();
  const { prefs } = props;
  const edit = (change: PreferencesChange) => saving.track(props.edit(change));
  return (
    <Group title={t('settings.quiet')}>
      <p class="settings-hint">{t('settings.quiet.hint')}</p>
      <div class="settings-times">
        <TimeField
          label={t('settings.quiet.from')}
          minute={prefs.quietStartMinute}
          onChange={(minute) => edit({ quietStartMinute: minute })}
        />
        <TimeField
          label={t('settings.quiet.until')}
          minute={prefs.quietEndMinute}
          onChange={(minute) => edit({ quietEndMinute: minute })}
        />
      </div>
      {saving.note}
    </Group>
  );
}
