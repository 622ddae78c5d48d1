import { act, cleanup, fireEvent as domEvent, screen, waitFor } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { failWith, fakeBackend, fireEvent } from '../../test/fakeBackend';
import { appSettings, preferences, todayView } from '../../test/records';
import { renderWith } from '../../test/render';
import type { AppSettings, Preferences } from '../../shell/records';
import { MainApp } from '../../shell/MainApp';
import { SettingsScreen } from './SettingsScreen';
import { toggledKinds } from './SuggestionsSection';

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

async function openSettings(prefs: Partial<Preferences> = {}, settings: Partial<AppSettings> = {}, language: 'en' | 'hr' = 'en') {
  const backend = fakeBackend({ get_preferences: () => preferences(prefs) });
  renderWith(backend, <SettingsScreen settings={appSettings(settings)} />, language);
  await waitFor(() => expect(screen.queryByRole('heading', { level: 1 })).not.toBeNull());
  return backend;
}

const switchNamed = (name: string) => screen.getByRole('switch', { name: new RegExp(`^${name}`) }) as HTMLInputElement;
const sentPreferences = (backend: ReturnType<typeof fakeBackend>) =>
  backend.callsOf('set_preferences').map((args) => args.preferences as Preferences);
const sentPatches = (backend: ReturnType<typeof fakeBackend>) => backend.callsOf('update_app_settings').map((args) => args.patch);

describe('suggestion kinds switched off', () => {
  it.each([
    [[], 'good', false, ['good']],
    [['move'], 'good', false, ['move', 'good']],
    [['move', 'good'], 'good', true, ['move']],
    [['good', 'move'], 'good', false, ['move', 'good']],
    [['break'], 'move', true, ['break']],
  ])('%j with %s turned on=%s gives %j', (disabled, kind, on, expected) => {
    expect(toggledKinds(disabled, kind, on)).toEqual(expected);
  });
});

