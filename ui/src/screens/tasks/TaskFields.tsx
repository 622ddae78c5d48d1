// The three chip groups of a task: due date, importance, estimate. Every change is reported
// as a whole new value.
import { useTranslation } from '../../i18n/context';
import { Chip, Chips } from '../../controls/controls';
import { Icon } from '../../controls/icons';
import { addDays, durationText, shortDate, type LocalDate } from '../../shell/format';

export interface FieldsValue {
  dueDate: LocalDate | null;
  importance: number;
  estimateMinutes: number | null;
}

export const emptyFields: FieldsValue = { dueDate: null, importance: 1, estimateMinutes: null };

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
    </div>
  );
}
