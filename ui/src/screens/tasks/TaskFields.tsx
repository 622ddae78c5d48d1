// The four chip groups of a task: due date, importance, estimate, repeat. Every change is
// reported as a whole new value.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Chip, Chips } from '../../controls/controls';
import { Icon } from '../../controls/icons';
import { addDays, durationText, shortDate, type LocalDate } from '../../shell/format';
import { useLimits } from '../../shell/limits';
import type { Limits, RepeatKind, RepeatRule } from '../../shell/records';

export interface FieldsValue {
  dueDate: LocalDate | null;
  importance: number;
  estimateMinutes: number | null;
  repeat: RepeatRule | null;
}

export const emptyFields: FieldsValue = { dueDate: null, importance: 1, estimateMinutes: null, repeat: null };

const REPEAT_KINDS: Exclude<RepeatKind, 'days'>[] = ['daily', 'weekdays', 'weekly', 'monthly'];
/** What "Every … days" starts from when picked. */
const REPEAT_DAYS_FIRST = 2;

/** The typed number when the store takes it; none before the limits are known. */
function validDays(text: string, limits: Limits | null): number | null {
  if (!limits || !/^\d{1,9}$/.test(text)) return null;
  const days = Number(text);
  return days >= limits.repeatDaysMin && days <= limits.repeatDaysMax ? days : null;
}

const ESTIMATES = [5, 10, 15, 30, 60, 120];
const DATE_SHAPE = /^\d{4}-\d{2}-\d{2}$/;

export function TaskFields(props: { today: LocalDate; value: FieldsValue; onChange: (value: FieldsValue) => void }) {
  const { t, language } = useTranslation();
  const { value, onChange } = props;
  const set = (change: Partial<FieldsValue>) => onChange({ ...value, ...change });
  const dueChoices: [string, LocalDate | null][] = [
    ['task.due.none', null],
    ['task.due.today', props.today],
    ['task.due.tomorrow', addDays(props.today, 1)],
    ['task.due.nextWeek', addDays(props.today, 7)],
  ];
  const pickedOther = value.dueDate !== null && !dueChoices.some(([, date]) => date === value.dueDate);
  const pickLabel = pickedOther ? shortDate(language, value.dueDate as LocalDate) : t('task.due.pick');
  return (
    <div class="task-fields">
      <div class="field-group">
        <p class="field-label">{t('task.due.label')}</p>
        <Chips label={t('task.due.label')}>
          {dueChoices.map(([key, date]) => (
            <Chip key={key} on={value.dueDate === date} onClick={() => set({ dueDate: date })}>
              {t(key)}
            </Chip>
          ))}
          <span class={`chip chip-date${pickedOther ? ' is-on' : ''}`}>
            <Icon name="calendar" />
            <span>{pickLabel}</span>
            <input
              type="date"
              class="chip-date-input"
              aria-label={t('task.due.pick')}
              value={value.dueDate ?? ''}
              onChange={(event) => {
                const picked = (event.currentTarget as HTMLInputElement).value;
                if (DATE_SHAPE.test(picked)) set({ dueDate: picked });
              }}
            />
          </span>
        </Chips>
      </div>
      <div class="field-group">
        <p class="field-label">{t('task.importance.label')}</p>
        <Chips label={t('task.importance.label')}>
          <Chip on={value.importance === 1} onClick={() => set({ importance: 1 })}>
            {t('task.importance.normal')}
          </Chip>
          <Chip on={value.importance === 2} onClick={() => set({ importance: 2 })}>
            {t('task.importance.high')}
          </Chip>
        </Chips>
      </div>
      <div class="field-group">
        <p class="field-label">{t('task.estimate.label')}</p>
        <Chips label={t('task.estimate.label')}>
          <Chip on={value.estimateMinutes === null} onClick={() => set({ estimateMinutes: null })}>
            {t('task.estimate.none')}
          </Chip>
          {ESTIMATES.map((minutes) => (
            <Chip key={minutes} on={value.estimateMinutes === minutes} onClick={() => set({ estimateMinutes: minutes })}>
              {durationText(t, minutes)}
            </Chip>
          ))}
        </Chips>
      </div>
      <div class="field-group">
        <p class="field-label">{t('task.repeat.label')}</p>
        <RepeatChips value={value.repeat} onChange={(repeat) => set({ repeat })} />
      </div>
    </div>
  );
}

function RepeatChips(props: { value: RepeatRule | null; onChange: (rule: RepeatRule | null) => void }) {
  const { t } = useTranslation();
  const limits = useLimits();
  const { value, onChange } = props;
  const interval = value?.rule === 'days' ? (value.interval ?? REPEAT_DAYS_FIRST) : null;
  // The field keeps what is typed; the rule changes only with a number it can take, and
  // leaving the field shows the rule's number again.
  const [typed, setTyped] = useState(String(interval ?? REPEAT_DAYS_FIRST));
  const daysInput = useRef<HTMLInputElement>(null);
  const focusDays = useRef(false);
  useEffect(() => {
    if (interval === null) return;
    setTyped(String(interval));
    if (focusDays.current) daysInput.current?.focus();
    focusDays.current = false;
  }, [interval]);

  // "Every 3 days" with the number as the field: the words around it follow the number.
  let daysField = null;
  if (interval !== null) {
    const words = t('task.repeat.days', { count: interval });
    const at = words.indexOf(String(interval));
    daysField = (
      <span class="chip chip-days is-on">
        {at > 0 && <span aria-hidden="true">{words.slice(0, at).trim()}</span>}
        <input
          ref={daysInput}
          type="number"
          class="chip-days-input"
          min={limits?.repeatDaysMin}
          max={limits?.repeatDaysMax}
          step={1}
          inputMode="numeric"
          aria-label={t('task.repeat.daysCount')}
          value={typed}
          onInput={(event) => {
            const text = (event.currentTarget as HTMLInputElement).value;
            setTyped(text);
            const days = validDays(text, limits);
            if (days !== null) onChange({ rule: 'days', interval: days });
          }}
          onBlur={() => setTyped(String(interval))}
        />
        {at >= 0 && <span aria-hidden="true">{words.slice(at + String(interval).length).trim()}</span>}
      </span>
    );
  }
  return (
    <Chips label={t('task.repeat.label')}>
      <Chip on={value === null} onClick={() => onChange(null)}>
        {t('task.repeat.never')}
      </Chip>
      {REPEAT_KINDS.map((kind) => (
        <Chip key={kind} on={value?.rule === kind} onClick={() => onChange({ rule: kind, interval: null })}>
          {t(`task.repeat.${kind}`)}
        </Chip>
      ))}
      {daysField ?? (
        <Chip
          on={false}
          onClick={() => {
            focusDays.current = true;
            onChange({ rule: 'days', interval: REPEAT_DAYS_FIRST });
          }}
        >
          {t('task.repeat.everyDays')}
        </Chip>
      )}
    </Chips>
  );
}
