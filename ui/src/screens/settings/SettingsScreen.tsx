// Placeholder until the Settings screen lands: the page title only.
import type { AppSettings } from '../../shell/records';
import { useTranslation } from '../../i18n/context';

export function SettingsScreen(_props: { settings: AppSettings }) {
  const { t } = useTranslation();
  return (
    <div class="page">
      <h1 class="page-title">{t('nav.settings')}</h1>
    </div>
  );
}
