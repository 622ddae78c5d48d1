// The weekly movement goal, the preferred activity and its usual length.
import { useTranslation } from '../../i18n/context';
import type { PreferencesChange } from '../../shell/state';
import { ChoiceField, Group, useSaveFailure, type PreferencesSection } from './fields';

const GOALS = [1, 2, 3, 4, 5, 6, 7] as const;
const ACTIVITIES = ['walk', 'run', 'cycle', 'gym', 'home', 'stretch_session'] as const;
const LENGTHS = [10, 15, 20, 30, 45, 60] as const;

export function MovementSection(props: PreferencesSection) {
  const { t } = useTranslation();
  const saving = useSaveFailure();
  const { prefs } = props;
  const edit = (change: PreferencesChange) => saving.track(props.edit(change));
  return (
    <Group title={t('settings.movement')}>
      <ChoiceField
        label={t('settings.movement.goal')}
        value={prefs.weeklyGoal}
        choices={GOALS.map((goal) => ({ value: goal as number, label: String(goal) }))}
        onChoose={(goal) => edit({ weeklyGoal: goal })}
      />
      <ChoiceField
        label={t('settings.movement.activity')}
        value={prefs.activity}
        choices={ACTIVITIES.map((activity) => ({ value: activity as string, label: t(`activity.${activity}.name`) }))}
        onChoose={(activity) => edit({ activity })}
      />
      <ChoiceField
        label={t('settings.movement.minutes')}
        value={prefs.activityMinutes}
        choices={LENGTHS.map((minutes) => ({ value: minutes as number, label: t('task.estimate.minutes', { minutes }) }))}
        onChoose={(minutes) => edit({ activityMinutes: minutes })}
      />
      {saving.note}
    </Group>
  );
}
