// The add-task form: a quiet title row that grows its details once something is typed.
import type { Ref } from 'preact';
import { useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Button, ErrorNote } from '../../controls/controls';
import { Icon } from '../../controls/icons';
import { useCommands } from '../../shell/context';
import type { LocalDate } from '../../shell/format';
import { errorMessage, titleLimitError, type ErrorMessage } from '../../shell/errors';
import { useLimits } from '../../shell/limits';
import { emptyFields, TaskFields, type FieldsValue } from './TaskFields';

export function AddTaskForm(props: { today: LocalDate; inputRef?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const limits = useLimits();
  const [title, setTitle] = useState('');
  const [fields, setFields] = useState<FieldsValue>(emptyFields);
  const [failure, setFailure] = useState<ErrorMessage | null>(null);
  const [busy, setBusy] = useState(false);
  const hasTitle = title.trim().length > 0;
  // A title over the limit says so while it is typed or pasted, and is kept whole: the field has
  // no length limit of its own, which would cut a paste without a word.
  const error = titleLimitError(title, t, limits) ?? failure;

  const reset = () => {
    setTitle('');
    setFields(emptyFields);
    setFailure(null);
  };

  const submit = (event: Event) => {
    event.preventDefault();
    if (!hasTitle || busy) return;
    setBusy(true);
    commands
      .addTask({ title, ...fields })
      .then(reset, (reason: unknown) => setFailure(errorMessage(reason, t, limits)))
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
          placeholder={t('task.add.placeholder')}
          aria-label={t('task.title.label')}
          value={title}
          onInput={(event) => {
            setTitle((event.currentTarget as HTMLInputElement).value);
            setFailure(null);
          }}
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
          {error && <ErrorNote message={error} />}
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
