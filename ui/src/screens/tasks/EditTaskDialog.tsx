import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Button, Dialog } from '../../controls/controls';
import { useCommands } from '../../shell/context';
import type { LocalDate } from '../../shell/format';
import type { Task } from '../../shell/records';
import { errorText } from '../../shell/transport';
import { TaskFields, type FieldsValue } from './TaskFields';
import { TITLE_LIMIT } from './AddTaskForm';

export function EditTaskDialog(props: { task: Task; today: LocalDate; onClose: () => void }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const [title, setTitle] = useState(props.task.title);
  const [fields, setFields] = useState<FieldsValue>({
    dueDate: props.task.dueDate,
    importance: props.task.importance,
    estimateMinutes: props.task.estimateMinutes,
  });
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const titleRef = useRef<HTMLInputElement>(null);
  useEffect(() => titleRef.current?.focus(), []);
  const canSave = title.trim().length > 0 && !busy;

  const save = (event: Event) => {
    event.preventDefault();
    if (!canSave) return;
    setBusy(true);
    commands
      .updateTask(props.task.id, {
        title,
        dueDate: fields.dueDate,
        importance: fields.importance,
        estimateMinutes: fields.estimateMinutes,
      })
      .then(props.onClose, (failure: unknown) => {
        setError(errorText(failure));
        setBusy(false);
      });
  };

  return (
    <Dialog title={t('task.edit.title')} onClose={props.onClose}>
      <form class="edit-task" onSubmit={save}>
        <input
          ref={titleRef}
          class="field"
          type="text"
          maxLength={TITLE_LIMIT}
          aria-label={t('task.title.label')}
          value={title}
          onInput={(event) => setTitle((event.currentTarget as HTMLInputElement).value)}
        />
        <TaskFields today={props.today} value={fields} onChange={setFields} />
        {error && (
          <p class="form-error" role="alert">
            {error}
          </p>
        )}
        <div class="dialog-actions">
          <Button variant="primary" type="submit" disabled={!canSave}>
            {t('action.save')}
          </Button>
          <Button variant="plain" onClick={props.onClose}>
            {t('action.cancel')}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
