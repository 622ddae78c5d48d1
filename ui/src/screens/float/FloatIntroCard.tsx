// The float's introduction in the main window's rail, until the user turns the float on or
// dismisses the card. Either answer changes the settings, and the settings event hides it.
import { useTranslation } from '../../i18n/context';
import { Button } from '../../controls/controls';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import type { AppSettings } from '../../shell/records';

export function FloatIntroCard(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  const commands = useCommands();
  if (props.settings.floatEnabled || props.settings.floatIntroDismissed) return null;
  return (
    <section class="float-intro" aria-labelledby="float-intro-eyebrow">
      <p id="float-intro-eyebrow" class="eyebrow float-intro-eyebrow">
        {t('float.intro.eyebrow')}
      </p>
      <p class="float-intro-body">{t('float.intro.body')}</p>
      <div class="float-intro-actions">
        <Button variant="outline" onClick={() => commands.updateAppSettings({ floatEnabled: true }).catch(ignoreFailure)}>
          {t('float.intro.action')}
        </Button>
        <Button
          variant="quiet"
          onClick={() => commands.updateAppSettings({ floatIntroDismissed: true }).catch(ignoreFailure)}
        >
          {t('float.intro.dismiss')}
        </Button>
      </div>
    </section>
  );
}
