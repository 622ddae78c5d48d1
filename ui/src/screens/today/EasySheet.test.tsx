import { act, screen, waitFor } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { failWith, fakeBackend } from '../../test/fakeBackend';
import { renderWith } from '../../test/render';
import type { EasyPlan } from '../../shell/records';
import { EasySheet } from './EasySheet';

const DATE = '2026-03-10';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

const tasks: Record<string, string> = { a: 'Rent', b: 'Tax form', c: 'Call mum' };

// Plans the way the backend does: "a" is the anchor, kept ids become "yours", the rest move.
function planFor(keep: string[]): EasyPlan {
  return {
    keep: [{ id: 'a', title: 'Rent', note: 'anchor' }, ...keep.map((id) => ({ id, title: tasks[id], note: 'yours' as const }))],
    moves: ['b', 'c'].filter((id) => !keep.includes(id)).map((id, index) => ({
      id,
      title: tasks[id],
      fromDate: DATE,
      toDate: index === 0 ? '2026-03-11' : '2026-03-13',
    })),
    movement: { activity: 'walk', fromMinutes: 20, toMinutes: 10 },
    setAsideGood: true,
  };
}

let setDate: (date: string) => void = () => undefined;
function Host(props: { onClose: () => void }) {
  const [date, set] = useState(DATE);
  setDate = set;
  return <EasySheet date={date} onClose={props.onClose} />;
}

function open(plan: (keep: string[]) => EasyPlan | Promise<never> = planFor) {
  const onClose = vi.fn();
  const backend = fakeBackend({ get_easy_plan: (args) => plan(args.keep as string[]) });
  renderWith(backend, <Host onClose={onClose} />);
  return { backend, onClose };
}

const rows = () => [...document.querySelectorAll('.easy-row')].map((row) => row.textContent);

describe('easy-day sheet', () => {
  it('previews what would stay, move and change', async () => {
    const { backend } = open();
    await waitFor(() => expect(screen.getByText('Stays today')).toBeTruthy());
    expect(backend.callsOf('get_easy_plan')).toEqual([{ keep: [] }]);
    expect(rows()).toEqual(['RentThe one thing today is about', 'Tax formTomorrowKeep today', 'Call mumFri 13 MarKeep today']);
    expect([...document.querySelectorAll('.easy-also li')].map((item) => item.textContent)).toEqual([
      'Walking: 10 minutes instead of 20.',
      "Today's good action can wait.",
      'Everything else stays out of your way today.',
    ]);
  });

  it('keeping a task asks again and shows it as yours; "Move it after all" takes it back out', async () => {
    const { backend } = open();
    await waitFor(() => screen.getByRole('button', { name: 'Keep today: Tax form' }));
    await act(async () => screen.getByRole('button', { name: 'Keep today: Tax form' }).click());
    await waitFor(() => expect(screen.getByText('You chose to keep it')).toBeTruthy());
    expect(backend.callsOf('get_easy_plan').at(-1)).toEqual({ keep: ['b'] });
    await act(async () => screen.getByRole('button', { name: 'Move it after all' }).click());
    await waitFor(() => expect(screen.queryByText('You chose to keep it')).toBeNull());
    expect(backend.callsOf('get_easy_plan').at(-1)).toEqual({ keep: [] });
  });

  it('with no moves the section goes, while "Also" keeps its last line', async () => {
    open(() => ({ keep: [], moves: [], movement: null, setAsideGood: false }));
    await waitFor(() => expect(screen.getByText('Nothing has to happen today.')).toBeTruthy());
    expect(screen.queryByText('Moves to a lighter day')).toBeNull();
    expect([...document.querySelectorAll('.easy-also li')].map((item) => item.textContent)).toEqual([
      'Everything else stays out of your way today.',
    ]);
  });

  it('shows only the answer to the latest preview', async () => {
    const answers: ((plan: EasyPlan) => void)[] = [];
    const onClose = vi.fn();
    const backend = fakeBackend({ get_easy_plan: () => new Promise<EasyPlan>((resolve) => answers.push(resolve)) });
    renderWith(backend, <Host onClose={onClose} />);
    await waitFor(() => expect(answers).toHaveLength(1));
    answers[0](planFor([]));
    await waitFor(() => screen.getByRole('button', { name: 'Keep today: Tax form' }));
    await act(async () => screen.getByRole('button', { name: 'Keep today: Tax form' }).click());
    await waitFor(() => expect(answers).toHaveLength(2));
    await act(async () => screen.getByRole('button', { name: 'Keep today: Call mum' }).click());
    await waitFor(() => expect(answers).toHaveLength(3));
    answers[2](planFor(['b', 'c']));
    await waitFor(() => expect(screen.getAllByText('You chose to keep it')).toHaveLength(2));
    answers[1](planFor(['b']));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(screen.getAllByText('You chose to keep it')).toHaveLength(2);
  });

  it('applies the keep list and closes when that succeeds', async () => {
    const { backend, onClose } = open();
    await waitFor(() => screen.getByRole('button', { name: 'Keep today: Call mum' }));
    await act(async () => screen.getByRole('button', { name: 'Keep today: Call mum' }).click());
    await waitFor(() => screen.getByText('You chose to keep it'));
    await act(async () => screen.getByRole('button', { name: 'Make it easier' }).click());
    expect(backend.callsOf('apply_easy_day')).toEqual([{ keep: ['c'] }]);
    await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
  });

  it('stays open when applying fails', async () => {
    const { backend, onClose } = open();
    backend.on('apply_easy_day', failWith('database error: busy'));
    await waitFor(() => screen.getByRole('button', { name: 'Make it easier' }));
    await act(async () => screen.getByRole('button', { name: 'Make it easier' }).click());
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(onClose).not.toHaveBeenCalled();
  });

  it('a plan that fails to load leaves only the intro', async () => {
    const { backend } = open(() => Promise.reject('database error: busy'));
    await waitFor(() => expect(backend.callsOf('get_easy_plan')).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(screen.getByText(/This is what would change/)).toBeTruthy();
    expect(screen.queryByText('Stays today')).toBeNull();
  });

  it('closes when the day changes under it', async () => {
    const { onClose } = open();
    await waitFor(() => screen.getByText('Stays today'));
    await act(async () => setDate('2026-03-11'));
    expect(onClose).toHaveBeenCalled();
  });

  it('"Keep today as it is" closes without applying', async () => {
    const { backend, onClose } = open();
    await waitFor(() => screen.getByRole('button', { name: 'Keep today as it is' }));
    screen.getByRole('button', { name: 'Keep today as it is' }).click();
    expect(onClose).toHaveBeenCalledOnce();
    expect(backend.callsOf('apply_easy_day')).toHaveLength(0);
  });
});
