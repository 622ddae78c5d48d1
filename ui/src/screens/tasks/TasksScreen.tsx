// The task list: open and recently done tasks, the add form, the edit dialog and deletion
// with a short-lived undo. It holds only what the last task list said.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { Check, Eyebrow, IconButton, Link } from '../../controls/controls';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import { useEvent } from '../../shell/events';
import type { LocalDate } from '../../shell/format';
import type { Task, TaskLists } from '../../shell/records';
import { useLatestOnly } from '../../shell/state';
import { AddTaskForm } from './AddTaskForm';
import { EditTaskDialog } from './EditTaskDialog';
import { taskMeta } from './taskMeta';

export const UNDO_DELETE_MS = 8000;

export function TasksScreen(props: { today: LocalDate }) {
  const { t } = useTranslation();
  const commands = useCommands();
  const [lists, setLists] = useState<TaskLists | null>(null);
  const [editing, setEditing] = useState<Task | null>(null);
  const [deleted, setDeleted] = useState<Task | null>(null);
  const toastTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const fetchTasks = useLatestOnly(() => commands.getTasks(), setLists);
  useEffect(fetchTasks, []);
  useEvent('kestro://data-changed', fetchTasks);
  useEffect(() => () => clearTimeout(toastTimer.current), []);

  const remove = (task: Task) => {
    commands.deleteTask(task.id).then(() => {
      setDeleted(task);
      clearTimeout(toastTimer.current);
      toastTimer.current = setTimeout(() => setDeleted(null), UNDO_DELETE_MS);
    }, ignoreFailure);
  };

  const undoDelete = () => {
    if (!deleted) return;
    commands.restoreTask(deleted.id).catch(ignoreFailure);
    clearTimeout(toastTimer.current);
    setDeleted(null);
  };

  if (!lists) return null;
  const empty = lists.open.length === 0 && lists.done.length === 0;

  const row = (task: Task) => (
    <TaskRow key={task.id} task={task} today={props.today} onEdit={() => setEditing(task)} onDelete={() => remove(task)} />
  );

  return (
    <div class="page tasks">
      <h1 class="page-title">{t('tasks.title')}</h1>
      <AddTaskForm today={props.today} />
      <hr class="rule" />
      {empty ? (
        <p class="tasks-empty">{t('tasks.empty')}</p>
      ) : (
        <>
          {lists.open.length > 0 && (
            <section class="task-section" aria-label={t('tasks.open.eyebrow')}>
              <Eyebrow>{t('tasks.open.eyebrow')}</Eyebrow>
              <ul class="task-list">{lists.open.map(row)}</ul>
            </section>
          )}
          {lists.done.length > 0 && (
            <section class="task-section" aria-label={t('tasks.done.eyebrow')}>
              <Eyebrow>{t('tasks.done.eyebrow')}</Eyebrow>
              <ul class="task-list">{lists.done.map(row)}</ul>
            </section>
          )}
        </>
      )}
      {editing && <EditTaskDialog task={editing} today={props.today} onClose={() => setEditing(null)} />}
      {deleted && (
        <div class="toast" role="status">
          <span>{t('task.deleted')}</span>
          <Link onClick={undoDelete}>{t('action.undo')}</Link>
        </div>
      )}
    </div>
  );
}

function TaskRow(props: { task: Task; today: LocalDate; onEdit: () => void; onDelete: () => void }) {
  const { t, language } = useTranslation();
  const commands = useCommands();
  const { task } = props;
  const done = task.status === 'done';
  const meta = taskMeta(t, language, props.today, task);
  const toggle = () => (done ? commands.reopenTask(task.id) : commands.completeTask(task.id)).catch(ignoreFailure);
  return (
    <li class={`task-row${done ? ' is-done' : ''}`}>
      <Check checked={done} label={`${t(done ? 'action.reopen' : 'action.complete')}: ${task.title}`} onToggle={toggle} />
      <button type="button" class="task-open" aria-label={`${t('action.edit')}: ${task.title}`} onClick={props.onEdit}>
        <span class="task-title">{task.title}</span>
        {meta && <span class="task-meta">{meta}</span>}
      </button>
      <IconButton class="reveal" icon="bin" label={`${t('action.delete')}: ${task.title}`} onClick={props.onDelete} />
    </li>
  );
}