describe('settings screen', () => {
  it('draws nothing until the preferences arrive, and nothing when they fail', async () => {
    const backend = fakeBackend({ get_preferences: failWith('database error: locked') });
    const { container } = renderWith(backend, <SettingsScreen settings={appSettings()} />);
    await act(async () => undefined);
    expect(container.innerHTML).toBe('');
    expect(backend.callsOf('get_preferences')).toHaveLength(1);
  });

  it('sends the whole record with each edit, keeping members it does not show', async () => {
    const backend = await openSettings({ disabledKinds: ['move'], weekStartsOn: 0 });
    switchNamed('Good actions').click();
    await act(async () => undefined);
    switchNamed('Good actions').click();
    await act(async () => undefined);
    screen.getByRole('button', { name: 'Cycling' }).click();
    await act(async () => undefined);
    expect(sentPreferences(backend)).toEqual([
      preferences({ disabledKinds: ['move', 'good'], weekStartsOn: 0 }),
      preferences({ disabledKinds: ['move'], weekStartsOn: 0 }),
      preferences({ disabledKinds: ['move'], weekStartsOn: 0, activity: 'cycle' }),
    ]);
    expect(backend.callsOf('get_preferences')).toHaveLength(1);
  });

  it.each([
    ['Sessions per week', '5', { weeklyGoal: 5 }],
    ['Preferred activity', 'Stretching', { activity: 'stretch_session' }],
    ['Usual length', '45 min', { activityMinutes: 45 }],
  ])('the choice field %s sends %s', async (group, chip, change) => {
    const backend = await openSettings();
    const chips = screen.getByRole('group', { name: group });
    const button = [...chips.querySelectorAll('button')].find((candidate) => candidate.textContent === chip) as HTMLElement;
    button.click();
    await act(async () => undefined);
    expect(sentPreferences(backend)).toEqual([preferences(change)]);
    expect(button.getAttribute('aria-pressed')).toBe('true');
  });

  it.each([
    ['', null],
    ['25:00', null],
    ['06:45', 405],
  ])('a quiet-hours time of "%s" stores %s', async (text, minute) => {
    const backend = await openSettings();
    const from = screen.getByLabelText('From') as HTMLInputElement;
    expect(from.value).toBe('22:00');
    domEvent.change(from, { target: { value: text } });
    await act(async () => undefined);
    expect(sentPreferences(backend)).toEqual(minute === null ? [] : [preferences({ quietStartMinute: minute })]);
    domEvent.blur(from);
    expect(from.value).toBe(minute === null ? '22:00' : text);
  });

  it('keeps an edit on screen when storing it fails, and says why', async () => {
    const backend = await openSettings();
    backend.on('set_preferences', failWith('database error: disk full'));
    switchNamed('Short breaks').click();
    await act(async () => undefined);
    expect(switchNamed('Short breaks').checked).toBe(false);
    await waitFor(() => expect(screen.getByRole('alert').textContent).toBe('Your change could not be saved.database error: disk full'));
  });

  // Each class of native failure reads in the user's language; the native words follow in
  // small print, as they are, for whoever has to look into it.
  it.each([
    ['en', 'database error: disk I/O error', 'Your change could not be saved.'],
    ['hr', 'database error: disk I/O error', 'Promjena nije spremljena.'],
    ['en', 'invalid argument `preferences` for command `set_preferences`: weekly goal out of range', 'This value is not accepted.'],
    ['hr', 'invalid input: weekly goal out of range', 'Ta vrijednost nije prihvaćena.'],
    ['hr', 'not found', 'To više ne postoji.'],
    ['en', 'this data was created by a newer version of KESTRO. Please update the app.', 'This data was created by a newer version of KESTRO. Please update the app.'],
    ['hr', 'this data was created by a newer version of KESTRO. Please update the app.', 'Ove je podatke stvorila novija verzija aplikacije KESTRO. Ažuriraj aplikaciju.'],
    ['en', 'cannot reach the notification service', 'The system could not do this.'],
    ['hr', 'cannot create /home/u/.config/autostart: Permission denied', 'Sustav to nije uspio učiniti.'],
  ] as const)('%s: "%s" reads as "%s"', async (language, native, text) => {
    const backend = await openSettings({}, {}, language);
    backend.on('update_app_settings', failWith(native));
    (screen.getAllByRole('switch')[0] as HTMLElement).click();
    await act(async () => undefined);
    const alert = await waitFor(() => screen.getByRole('alert'));
    expect(alert.querySelector('p')?.textContent).toBe(text);
    expect(alert.querySelector('.form-error-detail')?.textContent).toBe(native);
  });

  describe('reminders', () => {
    it.each([
      [{}, {}, { test: false, blocked: false, running: false, times: 0 }],
      [{ reminderMorning: true }, {}, { test: true, blocked: false, running: true, times: 1 }],
      [{ reminderEvening: true }, { notificationsBlocked: true, autostart: true }, { test: true, blocked: true, running: false, times: 1 }],
      [{ reminderMorning: true, reminderEvening: true }, { autostart: true }, { test: true, blocked: false, running: false, times: 2 }],
    ])('with %j and settings %j the foot shows %j', async (prefs, settings, shown) => {
      await openSettings(prefs, settings);
      expect(screen.queryByRole('button', { name: 'Send a test reminder' }) !== null).toBe(shown.test);
      expect(screen.queryByRole('status') !== null).toBe(shown.blocked);
      expect(screen.queryByText(/^Reminders appear while/) !== null).toBe(shown.running);
      expect(screen.queryAllByLabelText('At')).toHaveLength(shown.times);
    });

    it('switching one on shows its time at once and sends it; the test button calls the native side', async () => {
      const backend = await openSettings();
      switchNamed("Today's one thing").click();
      await act(async () => undefined);
      const at = screen.getByLabelText('At') as HTMLInputElement;
      expect(at.value).toBe('09:00');
      domEvent.change(at, { target: { value: '08:15' } });
      await act(async () => undefined);
      expect(sentPreferences(backend).map((p) => [p.reminderMorning, p.reminderMorningMinute])).toEqual([
        [true, 540],
        [true, 495],
      ]);
      screen.getByRole('button', { name: 'Send a test reminder' }).click();
      await act(async () => undefined);
      expect(backend.callsOf('send_test_reminder')).toHaveLength(1);
    });
  });

  describe('application settings', () => {
    it.each([
      ['Show KESTRO. FLOAT', {}, { floatEnabled: true }],
      ['Show KESTRO. FLOAT', { floatEnabled: true }, { floatEnabled: false }],
      ['Keep FLOAT above other windows', { floatEnabled: true }, { floatOnTop: true }],
      ['Start when you log in', { autostart: true }, { autostart: false }],
      ['Show or hide FLOAT with Ctrl\\+Alt\\+N', {}, { shortcutEnabled: true }],
    ])('the switch %s with %j sends only %j', async (name, settings, patch) => {
      const backend = await openSettings({}, settings);
      switchNamed(name).click();
      await act(async () => undefined);
      expect(sentPatches(backend)).toEqual([patch]);
      expect(sentPreferences(backend)).toEqual([]);
    });

    it('shows the switch as the settings say, not as clicked, until the settings event', async () => {
      await openSettings();
      const float = switchNamed('Show KESTRO. FLOAT');
      float.click();
      await act(async () => undefined);
      expect(float.checked).toBe(false);
    });

    it('does not let "keep above" change while the float is off', async () => {
      const backend = await openSettings({}, { floatEnabled: false, floatOnTop: true });
      const onTop = switchNamed('Keep FLOAT above other windows');
      expect(onTop.disabled).toBe(true);
      onTop.click();
      await act(async () => undefined);
      expect(sentPatches(backend)).toEqual([]);
    });

    const bindByHand = "Bind the command kestro --toggle-float to a key in your system's keyboard settings instead.";
    it.each([
      [{ shortcutEnabled: true, shortcutAvailable: false, shortcutUnavailableReason: 'taken' }, `Another app is using this shortcut. ${bindByHand}`],
      [{ shortcutEnabled: true, shortcutAvailable: false, shortcutUnavailableReason: 'unsupported' }, `This desktop doesn't let apps grab keys. ${bindByHand}`],
      [{ shortcutEnabled: true, shortcutAvailable: true }, null],
      [{ shortcutEnabled: false, shortcutAvailable: false, shortcutUnavailableReason: 'taken' }, null],
    ] as const)('with %j the shortcut hint reads %j', async (settings, hint) => {
      await openSettings({}, settings);
      const described = switchNamed('Show or hide FLOAT with Ctrl\\+Alt\\+N').getAttribute('aria-describedby');
      expect(described ? document.getElementById(described)?.textContent : null).toBe(hint);
    });

    it.each([
      ['refused', "Notifications are turned off for KESTRO. in your system settings, so reminders can't appear."],
      ['noService', "No notification service is running on this desktop, so reminders can't appear."],
    ] as const)('blocked notifications (%s) say why', async (reason, text) => {
      await openSettings({ reminderMorning: true }, { notificationsBlocked: true, notificationsBlockedReason: reason });
      expect(screen.getByRole('status').textContent).toBe(text);
    });

    it('offers its own way to quit only while no tray icon can be shown', async () => {
      const backend = await openSettings({}, { trayAvailable: false });
      expect(screen.getByText(/^Your desktop shows no tray icons/)).toBeTruthy();
      screen.getByRole('button', { name: 'Quit KESTRO.' }).click();
      await act(async () => undefined);
      expect(backend.callsOf('quit_app')).toHaveLength(1);
      cleanup();
      await openSettings({}, { trayAvailable: true });
      expect(screen.queryByRole('button', { name: 'Quit KESTRO.' })).toBeNull();
    });

    it.each([
      ['Theme', 'Light', { theme: 'light' }],
      ['Theme', 'System', { theme: 'system' }],
      ['Language', 'Hrvatski', { language: 'hr' }],
      ['Language', 'English', { language: 'en' }],
    ])('the %s chip %s sends %j', async (group, chip, patch) => {
      const backend = await openSettings();
      const chips = screen.getByRole('group', { name: group });
      ([...chips.querySelectorAll('button')].find((b) => b.textContent === chip) as HTMLElement).click();
      await act(async () => undefined);
      expect(sentPatches(backend)).toEqual([patch]);
    });

    it('says why a setting did not change', async () => {
      const backend = await openSettings();
      backend.on('update_app_settings', failWith('the autostart file could not be written'));
      switchNamed('Start when you log in').click();
      await act(async () => undefined);
      await waitFor(() =>
        expect(screen.getByRole('alert').textContent).toBe('The system could not do this.the autostart file could not be written'),
      );
      expect(switchNamed('Start when you log in').checked).toBe(false);
    });
  });

  it('reads in Croatian, with the version', async () => {
    await openSettings({}, { version: '0.3.0' }, 'hr');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Postavke');
    expect(switchNamed('Pokreni pri prijavi')).toBeTruthy();
    expect(screen.getByText('Verzija 0.3.0')).toBeTruthy();
  });
});

