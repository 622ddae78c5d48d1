import { act, fireEvent as domEvent, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createTranslate } from '../../i18n/lookup';
import { failWith, fakeBackend, fireEvent } from '../../test/fakeBackend';
import { task } from '../../test/records';
import { renderWith } from '../../test/render';
import type { Task, TaskLists } from '../../shell/records';
import { AddTaskForm } from './AddTaskForm';
import { EditTaskDialog } from './EditTaskDialog';
import { taskMeta } from './taskMeta';
import { TasksScreen, UNDO_DELETE_MS } from './TasksScreen';

const TODAY = '2026-03-10';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const type = (input: HTMLElement, value: string) => domEvent.input(input, { target: { value } });

describe('task meta line', () => {
  const t = createTranslate('en');
  it.each([
    [{ importance: 2, dueDate: '2026-03-09', estimateMinutes: 60 }, 'Important · Was due 9 Mar · 1 hour'],
    [{ dueDate: TODAY }, 'Today'],
    [{ dueDate: '2026-03-11' }, 'Tomorrow'],
    [{ dueDate: '2026-03-20', estimateMinutes: 15 }, 'Due 20 Mar · 15 min'],
    [{ estimateMinutes: 0 }, ''],
    [{ importance: 0 }, ''],
    [{ dueDate: '2026-03-20', repeat: { rule: 'weekly', interval: null } }, 'Due 20 Mar · Every week'],
    [{ repeat: { rule: 'days', interval: 3 } }, 'Every 3 days'],
  ] as [Partial<Task>, string][])('%o gives "%s"', (overrides, meta) => {
    expect(taskMeta(t, 'en', TODAY, task(overrides))).toBe(meta);
  });

  it.each([
    [{ rule: 'weekdays', interval: null }, 'Radnim danima'],
    [{ rule: 'days', interval: 2 }, 'Svaka 2 dana'],
    [{ rule: 'days', interval: 5 }, 'Svakih 5 dana'],
    [{ rule: 'days', interval: 12 }, 'Svakih 12 dana'],
    [{ rule: 'days', interval: 21 }, 'Svaki 21 dan'],
    [{ rule: 'days', interval: 22 }, 'Svaka 22 dana'],
  ] as [Task['repeat'], string][])('Croatian words %o as "%s"', (repeat, meta) => {
    expect(taskMeta(createTranslate('hr'), 'hr', TODAY, task({ repeat }))).toBe(meta);
  });
});

