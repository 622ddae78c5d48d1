// Where the data and its daily backups are kept.
import { useTranslation } from '../../i18n/context';
import type { AppSettings } from '../../shell/records';
import { Group } from './fields';

export function PrivacySection(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  const { dataFolder, backupsFolder } = props.settings;
  return (
    <Group title={t('settings.privacy')}>
      <p class="settings-text">{t('settings.privacy.body')}</p>
      {dataFolder && (
        <dl class="settings-folders">
          <dt>{t('settings.privacy.dataFolder')}</dt>
          <dd>
            <code class="settings-path">{dataFolder}</code>
          </dd>
          <dt>{t('settings.privacy.backupsFolder')}</dt>
          <dd>
            <code class="settings-path">{backupsFolder}</code>
            <span class="settings-hint">{t('settings.privacy.backupsHint')}</span>
          </dd>
        </dl>
      )}
    </Group>
  );
}
