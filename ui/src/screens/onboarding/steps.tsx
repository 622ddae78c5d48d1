// The three steps of onboarding: a welcome, the tasks put off so far, and the first choices.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { RefObject } from 'preact';
import { useTranslation } from '../../i18n/context';
import { Chip, Chips, IconButton } from '../../controls/controls';
import { ignoreFailure, type Commands } from '../../shell/commands';
import { minuteOfDayText } from '../../shell/format';
import { useLimits } from '../../shell/limits';
import { SwitchRow } from '../settings/fields';

const IDEAS = ['bill', 'call', 'form', 'appointment'] as const;
const MOVEMENT_CHOICES = [1, 2, 3, 4, 5] as const;
export const MORNING_MINUTE = 540;

export interface Answers {
  reminders: boolean;
  float: boolean;
  autostart: boolean;
  /** Sessions per week, or null for "Not now". */
  movement: number | null;
}

interface Added {
  id: string;
  title: string;
}

/** The tasks step's field and the tasks added from it; kept above the steps, past their own. */
export interface TaskDraft {
  field: RefObject<HTMLInputElement>;
  text: string;
  setText(text: string): void;
  added: Added[];
  /** Adds the field's text as a task; resolves false only when the add failed. */
  addFromField(): Promise<boolean>;
  remove(entry: Added): void;
  startIdea(start: string): void;
}

export function useTaskDraft(commands: Commands): TaskDraft {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const [added, setAdded] = useState<Added[]>([]);
  const field = useRef<HTMLInputElement>(null);
  const startWords = IDEAS.map((idea) => t(`onboarding.two.idea.${idea}.start`));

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

  const remove = (entry: Added) => {
    commands.deleteTask(entry.id).then(() => setAdded((list) => list.filter((row) => row.id !== entry.id)), ignoreFailure);
  };

  const startIdea = (start: string) => {
    setText(`${start} `);
    field.current?.focus();
  };

  return { field, text, setText, added, addFromField, remove, startIdea };
}

export function WelcomeStep() {
  const { t } = useTranslation();
  return (
    <div class="onboarding-step-body">
      <h1 class="onboarding-title">{t('onboarding.one.title')}</h1>
      <p class="onboarding-body">{t('onboarding.one.body')}</p>
      <p class="onboarding-promise">{t('onboarding.one.promise')}</p>
    </div>
  );
}

export function TasksStep(props: { draft: TaskDraft }) {
  const { t } = useTranslation();
  const limits = useLimits();
  const { field, text, added } = props.draft;
  useEffect(() => {
    field.current?.focus();
  }, []);
  return (
    <div class="onboarding-step-body">
      <h1 class="onboarding-title">{t('onboarding.two.title')}</h1>
      <p class="onboarding-body">{t('onboarding.two.body')}</p>
      <input
        ref={field}
        class="field onboarding-field"
        type="text"
        value={text}
        maxLength={limits?.titleChars}
        placeholder={t('onboarding.two.placeholder')}
        aria-label={t('task.title.label')}
        onInput={(event) => props.draft.setText((event.currentTarget as HTMLInputElement).value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.isComposing) return;
          event.preventDefault();
          void props.draft.addFromField();
          field.current?.focus();
        }}
      />
      {added.length > 0 && (
        <ul class="onboarding-added">
          {added.map((entry) => (
            <li key={entry.id} class="onboarding-added-row">
              <span class="onboarding-added-title">{entry.title}</span>
              <IconButton icon="bin" label={`${t('action.delete')}: ${entry.title}`} onClick={() => props.draft.remove(entry)} />
            </li>
          ))}
        </ul>
      )}
      <p class="onboarding-ideas-title">{t('onboarding.two.ideas')}</p>
      <div class="chips onboarding-ideas">
        {IDEAS.map((idea) => (
          <button
            key={idea}
            type="button"
            class="chip"
            onClick={() => props.draft.startIdea(t(`onboarding.two.idea.${idea}.start`))}
          >
            {t(`onboarding.two.idea.${idea}`)}
          </button>
        ))}
      </div>
    </div>
  );
}

export function ChoicesStep(props: { answers: Answers; onAnswers: (change: (current: Answers) => Answers) => void }) {
  const { t } = useTranslation();
  const { answers } = props;
  const answer = (change: Partial<Answers>) => props.onAnswers((current) => ({ ...current, ...change }));
  return (
    <div class="onboarding-step-body">
      <h1 class="onboarding-title">{t('onboarding.three.title')}</h1>
      <p class="onboarding-body">{t('onboarding.three.body')}</p>
      <div class="onboarding-switches">
        <SwitchRow
          label={t('onboarding.three.reminders')}
          hint={t('onboarding.three.reminders.hint', { time: minuteOfDayText(MORNING_MINUTE) })}
          checked={answers.reminders}
          onChange={(on) => answer({ reminders: on })}
        />
        <SwitchRow
          label={t('onboarding.three.float')}
          hint={t('onboarding.three.float.hint')}
          checked={answers.float}
          onChange={(on) => answer({ float: on })}
        />
        <SwitchRow
          label={t('onboarding.three.autostart')}
          checked={answers.autostart}
          onChange={(on) => answer({ autostart: on })}
        />
      </div>
      <p class="onboarding-question">{t('onboarding.three.movement')}</p>
      <Chips label={t('onboarding.three.movement')}>
        <Chip on={answers.movement === null} onClick={() => answer({ movement: null })}>
          {t('onboarding.three.movement.none')}
        </Chip>
        {MOVEMENT_CHOICES.map((count) => (
          <Chip key={count} on={answers.movement === count} onClick={() => answer({ movement: count })}>
            {String(count)}
          </Chip>
        ))}
      </Chips>
    </div>
  );
}
