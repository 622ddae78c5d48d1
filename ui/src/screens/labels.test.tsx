// Every control a keyboard can reach carries a name that assistive technology can read.
import { act, screen, waitFor } from '@testing-library/preact';
import { computeAccessibleName } from 'dom-accessibility-api';
import { describe, expect, it } from 'vitest';
import { fakeBackend } from '../test/fakeBackend';
import { suggestion, task, todayView } from '../test/records';
import { renderWith } from '../test/render';
import { EasySheet } from './today/EasySheet';
import { TodayScreen } from './today/TodayScreen';
import { TasksScreen } from './tasks/TasksScreen';

const view = todayView({
  next: { primary: suggestion(), alternatives: [suggestion({ key: 'good:thank', kind: 'good', taskId: null, headlineKey: 'good.thank' })] },
  easyDay: { active: false, offer: { key: 'easy:2026-03-10', reasonKey: 'next.easy.offer.pile', params: { count: 5 } }, available: true, movedCount: 0 },
});

const backend = () =>
  fakeBackend({
    get_tasks: () => ({ open: [task({ id: 'a', title: 'Rent', importance: 2 })], done: [task({ id: 'b', title: 'Tea', status: 'done' })] }),
    get_easy_plan: () => ({
      keep: [{ id: 'a', title: 'Rent', note: 'anchor' }, { id: 'c', title: 'Post', note: 'yours' }],
      moves: [{ id: 'b', title: 'Tea', fromDate: '2026-03-10', toDate: '2026-03-12' }],
      movement: null,
      setAsideGood: false,
    }),
  });

function unnamedControls(): string[] {
  const controls = document.querySelectorAll<HTMLElement>('button, input, select, textarea, a[href], [tabindex]');
  return [...controls].filter((control) => computeAccessibleName(control).trim() === '').map((control) => control.outerHTML.slice(0, 80));
}

describe('every reachable control has a name', () => {
  it('on the Today screen, with the alternatives and the add form open', async () => {
    renderWith(backend(), <TodayScreen today={{ view, available: null, setAvailable: () => undefined }} dark onOpenEasy={() => undefined} />);
    await act(async () => screen.getByRole('button', { name: 'Something else' }).click());
    const field = screen.getByRole('textbox', { name: 'Task' });
    await act(async () => {
      (field as HTMLInputElement).value = 'Call';
      field.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(unnamedControls()).toEqual([]);
  });

  it('on the Tasks screen', async () => {
    renderWith(backend(), <TasksScreen today="2026-03-10" />);
    await waitFor(() => screen.getByText('Rent'));
    expect(unnamedControls()).toEqual([]);
  });

  it('in the easy-day sheet', async () => {
    renderWith(backend(), <EasySheet date="2026-03-10" onClose={() => undefined} />);
    await waitFor(() => screen.getByText('Tea'));
    expect(unnamedControls()).toEqual([]);
  });
});
