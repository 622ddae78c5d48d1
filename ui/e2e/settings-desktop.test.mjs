// Settings on a desktop that lacks what the test desktop has: no tray host, no way to grab
// keys (a Wayland session without a shortcut portal) and no notification service. Each says
// so in its own words, the quit control is reached by the keyboard and ends the program, with
// screenshots in both languages and themes at both window sizes. Run through ui/scripts/e2e.sh.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import {
  cleanup,
  cli,
  freshUser,
  kestroProcesses,
  presetSetting,
  privateBus,
  runtimeDirOf,
  waitFor,
  webdriverSession,
} from '../../desktop/tests/e2e/harness.mjs';
import { Page, words } from './page.mjs';

const SIZES = { min: [760, 560], default: [1120, 780] };
const LOOKS = [
  ['en', 'dark'],
  ['en', 'light'],
  ['hr', 'dark'],
  ['hr', 'light'],
];

let user;
let page;

before(async () => {
  user = freshUser();
  await presetSetting(user, 'onboarded', 'true');
  await presetSetting(user, 'shortcut.enabled', 'true');
  const prefs = JSON.parse(await cli(user, ['call', 'get_preferences']));
  await cli(user, ['call', 'set_preferences', JSON.stringify({ preferences: { ...prefs, reminderMorning: true } })]);
  await privateBus(user); // nothing on it: no tray watcher, no portal, no notification service
  user.env.XDG_SESSION_TYPE = 'wayland';
  const { session } = await webdriverSession(user);
  page = new Page(session);
  await page.element('.shell', 15000);
});

after(cleanup);

describe('Settings without a tray host, a key grab or a notification service', () => {
  it('names each lack in its own words, in both languages and themes', async () => {
    await page.click(words('en', 'nav.settings'));
    for (const [language, theme] of LOOKS) {
      assert.deepEqual(await page.command('update_app_settings', { patch: { language, theme } }), { ok: null });
      await page.waitForLook(language, theme);
      await page.waitForText('.page-title', words(language, 'settings.title'));
      const texts = await page.texts('.settings-hint, .switch-hint, .settings-notice');
      assert.ok(texts.includes(words(language, 'settings.quit.hint')), texts.join('\n'));
      assert.ok(
        texts.includes(`${words(language, 'settings.float.shortcut.unsupported')} ${words(language, 'settings.float.shortcut.command')}`),
        texts.join('\n'),
      );
      assert.ok(texts.includes(words(language, 'settings.reminders.blocked.noService')), texts.join('\n'));
      for (const [size, [width, height]] of Object.entries(SIZES)) {
        await page.resize(width, height);
        await page.scrollTo('start');
        await page.screenshot(`settings-desktop-${theme}-${language}-${size}`);
        await page.script("document.querySelector('.settings-notice').scrollIntoView({ block: 'center' })");
        await page.screenshot(`settings-desktop-${theme}-${language}-${size}-notice`);
      }
    }
  });

  it('reaches Quit by the keyboard, with a focus ring, and quitting ends the program', async () => {
    await page.command('update_app_settings', { patch: { language: 'en', theme: 'dark' } });
    await page.waitForLook('en', 'dark');
    const walk = await page.tabWalk('.settings-quit');
    assert.deepEqual(walk, { controls: 1, reached: 1, ringless: [] });
    const ours = () => kestroProcesses().filter((pid) => runtimeDirOf(pid) === user.runtime);
    assert.equal(ours().length, 1);
    const quit = await page.button(words('en', 'settings.quit'), '.settings-quit');
    // The program, and with it the WebDriver session, may end before the click is answered.
    await quit.click().catch(() => undefined);
    await waitFor(() => ours().length === 0, { what: 'the program to end' });
  });
});
