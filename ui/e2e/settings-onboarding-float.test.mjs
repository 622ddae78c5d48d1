// Onboarding from an empty store, every setting seen where it lands, and the float in both
// layouts, in the real program. Not yet in ui/scripts/e2e.sh: it has not run against the
// program yet. Run it inside the test desktop the way that script runs screens.test.mjs.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { By, until } from 'selenium-webdriver';
import { cli, startProgram } from './harness.mjs';

const CLOCK = '2026-03-10 09:00:00'; // a Tuesday morning

// A home of its own, so onboarding starts from an empty store and the autostart file is ours.
const home = mkdtempSync(join(tmpdir(), 'kestro-e2e-settings-'));
process.env.XDG_DATA_HOME = join(home, 'data');
process.env.XDG_CONFIG_HOME = join(home, 'config');
const autostartFile = join(home, 'config', 'autostart', 'app.kestro.desktop.desktop');

let program;
let app;

before(async () => {
  program = await startProgram({ clock: CLOCK });
  app = program.app;
});

after(async () => {
  await program?.stop();
});

/** The handle of the window whose page carries this label, waiting until it exists. */
async function windowHandle(label) {
  let found = null;
  await app.driver.wait(async () => {
    const current = await app.driver.getWindowHandle().catch(() => null);
    for (const handle of await app.driver.getAllWindowHandles()) {
      await app.driver.switchTo().window(handle);
      if ((await app.driver.getCurrentUrl()).includes(`window=${label}`)) found = handle;
    }
    if (current) await app.driver.switchTo().window(current);
    return found !== null;
  }, 15000, `no ${label} window`);
  return found;
}

async function inWindow(label, work) {
  const back = await app.driver.getWindowHandle();
  await app.driver.switchTo().window(await windowHandle(label));
  try {
    return await work();
  } finally {
    await app.driver.switchTo().window(back);
  }
}

const settings = () => cli('get_app_settings');
const preferences = () => cli('get_preferences');

async function waitForSetting(name, value) {
  await app.driver.wait(async () => settings()[name] === value, 10000, `${name} never became ${value}`);
}

/** Clicks a switch row by its label text. */
async function toggle(label) {
  const row = await app.driver.wait(
    until.elementLocated(By.xpath(`//label[contains(@class,'switch-row')][.//span[@class='switch-label' and normalize-space(.)='${label}']]`)),
    10000,
  );
  await row.click();
}

describe('onboarding from an empty store', () => {
  it('goes through the three steps to a planned day', async () => {
    await app.driver.wait(until.elementLocated(By.css('.onboarding')), 15000);
    await app.waitForText('.onboarding-title', 'One thing at a time.');
    await app.screenshot('onboarding-1-dark-en');
    await app.click('Continue');

    await app.waitForText('.onboarding-title', 'What have you been putting off?');
    const field = await app.driver.switchTo().activeElement();
    assert.equal(await field.getAttribute('aria-label'), 'Task');
    await field.sendKeys('Renew the passport\n');
    await app.waitForText('.onboarding-added-title', 'Renew the passport');
    await app.click('A call to make');
    await app.driver.switchTo().activeElement().sendKeys('\n');
    await app.driver.switchTo().activeElement().sendKeys('the dentist');
    await app.screenshot('onboarding-2-dark-en');
    await app.click('Continue');
    const titles = () => cli('get_tasks').open.map((task) => task.title).sort().join(' | ');
    await app.driver.wait(async () => titles() === 'Call the dentist | Renew the passport', 10000, 'the typed tasks were not added');

    await app.waitForText('.onboarding-title', 'You decide how much it speaks up.');
    await toggle('Remind me about my one thing');
    await toggle('Keep it on my desktop');
    await app.click('4');
    await app.screenshot('onboarding-3-dark-en');
    await app.click('Show me my one thing');

    await app.driver.wait(until.elementLocated(By.css('.shell')), 15000);
    const prefs = preferences();
    assert.equal(prefs.weeklyGoal, 4);
    assert.equal(prefs.reminderMorning, true);
    assert.equal(prefs.reminderEvening, true);
    assert.equal(prefs.reminderMorningMinute, 540);
    const now = settings();
    assert.equal(now.onboarded, true);
    assert.equal(now.floatEnabled, true);
    assert.equal(now.floatIntroDismissed, true);
    const headline = await app.text('.next-headline');
    assert.ok(['Call the dentist', 'Renew the passport'].some((title) => headline.includes(title)), headline);
  });
});

