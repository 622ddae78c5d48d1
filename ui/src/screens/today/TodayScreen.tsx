// The Today screen: the valley hero with the greeting and the next-action card, then the wins,
// the week's movement and the add-task form.
import { useRef, useState } from 'preact/hooks';
import { useTranslation } from '../../i18n/context';
import { ignoreFailure } from '../../shell/commands';
import { useCommands } from '../../shell/context';
import { longDate } from '../../shell/format';
import type { Task } from '../../shell/records';
import type { TodayState } from '../../shell/state';
import { AddTaskForm } from '../tasks/AddTaskForm';
import { EditTaskDialog } from '../tasks/EditTaskDialog';
import { Link } from '../../controls/controls';
import { MovementCard } from './MovementCard';
import { NextCard } from './NextCard';
import { Valley } from './Valley';
import { WinsList } from './WinsList';

// The hero spans the window beside the rail (shell.css).
const RAIL_WIDTH = 184;

export function TodayScreen(props: { today: TodayState; dark: boolean; onOpenEasy: () => void }) {
  const { t, language } = useTranslation();
  const commands = useCommands();
  const view = props.today.view;
  const addInput = useRef<HTMLInputElement>(null);
  const [editing, setEditing] = useState<Task | null>(null);
  if (!view) return null;

  const focusAdd = () => {
    addInput.current?.focus();
    addInput.current?.scrollIntoView?.({ block: 'center', behavior: 'smooth' });
  };
  const openForNewDate = (taskId: string) => {
    commands.getTasks().then((lists) => {
      const task = lists.open.find((candidate) => candidate.id === taskId);
      if (task) setEditing(task);
    }, ignoreFailure);
  };
  const offerEasyLink = view.easyDay.available && view.easyDay.offer === null && view.openTaskCount > 0;

  return (
    <div class="today">
      <section class="hero">
        <Valley
          dark={props.dark}
          timeOfDay={view.timeOfDay}
          winsDone={view.winsDone}
          winsTotal={view.winsTotal}
          inset={RAIL_WIDTH}
        />
        <div class="hero-scrim" aria-hidden="true" />
        <div class="hero-inner">
          <header class="today-heading">
            <h1 class="greeting">{t(view.greetingKey)}</h1>
            <p class="today-date">{longDate(language, view.date)}</p>
          </header>
          <NextCard
            view={view}
            available={props.today.available}
            onAvailable={props.today.setAvailable}
            onAddTask={focusAdd}
            onNewDate={openForNewDate}
            onOpenEasy={props.onOpenEasy}
            onUndoEasy={() => commands.undoEasyDay().catch(ignoreFailure)}
          />
        </div>
      </section>
      <div class="today-grid">
        <div class="card">
          <WinsList view={view} allowReplace onEmptyTask={focusAdd} />
          {offerEasyLink && (
            <p class="wins-easy">
              <Link onClick={props.onOpenEasy}>{t('easy.action')}</Link>
            </p>
          )}
        </div>
        <div class="today-side">
          <div class="card">
            <MovementCard movement={view.movement} />
          </div>
          <div class="card card-add">
            <AddTaskForm today={view.date} inputRef={addInput} />
          </div>
        </div>
      </div>
      {editing && <EditTaskDialog task={editing} today={view.date} onClose={() => setEditing(null)} />}
    </div>
  );
}
