import { act, render, screen } from '@testing-library/preact';
import { render as renderNow } from 'preact';
import { describe, expect, it } from 'vitest';
import { fakeBackend, fireEvent } from '../test/fakeBackend';
import { appSettings, todayView } from '../test/records';
import { createCommands } from './commands';
import type { TodayView } from './records';
import { useAppSettings, useToday } from './state';

function TodayProbe(props: { commands: ReturnType<typeof createCommands> }) {
  const today = useToday(props.commands);
  return <p>{today.view?.greetingKey ?? 'loading'}</p>;
}

function MinutesProbe(props: { commands: ReturnType<typeof createCommands> }) {
  const today = useToday(props.commands);
  return (
    <>
      <button onClick={() => today.setAvailable(30)}>30</button>
      <button onClick={() => today.setAvailable(null)}>any</button>
    </>
  );
}

function SettingsProbe(props: { commands: ReturnType<typeof createCommands> }) {
  const settings = useAppSettings(props.commands);
  return <p>{settings?.language ?? 'loading'}</p>;
}

describe('settings state', () => {
  it('hears a change that comes between its first request and its first paint', () => {
    // A page loaded anew asks at once; a change made meanwhile must not be missed for good.
    const backend = fakeBackend({ get_app_settings: () => appSettings() });
    const host = document.createElement('div');
    renderNow(<SettingsProbe commands={createCommands(backend.transport)} />, host);
    fireEvent('kestro://settings-changed');
    expect(backend.callsOf('get_app_settings')).toHaveLength(2);
    renderNow(null, host);
  });
});

describe('today state', () => {
  it('asks again with the chosen minutes, and with null for any time', async () => {
    const backend = fakeBackend({ get_today: () => todayView() });
    render(<MinutesProbe commands={createCommands(backend.transport)} />);
    await act(async () => screen.getByText('30').click());
    await act(async () => fireEvent('kestro://data-changed'));
    await act(async () => screen.getByText('any').click());
    expect(backend.callsOf('get_today')).toEqual([{ available: null }, { available: 30 }, { available: 30 }, { available: null }]);
  });

  it('keeps the answer to the latest request when answers arrive out of order', async () => {
    const answers: ((view: TodayView) => void)[] = [];
    const backend = fakeBackend({ get_today: () => new Promise<TodayView>((resolve) => answers.push(resolve)) });
    render(<TodayProbe commands={createCommands(backend.transport)} />);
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
    const { unmount } = render(<TodayProbe commands={createCommands(backend.transport)} />);
    await act(async () => fireEvent('kestro://data-changed'));
    expect(backend.callsOf('get_today')).toHaveLength(2);
    unmount();
    fireEvent('kestro://data-changed');
    expect(backend.callsOf('get_today')).toHaveLength(2);
  });
});