describe('settings where they land', () => {
  before(async () => {
    await app.click('Settings', '.rail');
    await app.waitForText('.page-title', 'Settings');
  });

  it('start at log-in writes and removes the autostart file', async () => {
    await toggle('Start when you log in');
    await waitForSetting('autostart', true);
    assert.ok(existsSync(autostartFile));
    assert.match(readFileSync(autostartFile, 'utf8'), /--autostart/);
    await toggle('Start when you log in');
    await waitForSetting('autostart', false);
    assert.ok(!existsSync(autostartFile));
  });

  it('the shortcut is grabbed and shows or hides the float', async () => {
    await toggle('Show or hide FLOAT with Ctrl+Alt+N');
    await waitForSetting('shortcutEnabled', true);
    assert.equal(settings().shortcutAvailable, true);
    const visible = settings().floatVisible;
    execFileSync('xdotool', ['key', 'ctrl+alt+n']);
    await app.driver.wait(async () => settings().floatVisible !== visible, 10000);
    execFileSync('xdotool', ['key', 'ctrl+alt+n']);
    await app.driver.wait(async () => settings().floatVisible === visible, 10000);
  });

  it('a suggestion kind switched off is stored at once', async () => {
    await toggle('Good actions');
    await app.driver.wait(async () => preferences().disabledKinds.includes('good'), 10000);
    await toggle('Good actions');
    await app.driver.wait(async () => !preferences().disabledKinds.includes('good'), 10000);
  });

  it('the test reminder reaches the notification server', async () => {
    await app.click('Send a test reminder');
    await app.driver.wait(() => execFileSync('dunstctl', ['history'], { encoding: 'utf8' }).includes('Reminders are working.'), 10000);
  });

  for (const [language, theme] of [['en', 'light'], ['hr', 'light'], ['hr', 'dark'], ['en', 'dark']]) {
    it(`reads ${language} in ${theme} in both windows`, async () => {
      // The language chips read the same in both languages; the theme chips follow it.
      await app.click(language === 'hr' ? 'Hrvatski' : 'English');
      await app.waitForText('.page-title', language === 'hr' ? 'Postavke' : 'Settings');
      await app.click(theme === 'light' ? (language === 'hr' ? 'Svijetla' : 'Light') : language === 'hr' ? 'Tamna' : 'Dark');
      const state = 'return [document.documentElement.lang, document.documentElement.dataset.theme].join()';
      await app.driver.wait(async () => (await app.driver.executeScript(state)) === `${language},${theme}`, 10000);
      await app.screenshot(`settings-${theme}-${language}`);
      await inWindow('float', async () => {
        await app.driver.wait(async () => (await app.driver.executeScript(state)) === `${language},${theme}`, 10000);
      });
    });
  }
});

describe('the float', () => {
  it('switches between micro and daily, fitting the window to each', async () => {
    await inWindow('float', async () => {
      const heightOf = async () => (await app.driver.manage().window().getRect()).height;
      await app.driver.wait(until.elementLocated(By.css('.float-micro')), 10000);
      const micro = await heightOf();
      await app.screenshot(`float-micro-${settings().theme}`);
      // The micro controls appear under the pointer.
      const frame = await app.driver.findElement(By.css('.float'));
      await app.driver.actions().move({ origin: frame }).perform();
      await sleep(200);
      await (await app.button('Daily view')).click();
      await app.driver.wait(until.elementLocated(By.css('.float-daily')), 10000);
      await app.driver.wait(async () => (await heightOf()) > micro, 10000, 'the daily layout did not grow the window');
      await app.screenshot(`float-daily-${settings().theme}`);
      assert.equal(settings().floatMode, 'daily');
    });
  });

  it('adds a task from the quick-add field and gives the keyboard back', async () => {
    const before = cli('get_tasks').open.length;
    await inWindow('float', async () => {
      const field = await app.driver.findElement(By.css('.float-add-field'));
      await field.click();
      await field.sendKeys('Water the plants\n');
      await app.driver.wait(async () => (await field.getAttribute('value')) === '', 10000);
      const focused = await app.driver.executeScript('return document.activeElement === arguments[0]', field);
      assert.equal(focused, false);
    });
    assert.equal(cli('get_tasks').open.length, before + 1);
  });

  it('is back in daily at the same place after a restart', async () => {
    const rect = await inWindow('float', () => app.driver.manage().window().getRect());
    await program.stop();
    program = await startProgram({ clock: CLOCK });
    app = program.app;
    await inWindow('float', async () => {
      await app.driver.wait(until.elementLocated(By.css('.float-daily')), 15000);
      const again = await app.driver.manage().window().getRect();
      assert.deepEqual([again.x, again.y], [rect.x, rect.y]);
    });
  });
});
