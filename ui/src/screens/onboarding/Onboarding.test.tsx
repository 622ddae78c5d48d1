import { act, fireEvent as domEvent, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { failWith, fakeBackend, fireEvent } from '../../test/fakeBackend';
import { appSettings, todayView } from '../../test/records';
import { renderWith } from '../../test/render';
import type { AppSettings, Preferences } from '../../shell/records';
import { MainApp } from '../../shell/MainApp';
import { finishPatch, Onboarding, preferencesAfter, type Answers } from './Onboarding';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

const PREFS: Preferences = {
  weeklyGoal: 2,
  activity: 'walk',
  activityMinutes: 20,
  quietStartMinute: 1320,
  quietEndMinute: 420,
  weekStartsOn: 1,
  disabledKinds: ['move', 'good'],
  reminderMorning: true,
  reminderMorningMinute: 480,
  reminderEvening: false,
  reminderEveningMinute: 1140,
};

const answers = (overrides: Partial<Answers> = {}): Answers => ({
  reminders: false,
  float: false,
  autostart: false,
  movement: 3,
  ...overrides,
});

describe('preferences written when onboarding finishes', () => {
  it.each([
    [answers(), { weeklyGoal: 3, disabledKinds: ['good'], reminderMorning: false, reminderEvening: false }],
    [answers({ movement: null }), { weeklyGoal: 2, disabledKinds: ['good', 'move'], reminderMorning: false, reminderEvening: false }],
    [answers({ movement: 5, reminders: true }), { weeklyGoal: 5, disabledKinds: ['good'], reminderMorning: true, reminderEvening: true }],
  ])('%j changes %j and sets the morning to 09:00', (given, change) => {
    expect(preferencesAfter(PREFS, given)).toEqual({ ...PREFS, ...change, reminderMorningMinute: 540 });
  });

  it('lists "move" once for "Not now" even when it was not listed before', () => {
    expect(preferencesAfter({ ...PREFS, disabledKinds: [] }, answers({ movement: null })).disabledKinds).toEqual(['move']);
  });
});

describe('settings written when onboarding finishes', () => {
  it.each([
    [answers(), false, { floatEnabled: false, floatIntroDismissed: true, onboarded: true }],
    [answers({ float: true, autostart: true }), false, { floatEnabled: true, floatIntroDismissed: true, autostart: true, onboarded: true }],
    [answers({ autostart: true }), true, { floatEnabled: false, floatIntroDismissed: true, onboarded: true }],
    [answers({ autostart: false }), true, { floatEnabled: false, floatIntroDismissed: true, autostart: false, onboarded: true }],
  ])('%j with start at log-in %s sends %j', (given, current, patch) => {
    const sent = finishPatch(given, current);
    expect(sent).toEqual(patch);
    // The native side applies members in its own order; the page sends them in the record's order.
    expect(Object.keys(sent)).toEqual(Object.keys(patch));
  });
});

function onboardingBackend() {
  let next = 0;
  const backend = fakeBackend({
    add_task: () => `id-${++next}`,
    get_preferences: () => PREFS,
  });
  return backend;
}

function open(backend = onboardingBackend(), settings: Partial<AppSettings> = {}) {
  renderWith(backend, <Onboarding settings={appSettings({ onboarded: false, ...settings })} today={todayView()} dark />);
  return backend;
}

// Lets every answer of the fake native side arrive before the test looks.
const settle = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
const press = async (name: string) => {
  screen.getByRole('button', { name }).click();
  await settle();
};
const field = () => screen.getByRole('textbox', { name: 'Task' }) as HTMLInputElement;
const type = (value: string) => domEvent.input(field(), { target: { value } });
const enter = async () => {
  domEvent.keyDown(field(), { key: 'Enter' });
  await settle();
};
const titlesSent = (backend: ReturnType<typeof fakeBackend>) => backend.callsOf('add_task').map((args) => args.task);

describe('onboarding', () => {
  it('walks forward through three steps, naming the step', async () => {
    open();
    expect(screen.getByRole('heading', { name: 'One thing at a time.' })).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Step 1 of 3' })).toBeTruthy();
    await press('Continue');
    expect(screen.getByRole('heading', { name: 'What have you been putting off?' })).toBeTruthy();
    expect(document.activeElement).toBe(field());
    await press('Continue');
    expect(screen.getByRole('img', { name: 'Step 3 of 3' })).toBeTruthy();
    expect(screen.getByText(/^Around 09:00,/)).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Show me my one thing' })).toBeTruthy();
  });

  it.each([
    ['Enter with nothing typed', '   ', []],
    ['Enter after only a start word', 'Call ', []],
    ['Enter after a start word and a name', 'Call  the dentist ', [{ title: 'Call  the dentist' }]],
    ['Enter with a rough note', ' tax return', [{ title: 'tax return' }]],
  ])('%s adds %j', async (_case, text, sent) => {
    const backend = open();
    await press('Continue');
    type(text);
    await enter();
    expect(titlesSent(backend)).toEqual(sent);
  });

  it('Enter straight after the last keystroke, before any render, adds the whole text', async () => {
    const backend = open();
    await press('Continue');
    const input = field();
    input.value = 'Renew the passport';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    await settle();
    expect(titlesSent(backend)).toEqual([{ title: 'Renew the passport' }]);
  });

  it('an idea chip puts its start word in the field, and Enter alone adds nothing', async () => {
    const backend = open();
    await press('Continue');
    field().blur();
    await press('A call to make');
    expect(field().value).toBe('Call ');
    expect(document.activeElement).toBe(field());
    await enter();
    expect(titlesSent(backend)).toEqual([]);
    type('Call mum');
    await enter();
    expect(titlesSent(backend)).toEqual([{ title: 'Call mum' }]);
    expect(field().value).toBe('');
    expect(screen.getByText('Call mum')).toBeTruthy();
  });

  it('puts the text back when adding fails, and keeps a row whose delete fails', async () => {
    const backend = open();
    await press('Continue');
    type('Renew passport');
    await enter();
    backend.on('add_task', failWith('database error: locked'));
    type('Book flights');
    await enter();
    await waitFor(() => expect(field().value).toBe('Book flights'));

    backend.on('delete_task', failWith('not found'));
    await press('Delete: Renew passport');
    expect(screen.getByText('Renew passport')).toBeTruthy();
    backend.on('delete_task', () => null);
    await press('Delete: Renew passport');
    expect(screen.queryByText('Renew passport')).toBeNull();
    expect(backend.callsOf('delete_task')).toEqual([{ id: 'id-1' }, { id: 'id-1' }]);
  });

  it.each([['Continue'], ['Skip']])('text left in the field is added by %s', async (button) => {
    const backend = open();
    await press('Continue');
    type('Water the plants');
    await press(button);
    await waitFor(() => expect(titlesSent(backend)).toEqual([{ title: 'Water the plants' }]));
  });

  it('skipping sets only "onboarded", after the field is added', async () => {
    const backend = open();
    await press('Continue');
    type('Water the plants');
    await press('Skip');
    await waitFor(() => expect(backend.callsOf('update_app_settings')).toEqual([{ patch: { onboarded: true } }]));
    const order = backend.calls.map((call) => call.command).filter((command) => command !== 'get_today');
    expect(order).toEqual(['add_task', 'update_app_settings']);
    expect(backend.callsOf('set_preferences')).toEqual([]);
  });

  it.each([
    ['on the task step, stays so the text can be seen', 0, false],
    ['after it, skips anyway', 1, true],
  ])('skipping when the last add fails, %s', async (_case, continues, skips) => {
    const backend = open();
    await press('Continue');
    backend.on('add_task', failWith('database error: locked'));
    type('Water the plants');
    for (let i = 0; i < continues; i++) await press('Continue');
    await press('Skip');
    await waitFor(() => expect(backend.callsOf('add_task').length).toBeGreaterThanOrEqual(1 + continues));
    await settle();
    expect(backend.callsOf('update_app_settings')).toEqual(skips ? [{ patch: { onboarded: true } }] : []);
  });

  it('finishing untouched turns reminders off, leaves the float off, sends no autostart and dismisses the intro', async () => {
    const backend = open();
    await press('Continue');
    await press('Continue');
    await press('Show me my one thing');
    await waitFor(() => expect(backend.callsOf('update_app_settings')).toHaveLength(1));
    expect(backend.callsOf('set_preferences')).toEqual([
      { preferences: { ...PREFS, weeklyGoal: 3, disabledKinds: ['good'], reminderMorning: false, reminderEvening: false, reminderMorningMinute: 540 } },
    ]);
    expect(backend.callsOf('update_app_settings')).toEqual([
      { patch: { floatEnabled: false, floatIntroDismissed: true, onboarded: true } },
    ]);
  });

  it('finishing sends the answers given on the last step', async () => {
    const backend = open(onboardingBackend(), { autostart: false });
    await press('Continue');
    await press('Continue');
    screen.getByRole('switch', { name: /^Remind me about my one thing/ }).click();
    screen.getByRole('switch', { name: /^Keep it on my desktop/ }).click();
    screen.getByRole('switch', { name: 'Start when you log in' }).click();
    await press('Not now');
    await press('Show me my one thing');
    await waitFor(() => expect(backend.callsOf('update_app_settings')).toHaveLength(1));
    const sent = backend.callsOf('set_preferences')[0].preferences as Preferences;
    expect([sent.weeklyGoal, sent.disabledKinds, sent.reminderMorning, sent.reminderEvening]).toEqual([2, ['good', 'move'], true, true]);
    expect(backend.callsOf('update_app_settings')[0]).toEqual({
      patch: { floatEnabled: true, floatIntroDismissed: true, autostart: true, onboarded: true },
    });
  });

  it('stays on screen when finishing fails part-way, and can finish again', async () => {
    const backend = open();
    backend.on('set_preferences', failWith('database error: disk full'));
    await press('Continue');
    await press('Continue');
    await press('Show me my one thing');
    await waitFor(() => expect(backend.callsOf('set_preferences')).toHaveLength(1));
    expect(backend.callsOf('update_app_settings')).toEqual([]);
    expect(screen.getByRole('button', { name: 'Show me my one thing' })).toBeTruthy();
    backend.on('set_preferences', () => null);
    await press('Show me my one thing');
    await waitFor(() => expect(backend.callsOf('update_app_settings')).toHaveLength(1));
  });
});

describe('onboarding in the main window', () => {
  it('gives way to the shell on Today once finishing has set "onboarded"', async () => {
    const backend = Object.assign(onboardingBackend(), { settings: appSettings({ onboarded: false }) });
    backend.on('get_app_settings', () => backend.settings);
    backend.on('get_today', () => todayView());
    backend.on('update_app_settings', (args) => {
      backend.settings = { ...backend.settings, ...(args.patch as Partial<AppSettings>) };
      return null;
    });
    renderWith(backend, <MainApp />);
    await waitFor(() => expect(screen.queryByRole('heading', { name: 'One thing at a time.' })).not.toBeNull());
    expect(screen.queryByRole('navigation')).toBeNull();
    await press('Continue');
    await press('Continue');
    await press('Show me my one thing');
    await waitFor(() => expect(backend.settings.onboarded).toBe(true));
    await act(async () => fireEvent('kestro://settings-changed'));
    await waitFor(() => expect(screen.queryByRole('navigation')).not.toBeNull());
    expect(screen.getByRole('button', { name: 'Today' }).getAttribute('aria-current')).toBe('page');
    expect(screen.queryByText('KESTRO. FLOAT')).toBeNull();
  });
});
