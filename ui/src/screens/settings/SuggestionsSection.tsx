// Which kinds of suggestion the next-action card may offer.
import { useTranslation } from '../../i18n/context';
import type { PreferencesChange } from '../../shell/state';
import { Group, SwitchRow, useSaveFailure, type PreferencesSection } from './fields';

const KINDS = ['move', 'health', 'good', 'break'] as const;

/** The kinds switched off after one suggestion switch changed; a kind turned off goes last. */
export function toggledKinds(disabled: readonly string[], kind: string, on: boolean): string[] {
  const rest = disabled.filter((entry) => entry !== kind);
  return on ? rest : [...rest, kind];
}

export function SuggestionsSection(props: PreferencesSection) {
  const { t } = useTranslation();
  const saving = useSaveFailure();
  const edit = (change: PreferencesChange) => saving.track(props.edit(change));
  return (
    <Group title={t('settings.suggestions')}>
      <p class="settings-hint">{t('settings.suggestions.hint')}</p>
      {KINDS.map((kind) => (
        <SwitchRow
          key={kind}
          label={t(`settings.suggestions.${kind}`)}
          checked={!props.prefs.disabledKinds.includes(kind)}
          // From the latest edit, not this render: two switches can change before the next one.
          onChange={(on) => edit((latest) => ({ disabledKinds: toggledKinds(latest.disabledKinds, kind, on) }))}
        />
      ))}
      {saving.note}
    </Group>
  );
}
