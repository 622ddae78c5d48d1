// The float window's page: until its own view lands it loads what the float shows and reports
// ready, so the window can appear.
import { TranslationContext } from '../../i18n/context';
import { Wordmark } from '../../controls/Wordmark';
import { useCommands } from '../../shell/context';
import { useAppSettings, useLanguage, useTheme, useToday, useWindowReady } from '../../shell/state';

export function FloatApp() {
  const commands = useCommands();
  const settings = useAppSettings(commands);
  const today = useToday(commands);
  const translation = useLanguage(settings);
  useTheme(commands, settings);
  const loaded = settings !== null && today.view !== null;
  useWindowReady(commands, loaded);
  if (!loaded) return null;
  document.documentElement.dataset.glass = settings.floatGlass ? 'true' : 'false';
  return (
    <TranslationContext.Provider value={translation}>
      <div class="float">
        <Wordmark height={10} />
      </div>
    </TranslationContext.Provider>
  );
}
