// The next-action card's own state: which suggestion is shown, whether the user just finished
// one, and whether the alternatives are open. It belongs to one today view source and starts
// afresh on a new day.
import { useRef, useState } from 'preact/hooks';
import { ignoreFailure, type Commands } from '../../shell/commands';
import type { ResponseType, Suggestion, SuggestionKind, TodayView } from '../../shell/records';

/** Whether the suggestion takes this answer: the native side says, in the record. */
export const takes = (s: Suggestion, answer: ResponseType) => s.answers.includes(answer);
export const isCompletable = (s: Suggestion) => takes(s, 'complete');

export interface JustDone {
  kind: SuggestionKind;
  taskId: string | null;
}

interface CardState {
  date: string;
  chosen: Suggestion | null;
  justDone: JustDone | null;
  alternativesOpen: boolean;
}

const fresh = (date: string): CardState => ({ date, chosen: null, justDone: null, alternativesOpen: false });

export interface NextActionState {
  current: Suggestion;
  justDone: JustDone | null;
  alternativesOpen: boolean;
  done(): void;
  later(): void;
  notToday(): void;
  choose(alternative: Suggestion): void;
  ask(): void;
  undo(): void;
  toggleAlternatives(): void;
}

export function useNextAction(view: TodayView, commands: Commands): NextActionState {
  const [stored, setStored] = useState<CardState>(() => fresh(view.date));
  const state = stored.date === view.date ? stored : fresh(view.date);
  const current = state.chosen ?? view.next.primary;
  // One answer at a time: a second click while the first is on its way would answer twice.
  const busy = useRef(false);

  const update = (change: Partial<CardState>) =>
    setStored((previous) => ({ ...(previous.date === view.date ? previous : fresh(view.date)), ...change }));

  const run = (work: () => Promise<unknown>, after: () => void) => {
    if (busy.current) return;
    busy.current = true;
    work()
      .then(after, ignoreFailure)
      .finally(() => {
        busy.current = false;
      });
  };

  const cleared = { chosen: null, alternativesOpen: false };

  return {
    current,
    justDone: state.justDone,
    alternativesOpen: state.alternativesOpen,
    done: () => {
      if (!isCompletable(current)) return;
      const finished = { kind: current.kind, taskId: current.taskId };
      run(
        () => commands.respond(current.key, 'complete'),
        () => update({ ...cleared, justDone: finished }),
      );
    },
    later: () => {
      if (takes(current, 'postpone')) run(() => commands.respond(current.key, 'postpone'), () => update(cleared));
    },
    notToday: () => {
      if (takes(current, 'dismiss')) run(() => commands.respond(current.key, 'dismiss'), () => update(cleared));
    },
    choose: (alternative) => {
      const record = takes(current, 'replace') ? () => commands.respond(current.key, 'replace') : () => Promise.resolve(null);
      run(record, () => update({ chosen: alternative, alternativesOpen: false }));
    },
    ask: () => update({ justDone: null }),
    undo: () => {
      const finished = state.justDone;
      if (!finished) return;
      run(() => undoCompletion(commands, finished), () => update({ justDone: null }));
    },
    toggleAlternatives: () => update({ alternativesOpen: !state.alternativesOpen }),
  };
}

function undoCompletion(commands: Commands, finished: JustDone): Promise<unknown> {
  switch (finished.kind) {
    case 'task':
      return finished.taskId ? commands.reopenTask(finished.taskId) : Promise.resolve(null);
    case 'move':
    case 'health':
      return commands.reopenWin('health');
    case 'good':
      return commands.reopenWin('good');
    default:
      return Promise.resolve(null);
  }
}
