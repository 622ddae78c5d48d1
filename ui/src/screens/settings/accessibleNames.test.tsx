// Every control a keyboard can reach on Settings, onboarding and the float carries a name.
import { act, screen, waitFor } from '@testing-library/preact';
import { computeAccessibleName } from 'dom-accessibility-api';
import { describe, expect, it } from 'vitest';
import { fakeBackend } from '../../test/fakeBackend';
import { appSettings, todayView } from '../../test/records';
import { renderWith } from '../../test/render';
import { FloatApp } from '../float/FloatApp';
import { FloatIntroCard } from '../float/FloatIntroCard';
import { Onboarding } from '../onboarding/Onboarding';
import { SettingsScreen } from './SettingsScreen';

function unnamedControls(): string[] {
  const controls = document.querySelectorAll<HTMLElement>('button, input, select, textarea, a[href], [tabindex]');
  return [...controls].filter((control) => computeAccessibleName(control).trim() === '').map((control) => control.outerHTML.slice(0, 80));
}

const prefs = {
  weeklyGoal: 3,
  activity: 'walk',
  activityMinutes: 20,
  quietStartMinute: 1320,
  quietEndMinute: 420,
  weekStartsOn: 1,
  disabledKinds: [],
  reminderMorning: true,
  reminderMorningMinute: 540,
  reminderEvening: true,
  reminderEveningMinute: 1140,
};

describe('every reachable control has a name', () => {
  it('on the Settings screen with both reminders on', async () => {
    renderWith(fakeBackend({ get_preferences: () => prefs }), <SettingsScreen settings={appSettings({ notificationsBlocked: true })} />);
    await waitFor(() => screen.getByText('Send a test reminder'));
    expect(unnamedControls()).toEqual([]);
  });

  it('on each onboarding step, with a task added', async () => {
    renderWith(
      fakeBackend({ add_task: () => 'id-1' }),
      <Onboarding settings={appSettings({ onboarded: false })} today={todayView()} dark />,
    );
    const seen: string[] = [];
    const next = () => act(async () => screen.getByRole('button', { name: 'Continue' }).click());
    seen.push(...unnamedControls());
    await next();
    const field = screen.getByRole('textbox', { name: 'Task' }) as HTMLInputElement;
    await act(async () => {
      field.value = 'Renew the passport';
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    await waitFor(() => screen.getByText('Renew the passport'));
    seen.push(...unnamedControls());
    await next();
    seen.push(...unnamedControls());
    expect(seen).toEqual([]);
  });

  it.each([['micro'], ['daily']] as const)('in the float, %s', async (floatMode) => {
    const backend = fakeBackend({
      get_app_settings: () => appSettings({ floatEnabled: true, floatMode }),
      get_today: () => todayView(),
    });
    const { container } = renderWith(backend, <FloatApp startDrag={() => undefined} />);
    await waitFor(() => expect(container.querySelector(`.float-${floatMode}`)).not.toBeNull());
    expect(unnamedControls()).toEqual([]);
  });

  it('on the float introduction card', () => {
    renderWith(fakeBackend(), <FloatIntroCard settings={appSettings()} />);
    expect(unnamedControls()).toEqual([]);
  });
});

// The role and name each control is announced with, and the hint read as its description.
type Announced = [role: string, name: string, description?: string];

async function announced(expected: Announced[]): Promise<string[]> {
  const missing: string[] = [];
  for (const [role, name, description] of expected) {
    const found = screen.queryAllByRole(role, { name, ...(description ? { description } : {}) });
    if (found.length === 0) missing.push(`${role} "${name}"${description ? ` (${description})` : ''}`);
  }
  return missing;
}

describe('controls are announced with their role, their label and their hint', () => {
  it('on the Settings screen', async () => {
    renderWith(
      fakeBackend({ get_preferences: () => prefs }),
      <SettingsScreen
        settings={appSettings({ floatEnabled: true, shortcutEnabled: true, shortcutAvailable: false, shortcutUnavailableReason: 'taken', trayAvailable: false })}
      />,
    );
    await waitFor(() => screen.getByText('Send a test reminder'));
    const missing = await announced([
      ['switch', 'Show KESTRO. FLOAT'],
      ['switch', 'Keep FLOAT above other windows', 'Steps aside automatically for full-screen apps and games.'],
      ['switch', 'Start when you log in'],
      [
        'switch',
        'Show or hide FLOAT with Ctrl+Alt+N',
        "Another app is using this shortcut. Bind the command kestro --toggle-float to a key in your system's keyboard settings instead.",
      ],
      ['button', 'Quit KESTRO.'],
      ['switch', "Today's one thing", 'Your next action, once in the morning.'],
      ['switch', 'The evening before a deadline', 'Only when something is due tomorrow.'],
      ['switch', 'Small health actions'],
      ['group', 'Sessions per week'],
      ['group', 'Preferred activity'],
      ['group', 'Usual length'],
      ['group', 'Theme'],
      ['group', 'Language'],
      ['button', 'Send a test reminder'],
    ]);
    expect(missing).toEqual([]);
    // The two reminder times, both shown as "At", are told apart by their reminder.
    const times = [...document.querySelectorAll<HTMLElement>('.time-input')].slice(0, 2).map((input) => computeAccessibleName(input));
    expect(times).toEqual(["Today's one thing: at", 'The evening before a deadline: at']);
  });

  it('on the last onboarding step', async () => {
    renderWith(fakeBackend(), <Onboarding settings={appSettings({ onboarded: false })} today={todayView()} dark />);
    for (let step = 0; step < 2; step++) await act(async () => screen.getByRole('button', { name: 'Continue' }).click());
    const missing = await announced([
      ['switch', 'Remind me about my one thing', 'Around 09:00, and the evening before a deadline. Never when there is nothing useful to say.'],
      ['switch', 'Keep it on my desktop', 'A small window that shows your next action and never takes your cursor.'],
      ['switch', 'Start when you log in'],
      ['group', 'How many times a week would you like to move?'],
      ['img', 'Step 3 of 3'],
      ['button', 'Show me my one thing'],
      ['button', 'Skip'],
    ]);
    expect(missing).toEqual([]);
  });

  it.each([
    ['micro', [['checkbox', 'Mark as done'], ['button', 'Keep on top: off'], ['button', 'Daily view'], ['img', '1 of 3']]],
    ['daily', [['button', 'Small view'], ['button', 'Open KESTRO.'], ['button', 'Hide to tray'], ['textbox', 'Add a task…']]],
  ] as const)('in the float, %s', async (floatMode, expected) => {
    const backend = fakeBackend({
      get_app_settings: () => appSettings({ floatEnabled: true, floatMode }),
      get_today: () => todayView(),
    });
    const { container } = renderWith(backend, <FloatApp startDrag={() => undefined} />);
    await waitFor(() => expect(container.querySelector(`.float-${floatMode}`)).not.toBeNull());
    expect(await announced(expected as unknown as Announced[])).toEqual([]);
  });
});
