import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Button, Dialog, ErrorNote } from '../../controls/controls';
import { useCommands } from '../../shell/context';
import type { LocalDate } from '../../shell/format';
import type { Task } from '../../shell/records';
import { errorMessage, titleLimitError, type ErrorMessage } from '../../shell/errors';
import { useLimits } from '../../shell/limits';
import { TaskFields, type FieldsValue } from './TaskFields';

export function EditTaskDialog(props: { task: Task; today: LocalDate; onClose: () => void }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const limits = useLimits();
  const [title, setTitle] = useState(props.task.title);
  const [fields, setFields] = useState<FieldsValue>({
    dueDate: props.task.dueDate,
    importance: props.task.importance,
    estimateMinutes: props.task.estimateMinutes,
    repeat: props.task.repeat,
  });
  const [failure, setFailure] = useState<ErrorMessage | null>(null);
  const [busy, setBusy] = useState(false);
  const titleRef = useRef<HTMLInputElement>(null);
  useEffect(() => titleRef.current?.focus(), []);
  const canSave = title.trim().length > 0 && !busy;
  const error = titleLimitError(title, t, limits) ?? failure;

  const save = (event: Event) => {
    event.preventDefault();
    if (!canSave) return;
    setBusy(true);
    commands
      .updateTask(props.task.id, { title, ...fields })
      .then(props.onClose, (reason: unknown) => {
        setFailure(errorMessage(reason, t, limits));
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
          aria-label={t('task.title.label')}
          value={title}
          onInput={(event) => {
            setTitle((event.currentTarget as HTMLInputElement).value);
            setFailure(null);
          }}
        />
        <TaskFields today={props.today} value={fields} onChange={setFields} />
        {error && <ErrorNote message={error} />}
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