describe('add-task form', () => {
  it('shows its details only once the title has more than spaces', async () => {
    const backend = fakeBackend();
    renderWith(backend, <AddTaskForm today={TODAY} />);
    const title = screen.getByRole('textbox', { name: 'Task' });
    type(title, '   ');
    expect(screen.queryByRole('button', { name: 'Add task' })).toBeNull();
    domEvent.submit(title.closest('form') as HTMLFormElement);
    expect(backend.callsOf('add_task')).toHaveLength(0);
    type(title, 'Call the bank');
    expect(screen.getByRole('button', { name: 'Add task' })).toBeTruthy();
  });

  it('sends the title as typed with the chosen fields, then resets', async () => {
    const backend = fakeBackend({ add_task: () => 'new-id' });
    renderWith(backend, <AddTaskForm today={TODAY} />);
    const title = screen.getByRole('textbox', { name: 'Task' }) as HTMLInputElement;
    type(title, ' Call the bank ');
    screen.getByRole('button', { name: 'Tomorrow' }).click();
    await act(async () => undefined);
    screen.getByRole('button', { name: 'Important' }).click();
    await act(async () => undefined);
    screen.getByRole('button', { name: '1 hour' }).click();
    await act(async () => undefined);
    await act(async () => screen.getByRole('button', { name: 'Add task' }).click());
    expect(backend.callsOf('add_task')).toEqual([
      { task: { title: ' Call the bank ', dueDate: '2026-03-11', importance: 2, estimateMinutes: 60, repeat: null } },
    ]);
    await waitFor(() => expect(title.value).toBe(''));
    expect(screen.queryByRole('button', { name: 'Add task' })).toBeNull();
  });

  it.each([
    ['en', 'invalid input: title is too long', 'The title is too long: at most 500 characters.', null],
    ['hr', 'invalid input: title is too long', 'Naslov je predugačak: najviše 500 znakova.', null],
    ['en', 'database error: disk I/O error', 'Your change could not be saved.', 'database error: disk I/O error'],
    ['hr', 'database error: disk I/O error', 'Promjena nije spremljena.', 'database error: disk I/O error'],
  ] as const)('%s: a failed add says "%s" in the language, keeping what was typed', async (language, native, text, detail) => {
    renderWith(fakeBackend({ add_task: failWith(native) }), <AddTaskForm today={TODAY} />, language);
    const title = screen.getByRole('textbox') as HTMLInputElement;
    type(title, 'Something');
    await act(async () => (screen.getByRole('button', { name: language === 'en' ? 'Add task' : 'Dodaj zadatak' }) as HTMLElement).click());
    const alert = await waitFor(() => screen.getByRole('alert'));
    expect(alert.querySelector('p')?.textContent).toBe(text);
    expect(alert.querySelector('.form-error-detail')?.textContent ?? null).toBe(detail);
    expect(title.value).toBe('Something');
  });

  it('takes a pasted title longer than the limit whole and says so before anything is sent', async () => {
    const backend = fakeBackend({ add_task: failWith('invalid input: title is too long') });
    renderWith(backend, <AddTaskForm today={TODAY} />);
    const title = screen.getByRole('textbox', { name: 'Task' }) as HTMLInputElement;
    expect(title.maxLength).toBe(-1);
    const long = 'ž'.repeat(2000);
    type(title, long);
    expect(screen.getByRole('alert').textContent).toBe('The title is too long: at most 500 characters.');
    await act(async () => screen.getByRole('button', { name: 'Add task' }).click());
    expect(backend.callsOf('add_task')).toHaveLength(1);
    expect(title.value).toBe(long);
    // 500 characters after trimming are within the limit: the message goes.
    type(title, `  ${'ž'.repeat(500)}  `);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('judges the title and the days by the limits the settings report', async () => {
    const backend = fakeBackend({ add_task: failWith('invalid input: title is too long') });
    renderWith(backend, <AddTaskForm today={TODAY} />, 'en', { titleChars: 8, repeatDaysMin: 3, repeatDaysMax: 30 });
    const title = screen.getAllByRole('textbox')[0] as HTMLInputElement;
    type(title, ' 12345678 ');
    expect(screen.queryByRole('alert')).toBeNull();
    type(title, '123456789');
    expect(screen.getByRole('alert').textContent).toBe('The title is too long: at most 8 characters.');
    type(title, 'Tea');
    await act(async () => screen.getByRole('button', { name: 'Every … days' }).click());
    const days = screen.getByRole('spinbutton', { name: 'Days between repeats' }) as HTMLInputElement;
    expect([days.min, days.max]).toEqual(['3', '30']);
    for (const [typed, kept] of [['2', null], ['31', null], ['30', 30]] as const) {
      type(days, typed);
      await act(async () => undefined);
      domEvent.submit(document.querySelector('form') as HTMLFormElement);
      await act(async () => undefined);
      expect(backend.callsOf('add_task').at(-1)).toMatchObject({ task: { repeat: { rule: 'days', interval: kept ?? 2 } } });
    }
    // The store's own refusal names the same limit.
    expect(screen.getByRole('alert').textContent).toBe('The title is too long: at most 8 characters.');
  });

  it('Escape empties the title, the fields and the error', async () => {
    renderWith(fakeBackend({ add_task: failWith('database error: busy') }), <AddTaskForm today={TODAY} />);
    const title = screen.getByRole('textbox', { name: 'Task' }) as HTMLInputElement;
    type(title, 'Something');
    screen.getByRole('button', { name: 'Important' }).click();
    await act(async () => screen.getByRole('button', { name: 'Add task' }).click());
    await waitFor(() => expect(screen.queryByRole('alert')).not.toBeNull());
    domEvent.keyDown(title, { key: 'Escape' });
    expect(title.value).toBe('');
    type(title, 'Again');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('button', { name: 'Normal' }).getAttribute('aria-pressed')).toBe('true');
  });
});

describe('repeat field', () => {
  const pressed = (name: string) => screen.getByRole('button', { name }).getAttribute('aria-pressed');

  it.each([
    ['en', 'Repeats', 'Never', 'Every week'],
    ['hr', 'Ponavlja se', 'Nikad', 'Svaki tjedan'],
  ] as const)('%s: a rule chosen in the add form is sent with the task', async (language, label, never, weekly) => {
    const backend = fakeBackend({ add_task: () => 'new-id' });
    renderWith(backend, <AddTaskForm today={TODAY} />, language);
    type(screen.getAllByRole('textbox')[0], 'Water the plants');
    expect(screen.getByRole('group', { name: label })).toBeTruthy();
    expect(pressed(never)).toBe('true');
    await act(async () => screen.getByRole('button', { name: weekly }).click());
    expect(pressed(weekly)).toBe('true');
    domEvent.submit(document.querySelector('form') as HTMLFormElement);
    await act(async () => undefined);
    expect(backend.callsOf('add_task')).toEqual([
      { task: { title: 'Water the plants', dueDate: null, importance: 1, estimateMinutes: null, repeat: { rule: 'weekly', interval: null } } },
    ]);
  });

  it.each([
    ['en', 'Every … days', 'Days between repeats', ['Every', 'days']],
    ['hr', 'Svakih … dana', 'Broj dana između ponavljanja', ['Svakih', 'dana']],
  ] as const)('%s: "every … days" takes a number from 2 to 365 in its own field', async (language, choice, field, words) => {
    const backend = fakeBackend({ add_task: () => 'new-id' });
    renderWith(backend, <AddTaskForm today={TODAY} />, language);
    type(screen.getAllByRole('textbox')[0], 'Descale the kettle');
    await act(async () => screen.getByRole('button', { name: choice }).click());
    const days = screen.getByRole('spinbutton', { name: field }) as HTMLInputElement;
    expect(document.activeElement).toBe(days);
    expect(days.value).toBe('2');
    // A number the rule cannot take is kept in the field but not in the rule; leaving the
    // field shows the rule's number again.
    type(days, '1');
    await act(async () => undefined);
    domEvent.blur(days);
    await act(async () => undefined);
    expect(days.value).toBe('2');
    type(days, '14');
    await act(async () => undefined);
    type(days, '400');
    await act(async () => undefined);
    domEvent.blur(days);
    await act(async () => undefined);
    expect(days.value).toBe('14');
    expect(days.parentElement?.textContent).toBe(words.join(''));
    domEvent.submit(document.querySelector('form') as HTMLFormElement);
    await act(async () => undefined);
    expect(backend.callsOf('add_task')[0]).toMatchObject({ task: { repeat: { rule: 'days', interval: 14 } } });
  });

  it('the edit dialog starts from the task\'s rule and can stop it', async () => {
    const backend = fakeBackend();
    const rent = task({ title: 'Pay the rent', dueDate: '2026-03-31', repeat: { rule: 'monthly', interval: null } });
    renderWith(backend, <EditTaskDialog task={rent} today={TODAY} onClose={() => undefined} />);
    expect(pressed('Every month')).toBe('true');
    await act(async () => screen.getByRole('button', { name: 'Never' }).click());
    await act(async () => screen.getByRole('button', { name: 'Save' }).click());
    expect(backend.callsOf('update_task')).toEqual([
      { id: 't1', task: { title: 'Pay the rent', dueDate: '2026-03-31', importance: 1, estimateMinutes: null, repeat: null } },
    ]);
  });

  it('the edit dialog keeps an every-N-days rule and its number', async () => {
    const backend = fakeBackend();
    renderWith(backend, <EditTaskDialog task={task({ repeat: { rule: 'days', interval: 10 } })} today={TODAY} onClose={() => undefined} />);
    expect((screen.getByRole('spinbutton', { name: 'Days between repeats' }) as HTMLInputElement).value).toBe('10');
    await act(async () => screen.getByRole('button', { name: 'Save' }).click());
    expect(backend.callsOf('update_task')[0]).toMatchObject({ task: { repeat: { rule: 'days', interval: 10 } } });
  });
});

describe('due-date chips', () => {
  it('a date none of the chips match turns the date chip on with its short date', async () => {
    renderWith(fakeBackend(), <AddTaskForm today={TODAY} />);
    type(screen.getByRole('textbox', { name: 'Task' }), 'Something');
    const picker = screen.getByLabelText('Pick a date') as HTMLInputElement;
    domEvent.change(picker, { target: { value: '2026-03-12' } });
    await waitFor(() => expect(document.querySelector('.chip-date')?.textContent).toBe('12 Mar'));
    expect(document.querySelector('.chip-date')?.classList.contains('is-on')).toBe(true);
    screen.getByRole('button', { name: 'In a week' }).click();
    await waitFor(() => expect(document.querySelector('.chip-date')?.textContent).toBe('Pick a date'));
    expect(screen.getByRole('button', { name: 'In a week' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('clearing the date picker changes nothing', async () => {
    renderWith(fakeBackend(), <AddTaskForm today={TODAY} />);
    type(screen.getByRole('textbox', { name: 'Task' }), 'Something');
    screen.getByRole('button', { name: 'Tomorrow' }).click();
    await act(async () => undefined);
    domEvent.change(screen.getByLabelText('Pick a date'), { target: { value: '' } });
    await act(async () => undefined);
    expect(screen.getByRole('button', { name: 'Tomorrow' }).getAttribute('aria-pressed')).toBe('true');
  });
});

describe('edit-task dialog', () => {
  const editing = task({ title: 'Pay the rent', dueDate: '2026-03-09', importance: 2, estimateMinutes: 30 });

  it('starts from the task and saves every field', async () => {
    const onClose = vi.fn();
    const backend = fakeBackend();
    renderWith(backend, <EditTaskDialog task={editing} today={TODAY} onClose={onClose} />);
    expect(screen.getByRole('button', { name: 'Important' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: '30 min' }).getAttribute('aria-pressed')).toBe('true');
    await act(async () => screen.getByRole('button', { name: 'Today' }).click());
    await act(async () => screen.getByRole('button', { name: 'Save' }).click());
    expect(backend.callsOf('update_task')).toEqual([
      { id: 't1', task: { title: 'Pay the rent', dueDate: TODAY, importance: 2, estimateMinutes: 30, repeat: null } },
    ]);
    await waitFor(() => expect(onClose).toHaveBeenCalledOnce());
  });

  it('cannot save a title of spaces', () => {
    renderWith(fakeBackend(), <EditTaskDialog task={editing} today={TODAY} onClose={() => undefined} />);
    type(screen.getByRole('textbox', { name: 'Task' }), '   ');
    expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows the error and stays open when saving fails', async () => {
    const onClose = vi.fn();
    renderWith(fakeBackend({ update_task: failWith('not found') }), <EditTaskDialog task={editing} today={TODAY} onClose={onClose} />);
    await act(async () => screen.getByRole('button', { name: 'Save' }).click());
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('It no longer exists.not found'));
    expect(onClose).not.toHaveBeenCalled();
  });

  it('closes on the backdrop only for a click that began there, not for a selection dragged out of the field', () => {
    const onClose = vi.fn();
    renderWith(fakeBackend(), <EditTaskDialog task={editing} today={TODAY} onClose={onClose} />);
    const dialog = document.querySelector('dialog') as HTMLDialogElement;
    const title = screen.getByRole('textbox', { name: 'Task' });
    // Pressed in the field, released over the backdrop: the click lands on the dialog itself.
    domEvent.pointerDown(title);
    domEvent.click(dialog);
    expect(onClose).not.toHaveBeenCalled();
    domEvent.pointerDown(dialog);
    domEvent.click(dialog);
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('keeps a pasted title longer than the limit whole, with the limit named', () => {
    renderWith(fakeBackend(), <EditTaskDialog task={editing} today={TODAY} onClose={() => undefined} />, 'hr');
    const title = screen.getByRole('textbox') as HTMLInputElement;
    type(title, 'a'.repeat(501));
    expect(title.value).toHaveLength(501);
    expect(screen.getByRole('alert').textContent).toBe('Naslov je predugačak: najviše 500 znakova.');
  });

  it.each([
    ['Cancel', () => screen.getByRole('button', { name: 'Cancel' }).click()],
    ['Escape', () => domEvent.keyDown(screen.getByRole('textbox', { name: 'Task' }), { key: 'Escape' })],
  ])('%s closes without saving', async (_name, close) => {
    const onClose = vi.fn();
    const backend = fakeBackend();
    renderWith(backend, <EditTaskDialog task={editing} today={TODAY} onClose={onClose} />);
    close();
    expect(onClose).toHaveBeenCalled();
    expect(backend.callsOf('update_task')).toHaveLength(0);
  });
});

describe('tasks screen', () => {
  function tasksBackend(lists: TaskLists) {
    const backend = Object.assign(fakeBackend(), { lists });
    backend.on('get_tasks', () => backend.lists);
    return backend;
  }
  const open = (overrides: Partial<Task>) => task({ status: 'open', ...overrides });

  it('shows the empty text when nothing is open or done', async () => {
    renderWith(tasksBackend({ open: [], done: [] }), <TasksScreen today={TODAY} />);
    await waitFor(() => expect(screen.getByText('Nothing here yet. Add the first thing on your mind.')).toBeTruthy());
    expect(screen.queryByText('Open')).toBeNull();
  });

  it('lists open and done tasks with checks labelled for what they do', async () => {
    const backend = tasksBackend({ open: [open({ id: 'a', title: 'Rent' })], done: [task({ id: 'b', title: 'Tea', status: 'done' })] });
    renderWith(backend, <TasksScreen today={TODAY} />);
    await waitFor(() => expect(screen.getByText('Recently done')).toBeTruthy());
    await act(async () => screen.getByRole('checkbox', { name: 'Mark as done: Rent' }).click());
    await act(async () => screen.getByRole('checkbox', { name: 'Reopen: Tea' }).click());
    expect(backend.callsOf('complete_task')).toEqual([{ id: 'a' }]);
    expect(backend.callsOf('reopen_task')).toEqual([{ id: 'b' }]);
  });

  it('a task completed elsewhere moves to "Recently done" on the data event', async () => {
    const backend = tasksBackend({ open: [open({ id: 'a', title: 'Rent' })], done: [] });
    renderWith(backend, <TasksScreen today={TODAY} />);
    await waitFor(() => expect(screen.getByRole('checkbox', { name: 'Mark as done: Rent' })).toBeTruthy());
    backend.lists = { open: [], done: [task({ id: 'a', title: 'Rent', status: 'done' })] };
    await act(async () => fireEvent('kestro://data-changed'));
    await waitFor(() => expect(screen.getByRole('checkbox', { name: 'Reopen: Rent' })).toBeTruthy());
    expect(screen.queryByText('Open')).toBeNull();
  });

  it('opens the edit dialog from a row', async () => {
    renderWith(tasksBackend({ open: [open({ id: 'a', title: 'Rent' })], done: [] }), <TasksScreen today={TODAY} />);
    await waitFor(() => screen.getByRole('button', { name: 'Edit: Rent' }));
    await act(async () => screen.getByRole('button', { name: 'Edit: Rent' }).click());
    expect(screen.getByRole('dialog', { name: 'Edit task' })).toBeTruthy();
  });

  it('two deletions keep one toast, whose Undo restores the second; it hides 8 s after the last', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const backend = tasksBackend({ open: [open({ id: 'a', title: 'Rent' }), open({ id: 'b', title: 'Tea' })], done: [] });
    renderWith(backend, <TasksScreen today={TODAY} />);
    await waitFor(() => screen.getByRole('button', { name: 'Delete: Rent' }));
    await act(async () => screen.getByRole('button', { name: 'Delete: Rent' }).click());
    await waitFor(() => expect(screen.getByText('Task deleted.')).toBeTruthy());
    await act(async () => {
      vi.advanceTimersByTime(UNDO_DELETE_MS - 1000);
    });
    await act(async () => screen.getByRole('button', { name: 'Delete: Tea' }).click());
    await act(async () => {
      vi.advanceTimersByTime(UNDO_DELETE_MS - 1000);
    });
    expect(screen.getAllByText('Task deleted.')).toHaveLength(1);
    await act(async () => screen.getByRole('button', { name: 'Undo' }).click());
    expect(backend.callsOf('restore_task')).toEqual([{ id: 'b' }]);
    expect(screen.queryByText('Task deleted.')).toBeNull();
  });

  it('the toast hides itself 8 s after a deletion', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    renderWith(tasksBackend({ open: [open({ id: 'a', title: 'Rent' })], done: [] }), <TasksScreen today={TODAY} />);
    await waitFor(() => screen.getByRole('button', { name: 'Delete: Rent' }));
    await act(async () => screen.getByRole('button', { name: 'Delete: Rent' }).click());
    await waitFor(() => expect(screen.getByText('Task deleted.')).toBeTruthy());
    await act(async () => {
      vi.advanceTimersByTime(UNDO_DELETE_MS);
    });
    expect(screen.queryByText('Task deleted.')).toBeNull();
  });

  it('a failed delete shows no toast', async () => {
    const backend = tasksBackend({ open: [open({ id: 'a', title: 'Rent' })], done: [] });
    backend.on('delete_task', failWith('not found'));
    renderWith(backend, <TasksScreen today={TODAY} />);
    await waitFor(() => screen.getByRole('button', { name: 'Delete: Rent' }));
    await act(async () => screen.getByRole('button', { name: 'Delete: Rent' }).click());
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(screen.queryByText('Task deleted.')).toBeNull();
  });
});
