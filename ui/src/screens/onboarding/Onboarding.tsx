// First-run onboarding, shown instead of the shell until `onboarded` is set. Tasks are added as
// the user types them; the answers of the last step are written only when the user finishes.
import { useRef, useState } from 'preact/hooks';
import type { ComponentChildren } from 'preact';
import { useTranslation } from '../../i18n/context';
import { Button, Segments } from '../../controls/controls';
import { Wordmark } from '../../controls/Wordmark';
import { ignoreFailure, type Commands } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import type { AppSettings, AppSettingsPatch, Preferences, TodayView } from '../../shell/records';
import { Valley } from '../today/Valley';
import { ChoicesStep, MORNING_MINUTE, TasksStep, useTaskDraft, WelcomeStep, type Answers } from './steps';

export type { Answers };

/** The steps in the order they are walked; the last one finishes instead of continuing. */
const FLOW = ['welcome', 'tasks', 'choices'] as const;
type Step = (typeof FLOW)[number];

/** The preferences as onboarding leaves them: only the members its answers speak for change. */
export function preferencesAfter(prefs: Preferences, answers: Answers): Preferences {
  const others = prefs.disabledKinds.filter((kind) => kind !== 'move');
  return {
    ...prefs,
    weeklyGoal: answers.movement ?? prefs.weeklyGoal,
    disabledKinds: answers.movement === null ? [...others, 'move'] : others,
    reminderMorning: answers.reminders,
    reminderEvening: answers.reminders,
    reminderMorningMinute: MORNING_MINUTE,
  };
}

/** The settings onboarding writes when finished; start at log-in only when the answer changed it. */
export function finishPatch(answers: Answers, currentAutostart: boolean): AppSettingsPatch {
  const patch: AppSettingsPatch = { floatEnabled: answers.float, floatIntroDismissed: true };
  if (answers.autostart !== currentAutostart) patch.autostart = answers.autostart;
  patch.onboarded = true;
  return patch;
}

export function Onboarding(props: { settings: AppSettings; today: TodayView; dark: boolean }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const [index, setIndex] = useState(0);
  const step: Step = FLOW[index];
  const last = index === FLOW.length - 1;
  const draft = useTaskDraft(commands);
  const [answers, setAnswers] = useState<Answers>(() => ({
    reminders: false,
    float: false,
    autostart: props.settings.autostart,
    movement: 3,
  }));
  // Finishing or skipping runs once at a time; a second press while one is on its way waits.
  const busy = useRef(false);

  const views: Record<Step, ComponentChildren> = {
    welcome: <WelcomeStep />,
    tasks: <TasksStep draft={draft} />,
    choices: <ChoicesStep answers={answers} onAnswers={setAnswers} />,
  };

  const next = () => {
    if (step === 'tasks') void draft.addFromField();
    setIndex((current) => Math.min(current + 1, FLOW.length - 1));
  };

  const once = (work: () => Promise<unknown>) => {
    if (busy.current) return;
    busy.current = true;
    work()
      .catch(ignoreFailure)
      .finally(() => {
        busy.current = false;
      });
  };

  const skip = () =>
    once(async () => {
      // A failed add puts its text back in the field for the user to see; past that step
      // the field is gone, so skipping goes on rather than getting stuck on it.
      if (!(await draft.addFromField()) && step === 'tasks') return;
      await commands.updateAppSettings({ onboarded: true });
    });

  const finish = () => once(() => finishOnboarding(commands, answers, props.settings.autostart));

  return (
    <div class="onboarding">
      <Valley dark={props.dark} timeOfDay={props.today.timeOfDay} winsDone={props.today.winsDone} winsTotal={props.today.winsTotal} />
      <div class="onboarding-scrim" aria-hidden="true" />
      <div class="onboarding-column">
        <header class="onboarding-head">
          <Wordmark height={16} />
          <Button variant="quiet" onClick={skip}>
            {t('onboarding.skip')}
          </Button>
        </header>
        <main class="onboarding-step" key={step}>
          {views[step]}
        </main>
        <footer class="onboarding-foot">
          {last ? (
            <Button variant="primary" onClick={finish}>
              {t('onboarding.finish')}
            </Button>
          ) : (
            <Button variant="primary" onClick={next}>
              {t('onboarding.continue')}
            </Button>
          )}
          <div class="onboarding-progress">
            <Segments total={FLOW.length} done={index + 1} label={t('onboarding.step', { step: index + 1 })} />
          </div>
        </footer>
      </div>
    </div>
  );
}

async function finishOnboarding(commands: Commands, answers: Answers, currentAutostart: boolean): Promise<void> {
  const prefs = await commands.getPreferences();
  await commands.setPreferences(preferencesAfter(prefs, answers));
  await commands.updateAppSettings(finishPatch(answers, currentAutostart));
}
