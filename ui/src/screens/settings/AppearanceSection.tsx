// Theme and language.
import { useTranslation } from '../../i18n/context';
import { useCommands } from '../../shell/context';
import type { AppSettings, AppSettingsPatch } from '../../shell/records';
import { ChoiceField, Group, useSaveFailure } from './fields';

const THEMES = ['system', 'light', 'dark'] as const;
const LANGUAGES = ['system', 'en', 'hr'] as const;

export function AppearanceSection(props: { settings: AppSettings }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const saving = useSaveFailure();
  const update = (patch: AppSettingsPatch) => saving.track(commands.updateAppSettings(patch));
  return (
    <Group title={t('settings.appearance')}>
      <ChoiceField
        label={t('settings.theme')}
        value={props.settings.theme}
        choices={THEMES.map((theme) => ({ value: theme, label: t(`settings.theme.${theme}`) }))}
        onChoose={(theme) => update({ theme })}
      />
      <ChoiceField
        label={t('settings.language')}
        value={props.settings.language}
        choices={LANGUAGES.map((language) => ({ value: language, label: t(`settings.language.${language}`) }))}
        onChoose={(language) => update({ language })}
      />
      {saving.note}
    </Group>
  );
}
