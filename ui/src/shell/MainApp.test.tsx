import { act, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend, fireEvent } from '../test/fakeBackend';
import { appSettings, todayView } from '../test/records';
import { renderWith } from '../test/render';
import type { AppSettings } from './records';
import { MainApp } from './MainApp';

// A controllable system colour scheme.
let systemDark = false;
const schemeListeners = new Set<() => void>();
function setSystemDark(dark: boolean) {
  systemDark = dark;
  schemeListeners.forEach((listener) => listener());
}

beforeEach(() => {
  systemDark = false;
  schemeListeners.clear();
  vi.stubGlobal('matchMedia', (query: string) => ({
    get matches() {
      return query.includes('dark') && systemDark;
    },
    addEventListener: (_: string, listener: () => void) => schemeListeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => schemeListeners.delete(listener),
  }));
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  delete document.documentElement.dataset.theme;
});

function mainBackend(settings: Partial<AppSettings> = {}) {
  const backend = Object.assign(fakeBackend(), { settings: appSettings(settings) });
  backend.on('get_app_settings', () => backend.settings);
  backend.on('get_today', () => todayView());
  backend.on('get_tasks', () => ({ open: [], done: [] }));
  return backend;
}

describe('main application', () => {
  it('draws Today from the start record in its first frame, asking for neither, and follows changes', async () => {
    const backend = mainBackend();
    const start = { settings: appSettings({ theme: 'dark' }), today: todayView({ greetingKey: 'greeting.evening' }) };
    renderWith(backend, <MainApp start={start} />);
    // Drawn by the render itself, before any reply could have come back.
    expect(screen.getByRole('navigation')).toBeTruthy();
    expect(screen.getByText('Good evening.')).toBeTruthy();
    expect(document.documentElement.dataset.theme).toBe('dark');
    await waitFor(() => expect(backend.callsOf('window_ready')).toHaveLength(1));
    expect(backend.callsOf('get_app_settings')).toHaveLength(0);
    expect(backend.callsOf('get_today')).toHaveLength(0);

    await act(async () => {
      fireEvent('kestro://data-changed');
      fireEvent('kestro://settings-changed');
    });
    await waitFor(() => expect(screen.getByText('Good morning.')).toBeTruthy());
    expect(backend.callsOf('get_today')).toEqual([{ available: null }]);
    expect(backend.callsOf('get_app_settings')).toHaveLength(1);
  });

  it('asks for what the start record lacks', async () => {
    const backend = mainBackend();
    renderWith(backend, <MainApp start={{ settings: appSettings() }} />);
    await waitFor(() => expect(screen.getByText('Good morning.')).toBeTruthy());
    expect(backend.callsOf('get_today')).toEqual([{ available: null }]);
    expect(backend.callsOf('get_app_settings')).toHaveLength(0);
  });

  it('reports ready once, however often settings and today are fetched again', async () => {
    const backend = mainBackend();
    renderWith(backend, <MainApp />);
    await waitFor(() => expect(backend.callsOf('window_ready')).toHaveLength(1));
    for (let i = 0; i < 3; i++) {
      await act(async () => {
        fireEvent('kestro://settings-changed');
        fireEvent('kestro://data-changed');
      });
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(backend.callsOf('get_today').length).toBeGreaterThan(1);
    expect(backend.callsOf('window_ready')).toHaveLength(1);
  });

  it('does not report ready when it goes away before the first frame', async () => {
    const backend = mainBackend();
    const { unmount } = renderWith(backend, <MainApp />);
    await waitFor(() => expect(backend.callsOf('get_today')).toHaveLength(1));
    await waitFor(() => expect(screen.queryByRole('navigation')).not.toBeNull());
    unmount();
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(backend.callsOf('window_ready')).toHaveLength(0);
  });

  it('draws nothing and reports nothing while the today view is missing', async () => {
    const backend = mainBackend();
    backend.on('get_today', () => new Promise(() => undefined));
    const { container } = renderWith(backend, <MainApp />);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(container.innerHTML).toBe('');
    expect(backend.callsOf('window_ready')).toHaveLength(0);
  });

  it('follows the theme setting at once and the system scheme live under "system"', async () => {
    const backend = mainBackend({ theme: 'system' });
    renderWith(backend, <MainApp />);
    const root = document.documentElement;
    await waitFor(() => expect(root.dataset.theme).toBe('light'));
    expect(backend.callsOf('apply_window_theme')).toEqual([{ dark: false }]);

    backend.settings = appSettings({ theme: 'dark' });
    await act(async () => fireEvent('kestro://settings-changed'));
    await waitFor(() => expect(root.dataset.theme).toBe('dark'));
    expect(backend.callsOf('apply_window_theme').at(-1)).toEqual({ dark: true });

    backend.settings = appSettings({ theme: 'system' });
    await act(async () => fireEvent('kestro://settings-changed'));
    await waitFor(() => expect(root.dataset.theme).toBe('light'));
    await act(async () => setSystemDark(true));
    expect(root.dataset.theme).toBe('dark');
    expect(backend.callsOf('apply_window_theme').at(-1)).toEqual({ dark: true });
  });

  it('sets the document language from the setting', async () => {
    const backend = mainBackend({ language: 'hr' });
    renderWith(backend, <MainApp />);
    await waitFor(() => expect(document.documentElement.lang).toBe('hr'));
    expect(screen.getByRole('button', { name: 'Zadaci' })).toBeTruthy();
  });

  it.each([
    ['easy', true],
    [null, false],
    ['settings', false],
  ])('pending view %s opens the easy sheet: %s', async (pending, opens) => {
    const backend = mainBackend();
    backend.on('get_easy_plan', () => ({ keep: [], moves: [], movement: null, setAsideGood: false }));
    let answer: string | null = null;
    backend.on('take_pending_view', () => answer);
    renderWith(backend, <MainApp />);
    await waitFor(() => expect(screen.queryByRole('navigation')).not.toBeNull());
    screen.getByRole('button', { name: 'Tasks' }).click();
    await waitFor(() => expect(screen.queryByRole('heading', { name: 'Tasks' })).not.toBeNull());

    answer = pending;
    await act(async () => fireEvent('kestro://open-view'));
    await waitFor(() => expect(backend.callsOf('take_pending_view')).toHaveLength(2));
    if (opens) {
      await waitFor(() => expect(screen.queryByRole('dialog', { name: 'A lighter today' })).not.toBeNull());
      expect(screen.queryByRole('heading', { name: 'Tasks' })).toBeNull();
    } else {
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(screen.queryByRole('heading', { name: 'Tasks' })).not.toBeNull();
    }
  });

  it('marks the current rail item and switches views', async () => {
    const backend = mainBackend();
    renderWith(backend, <MainApp />);
    await waitFor(() => expect(screen.queryByRole('navigation')).not.toBeNull());
    const today = screen.getByRole('button', { name: 'Today' });
    expect(today.getAttribute('aria-current')).toBe('page');
    screen.getByRole('button', { name: 'Tasks' }).click();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Tasks' }).getAttribute('aria-current')).toBe('page'));
    expect(screen.getByRole('button', { name: 'Today' }).getAttribute('aria-current')).toBeNull();
  });
});
