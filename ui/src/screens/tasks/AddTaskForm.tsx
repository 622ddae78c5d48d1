// The add-task form: a quiet title row that grows its details once something is typed.
import type { Ref } from 'preact';
import { useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Button } from '../../controls/controls';
import { Icon } from '../../controls/icons';
import { useCommands } from '../../shell/context';
import type { LocalDate } from '../../shell/format';
import { errorText } from '../../shell/transport';
import { emptyFields, TaskFields, type FieldsValue } from './TaskFields';

export const TITLE_LIMIT = 500;

export function AddTaskForm(props: { today: LocalDate; inputRef?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const [title, setTitle] = useState('');
  const [fields, setFields] = useState<FieldsValue>(emptyFields);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const hasTitle = title.trim().length > 0;

  const reset = () => {
    setTitle('');
    setFields(emptyFields);
    setError(null);
  };

  const submit = (event: Event) => {
    event.preventDefault();
    if (!hasTitle || busy) return;
    setBusy(true);
    commands
      .addTask({ title, dueDate: fields.dueDate, importance: fields.importance, estimateMinutes: fields.estimateMinutes })
      .then(reset, (failure: unknown) => setError(errorText(failure)))
      .finally(() => setBusy(false));
  };

  return (
    <form class={`add-task${hasTitle ? ' is-open' : ''}`} onSubmit={submit}>
      <label class="add-task-row">
        <Icon name="plus" />
        <input
          ref={props.inputRef}
          class="add-task-title"
          type="text"
          maxLength={TITLE_LIMIT}
          placeholder={t('task.add.placeholder')}
          aria-label={t('task.title.label')}
          value={title}
          onInput={(event) => setTitle((event.currentTarget as HTMLInputElement).value)}
          onKeyDown={(event) => {
            if (event.key === 'Escape') {
              event.preventDefault();
              reset();
            }
          }}
        />
      </label>
      {hasTitle && (
        <div class="add-task-details">
          <TaskFields today={props.today} value={fields} onChange={setFields} />
          {error && (
            <p class="form-error" role="alert">
              {error}
            </p>
          )}
          <div class="form-actions">
            <Button variant="primary" type="submit" disabled={busy}>
              {t('task.add.submit')}
            </Button>
          </div>
        </div>
      )}
    </form>
  );
}