describe('settings in the main window', () => {
  it('choosing Hrvatski turns the whole window Croatian after the settings event', async () => {
    const backend = Object.assign(fakeBackend(), { settings: appSettings({ language: 'en' }) });
    backend.on('get_app_settings', () => backend.settings);
    backend.on('get_today', () => todayView());
    backend.on('get_preferences', () => preferences());
    backend.on('update_app_settings', (args) => {
      backend.settings = { ...backend.settings, ...(args.patch as Partial<AppSettings>) };
      return null;
    });
    renderWith(backend, <MainApp />);
    await waitFor(() => expect(screen.queryByRole('navigation')).not.toBeNull());
    screen.getByRole('button', { name: 'Settings' }).click();
    await waitFor(() => expect(screen.queryByRole('group', { name: 'Language' })).not.toBeNull());
    screen.getByRole('button', { name: 'Hrvatski' }).click();
    await act(async () => undefined);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Settings');
    await act(async () => fireEvent('kestro://settings-changed'));
    await waitFor(() => expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Postavke'));
    expect(screen.getByRole('button', { name: 'Danas' })).toBeTruthy();
    expect(screen.getByRole('switch', { name: 'Pokreni pri prijavi' })).toBeTruthy();
  });
});

describe('privacy', () => {
  it.each([
    ['en', 'Your data', 'Daily backups', 'the last 7 days and 4 weeks'],
    ['hr', 'Tvoji podaci', 'Dnevne sigurnosne kopije', 'zadnjih 7 dana i 4 tjedna'],
  ] as const)('in %s says where the data and its backups are', async (language, data, backups, kept) => {
    await openSettings({}, { dataFolder: '/data/kestro', backupsFolder: '/data/kestro/backups' }, language);
    const terms = screen.getAllByRole('term').map((term) => term.textContent);
    expect(terms).toEqual([data, backups]);
    const folders = screen.getAllByRole('definition').map((definition) => definition.querySelector('code')?.textContent);
    expect(folders).toEqual(['/data/kestro', '/data/kestro/backups']);
    expect(screen.getByText(new RegExp(kept))).not.toBeNull();
  });

  it('names no folder when the backend sends none', async () => {
    await openSettings({}, { dataFolder: '', backupsFolder: '' });
    expect(screen.queryAllByRole('term')).toEqual([]);
  });
});
