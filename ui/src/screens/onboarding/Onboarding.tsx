// Placeholder until onboarding lands: the first step's words and a way past it.
import { useTranslation } from '../../i18n/context';
import { Button } from '../../controls/controls';
import { Wordmark } from '../../controls/Wordmark';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import type { AppSettings, TodayView } from '../../shell/records';

export function Onboarding(_props: { settings: AppSettings; today: TodayView; dark: boolean }) {
  const { t } = useTranslation();
  const commands = useCommands();
  return (
    <div class="onboarding">
      <Wordmark height={16} />
      <h1 class="onboarding-title">{t('onboarding.one.title')}</h1>
      <p class="onboarding-body">{t('onboarding.one.body')}</p>
      <Button variant="primary" onClick={() => commands.updateAppSettings({ onboarded: true }).catch(ignoreFailure)}>
        {t('onboarding.skip')}
      </Button>
    </div>
  );
}
