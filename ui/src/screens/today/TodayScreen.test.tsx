import { act, screen, waitFor, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend } from '../../test/fakeBackend';
import { suggestion, task, todayView } from '../../test/records';
import { renderWith } from '../../test/render';
import type { TodayView } from '../../shell/records';
import { TodayScreen } from './TodayScreen';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

function showToday(view: TodayView, openTasks = [task({ id: 't1', dueDate: '2026-03-08' })]) {
  const backend = fakeBackend({ get_tasks: () => ({ open: openTasks, done: [] }) });
  const onOpenEasy = vi.fn();
  renderWith(
    backend,
    <TodayScreen today={{ view, available: null, setAvailable: () => undefined }} dark onOpenEasy={onOpenEasy} />,
  );
  return { backend, onOpenEasy };
}

const overdue = todayView({ next: { primary: suggestion({ detailKey: 'next.task.detail.overdue' }), alternatives: [] } });

describe('today screen', () => {
  it('shows the greeting and the long date', () => {
    showToday(todayView());
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Good morning.');
    expect(screen.getByText('Tuesday 10 March')).toBeTruthy();
  });

  it('"New date" opens the edit dialog for the task while it is still open', async () => {
    const { backend } = showToday(overdue);
    await act(async () => screen.getByRole('button', { name: 'New date' }).click());
    await waitFor(() => expect(screen.getByRole('dialog', { name: 'Edit task' })).toBeTruthy());
    expect(backend.callsOf('get_tasks')).toHaveLength(1);
    const dialog = screen.getByRole('dialog', { name: 'Edit task' });
    expect((within(dialog).getByRole('textbox', { name: 'Task' }) as HTMLInputElement).value).toBe('Write the report');
  });

  it('"New date" does nothing once the task is no longer open', async () => {
    const { backend } = showToday(overdue, []);
    await act(async () => screen.getByRole('button', { name: 'New date' }).click());
    await waitFor(() => expect(backend.callsOf('get_tasks')).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['the plan suggestion', todayView({ next: { primary: suggestion({ kind: 'plan', key: 'plan', taskId: null, headlineKey: 'next.plan.headline', answers: ['dismiss'] }), alternatives: [] } }), 'Add task'],
    ['the empty task win', todayView({ wins: [{ slot: 'task', state: 'open', actionType: 'empty', taskId: null, title: null, labelKey: 'wins.task.empty', params: {}, minutes: null, replaceable: false }] }), 'Add one thing that matters today'],
  ])('%s leads the keyboard into the add-task field', async (_name, view, button) => {
    showToday(view);
    screen.getByRole('button', { name: button }).click();
    expect(document.activeElement).toBe(screen.getAllByRole('textbox', { name: 'Task' })[0]);
  });

  it.each([
    [{ available: true, offer: null }, 3, true],
    [{ available: true, offer: null }, 0, false],
    [{ available: false, offer: null }, 3, false],
    [{ available: true, offer: { key: 'easy:2026-03-10', reasonKey: 'next.easy.offer.pile', params: { count: 4 } } }, 3, false],
  ])('the link under the wins for %o with %i open tasks: %s', (easy, openTaskCount, shown) => {
    showToday(todayView({ openTaskCount, easyDay: { active: false, movedCount: 0, ...easy } }));
    expect(document.querySelector('.wins-easy') !== null).toBe(shown);
  });
});
