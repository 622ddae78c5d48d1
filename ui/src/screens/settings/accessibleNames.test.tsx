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
