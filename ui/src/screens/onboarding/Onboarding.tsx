// First-run onboarding, shown instead of the shell until `onboarded` is set. Tasks are added as
// the user types them; the answers of the last step are written only when the user finishes.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Button, Chip, Chips, IconButton, Segments } from '../../controls/controls';
import { Wordmark } from '../../controls/Wordmark';
import { ignoreFailure, type Commands } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import { minuteOfDayText } from '../../shell/format';
import type { AppSettings, AppSettingsPatch, Preferences, TodayView } from '../../shell/records';
import { Valley } from '../today/Valley';
import { SwitchRow } from '../settings/fields';

const IDEAS = ['bill', 'call', 'form', 'appointment'] as const;
const MOVEMENT_CHOICES = [1, 2, 3, 4, 5] as const;
export const MORNING_MINUTE = 540;
const TITLE_MAX = 500;

export interface Answers {
  reminders: boolean;
  float: boolean;
  autostart: boolean;
  /** Sessions per week, or null for "Not now". */
  movement: number | null;
}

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

interface Added {
  id: string;
  title: string;
}

export function Onboarding(props: { settings: AppSettings; today: TodayView; dark: boolean }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const [step, setStep] = useState(0);
  const [text, setText] = useState('');
  const [added, setAdded] = useState<Added[]>([]);
  const [answers, setAnswers] = useState<Answers>(() => ({
    reminders: false,
    float: false,
    autostart: props.settings.autostart,
    movement: 3,
  }));
  const field = useRef<HTMLInputElement>(null);
  // Finishing or skipping runs once at a time; a second press while one is on its way waits.
  const busy = useRef(false);
  const startWords = IDEAS.map((idea) => t(`onboarding.two.idea.${idea}.start`));

  useEffect(() => {
    if (step === 1) field.current?.focus();
  }, [step]);

  /** Adds the field's text as a task; resolves false only when the add failed. */
  const addFromField = (): Promise<boolean> => {
    // The field itself is read: an Enter right after the last keystroke may come before the
    // render that would have brought that keystroke into the state.
    const title = (field.current?.value ?? text).trim();
    if (title === '' || startWords.includes(title)) return Promise.resolve(true);
    setText('');
    return commands.addTask({ title }).then(
      (id) => {
        setAdded((list) => [...list, { id, title }]);
        return true;
      },
      () => {
        setText((current) => (current === '' ? title : current));
        return false;
      },
    );
  };

  const remove = (entry: Added) =>
    commands.deleteTask(entry.id).then(() => setAdded((list) => list.filter((row) => row.id !== entry.id)), ignoreFailure);

  const startIdea = (start: string) => {
    setText(`${start} `);
    field.current?.focus();
  };

  const next = () => {
    if (step === 1) void addFromField();
    setStep((current) => Math.min(current + 1, 2));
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
      if (!(await addFromField()) && step === 1) return;
      await commands.updateAppSettings({ onboarded: true });
    });

  const finish = () =>
    once(() => finishOnboarding(commands, answers, props.settings.autostart));

  const stepView =
    step === 0 ? (
      <StepOne />
    ) : step === 1 ? (
      <div class="onboarding-step-body">
        <h1 class="onboarding-title">{t('onboarding.two.title')}</h1>
        <p class="onboarding-body">{t('onboarding.two.body')}</p>
        <input
          ref={field}
          class="field onboarding-field"
          type="text"
          value={text}
          maxLength={TITLE_MAX}
          placeholder={t('onboarding.two.placeholder')}
          aria-label={t('task.title.label')}
          onInput={(event) => setText((event.currentTarget as HTMLInputElement).value)}
          onKeyDown={(event) => {
            if (event.key !== 'Enter' || event.isComposing) return;
            event.preventDefault();
            void addFromField();
            field.current?.focus();
          }}
        />
        {added.length > 0 && (
          <ul class="onboarding-added">
            {added.map((entry) => (
              <li key={entry.id} class="onboarding-added-row">
                <span class="onboarding-added-title">{entry.title}</span>
                <IconButton icon="bin" label={`${t('action.delete')}: ${entry.title}`} onClick={() => void remove(entry)} />
              </li>
            ))}
          </ul>
        )}
        <p class="onboarding-ideas-title">{t('onboarding.two.ideas')}</p>
        <div class="chips onboarding-ideas">
          {IDEAS.map((idea) => (
            <button key={idea} type="button" class="chip" onClick={() => startIdea(t(`onboarding.two.idea.${idea}.start`))}>
              {t(`onboarding.two.idea.${idea}`)}
            </button>
          ))}
        </div>
      </div>
    ) : (
      <div class="onboarding-step-body">
        <h1 class="onboarding-title">{t('onboarding.three.title')}</h1>
        <p class="onboarding-body">{t('onboarding.three.body')}</p>
        <div class="onboarding-switches">
          <SwitchRow
            label={t('onboarding.three.reminders')}
            hint={t('onboarding.three.reminders.hint', { time: minuteOfDayText(MORNING_MINUTE) })}
            checked={answers.reminders}
            onChange={(on) => setAnswers((current) => ({ ...current, reminders: on }))}
          />
          <SwitchRow
            label={t('onboarding.three.float')}
            hint={t('onboarding.three.float.hint')}
            checked={answers.float}
            onChange={(on) => setAnswers((current) => ({ ...current, float: on }))}
          />
          <SwitchRow
            label={t('onboarding.three.autostart')}
            checked={answers.autostart}
            onChange={(on) => setAnswers((current) => ({ ...current, autostart: on }))}
          />
        </div>
        <p class="onboarding-question">{t('onboarding.three.movement')}</p>
        <Chips label={t('onboarding.three.movement')}>
          <Chip on={answers.movement === null} onClick={() => setAnswers((current) => ({ ...current, movement: null }))}>
            {t('onboarding.three.movement.none')}
          </Chip>
          {MOVEMENT_CHOICES.map((count) => (
            <Chip key={count} on={answers.movement === count} onClick={() => setAnswers((current) => ({ ...current, movement: count }))}>
              {String(count)}
            </Chip>
          ))}
        </Chips>
      </div>
    );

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
          {stepView}
        </main>
        <footer class="onboarding-foot">
          {step < 2 ? (
            <Button variant="primary" onClick={next}>
              {t('onboarding.continue')}
            </Button>
          ) : (
            <Button variant="primary" onClick={finish}>
              {t('onboarding.finish')}
            </Button>
          )}
          <div class="onboarding-progress">
            <Segments total={3} done={step + 1} label={t('onboarding.step', { step: step + 1 })} />
          </div>
        </footer>
      </div>
    </div>
  );
}

function StepOne() {
  const { t } = useTranslation();
  return (
    <div class="onboarding-step-body">
      <h1 class="onboarding-title">{t('onboarding.one.title')}</h1>
      <p class="onboarding-body">{t('onboarding.one.body')}</p>
      <p class="onboarding-promise">{t('onboarding.one.promise')}</p>
    </div>
  );
}

async function finishOnboarding(commands: Commands, answers: Answers, currentAutostart: boolean): Promise<void> {
  const prefs = await commands.getPreferences();
  await commands.setPreferences(preferencesAfter(prefs, answers));
  await commands.updateAppSettings(finishPatch(answers, currentAutostart));
}
