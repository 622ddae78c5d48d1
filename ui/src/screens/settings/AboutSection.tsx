import { useTranslation } from '../../i18n/context';
import type { AppSettings } from '../../shell/records';
import { Group } from './fields';

export function AboutSection(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  return (
    <Group title={t('settings.about')}>
      <p class="settings-text">{t('settings.version', { version: props.settings.version })}</p>
    </Group>
  );
}
