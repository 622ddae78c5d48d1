import { act, screen } from '@testing-library/preact';
import { render as renderNow } from 'preact';
import { describe, expect, it } from 'vitest';
import { fakeBackend, fireEvent } from '../test/fakeBackend';
import { appSettings, preferences, todayView } from '../test/records';
import { renderWith } from '../test/render';
import { createCommands } from './commands';
import { CommandsContext, useCommands } from './context';
import type { Preferences, TodayView } from './records';
import { useAppSettings, usePreferences, useToday, type PreferencesChange } from './state';

function TodayProbe() {
  const today = useToday(useCommands());
  return <p>{today.view?.greetingKey ?? 'loading'}</p>;
}

function MinutesProbe() {
  const today = useToday(useCommands());
  return (
    <>
      <button onClick={() => today.setAvailable(30)}>30</button>
      <button onClick={() => today.setAvailable(null)}>any</button>
    </>
  );
}

function SettingsProbe() {
  const settings = useAppSettings(useCommands());
  return <p>{settings?.language ?? 'loading'}</p>;
}

describe('settings state', () => {
  it('hears a change that comes between its first request and its first paint', () => {
    // A page loaded anew asks at once; a change made meanwhile must not be missed for good.
    const backend = fakeBackend({ get_app_settings: () => appSettings() });
    const host = document.createElement('div');
    renderNow(
      <CommandsContext.Provider value={createCommands(backend.transport)}>
        <SettingsProbe />
      </CommandsContext.Provider>,
      host,
    );
    fireEvent('kestro://settings-changed');
    expect(backend.callsOf('get_app_settings')).toHaveLength(2);
    renderNow(null, host);
  });
});

describe('today state', () => {
  it('asks again with the chosen minutes, and with null for any time', async () => {
    const backend = fakeBackend({ get_today: () => todayView() });
    renderWith(backend, <MinutesProbe />);
    await act(async () => screen.getByText('30').click());
    await act(async () => fireEvent('kestro://data-changed'));
    await act(async () => screen.getByText('any').click());
    expect(backend.callsOf('get_today')).toEqual([{ available: null }, { available: 30 }, { available: 30 }, { available: null }]);
  });

  it('keeps the answer to the latest request when answers arrive out of order', async () => {
    const answers: ((view: TodayView) => void)[] = [];
    const backend = fakeBackend({ get_today: () => new Promise<TodayView>((resolve) => answers.push(resolve)) });
    renderWith(backend, <TodayProbe />);
    await act(async () => fireEvent('kestro://data-changed'));
    expect(answers).toHaveLength(2);
    await act(async () => {
      answers[1](todayView({ greetingKey: 'greeting.evening' }));
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    await act(async () => {
      answers[0](todayView({ greetingKey: 'greeting.morning' }));
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(screen.getByText('greeting.evening')).toBeTruthy();
  });

  it('stops listening for changes once its view is gone', async () => {
    const backend = fakeBackend({ get_today: () => todayView() });
    const { unmount } = renderWith(backend, <TodayProbe />);
    await act(async () => fireEvent('kestro://data-changed'));
    expect(backend.callsOf('get_today')).toHaveLength(2);
    unmount();
    fireEvent('kestro://data-changed');
    expect(backend.callsOf('get_today')).toHaveLength(2);
  });
});

describe('preferences state', () => {
  let edit: (change: PreferencesChange) => Promise<unknown> = () => Promise.resolve();
  function PreferencesProbe() {
    const state = usePreferences(useCommands());
    edit = state.edit;
    return <p>{state.prefs ? `${state.prefs.weeklyGoal} ${state.prefs.activity}` : 'loading'}</p>;
  }

  /** A native side whose answers the test gives by hand, in any order. */
  function handAnswered() {
    const reads: ((prefs: Preferences) => void)[] = [];
    const writes: (() => void)[] = [];
    const backend = fakeBackend({
      get_preferences: () => new Promise<Preferences>((resolve) => reads.push(resolve)),
      set_preferences: () => new Promise<null>((resolve) => writes.push(() => resolve(null))),
    });
    renderWith(backend, <PreferencesProbe />);
    return { backend, reads, writes };
  }
  const shown = () => screen.getByRole('paragraph').textContent;
  const answer = (work: () => void) =>
    act(async () => {
      work();
      await new Promise((resolve) => setTimeout(resolve, 0));
    });

  it('shows edits at once, each merged into the one before, and sends the whole record', async () => {
    const { backend, reads } = handAnswered();
    await answer(() => reads[0](preferences({ weekStartsOn: 0 })));
    await answer(() => {
      void edit({ weeklyGoal: 5 });
      void edit((latest) => ({ activity: latest.weeklyGoal === 5 ? 'run' : 'walk' }));
    });
    expect(shown()).toBe('5 run');
    expect(backend.callsOf('set_preferences').map((args) => args.preferences)).toEqual([
      preferences({ weekStartsOn: 0, weeklyGoal: 5 }),
      preferences({ weekStartsOn: 0, weeklyGoal: 5, activity: 'run' }),
    ]);
  });

  it('asks again on a settings change, but never lets a record read around an edit undo it', async () => {
    const { reads, writes } = handAnswered();
    await answer(() => reads[0](preferences()));
    // Asked for before the edit, answered after it.
    await act(async () => fireEvent('kestro://settings-changed'));
    await answer(() => void edit({ weeklyGoal: 5 }));
    await answer(() => reads[1](preferences()));
    expect(shown()).toBe('5 walk');
    // Asked for while the edit was still on its way, answered once it was stored.
    await act(async () => fireEvent('kestro://settings-changed'));
    await answer(() => writes[0]());
    await answer(() => reads[2](preferences()));
    expect(shown()).toBe('5 walk');
    // Asked for with nothing on its way: a change made elsewhere shows.
    await act(async () => fireEvent('kestro://settings-changed'));
    await answer(() => reads[3](preferences({ weeklyGoal: 7 })));
    expect(shown()).toBe('7 walk');
  });
});
