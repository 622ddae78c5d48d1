// The Settings screen. Every change is sent at once, there is no Save. Preferences are shown as
// edited (see usePreferences); application settings as the native side reports them, so a
// change appears when its settings event brings the new record.
import { useTranslation } from '../../i18n/context';
import { useCommands } from '../../shell/context';
import type { AppSettings } from '../../shell/records';
import { usePreferences } from '../../shell/state';
import { AboutSection } from './AboutSection';
import { AppearanceSection } from './AppearanceSection';
import { DesktopSection } from './DesktopSection';
import { MovementSection } from './MovementSection';
import { PrivacySection } from './PrivacySection';
import { QuietHoursSection } from './QuietHoursSection';
import { RemindersSection } from './RemindersSection';
import { SuggestionsSection } from './SuggestionsSection';

export function SettingsScreen(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  const { prefs, edit } = usePreferences(useCommands());
  const { settings } = props;
  if (!prefs) return null;
  return (
    <div class="page settings">
      <h1 class="page-title">{t('settings.title')}</h1>
      <DesktopSection settings={settings} />
      <RemindersSection settings={settings} prefs={prefs} edit={edit} />
      <MovementSection prefs={prefs} edit={edit} />
      <SuggestionsSection prefs={prefs} edit={edit} />
      <QuietHoursSection prefs={prefs} edit={edit} />
      <AppearanceSection settings={settings} />
      <PrivacySection settings={settings} />
      <AboutSection settings={settings} />
    </div>
  );
}
