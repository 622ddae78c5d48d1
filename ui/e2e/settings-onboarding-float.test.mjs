// Onboarding from an empty store to a planned and answered day, every setting seen where it
// lands (the float, the tray, the autostart file, the shortcut, the notification server), and
// the float: moved by its head, both layouts, back at its place after a restart, answering
// without taking the keyboard from the window in front. Run through ui/scripts/e2e.sh.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import {
  FLOAT_TITLE,
  activeWindow,
  callInstance,
  cleanup,
  cli,
  freshUser,
  kestroProcesses,
  launchOnce,
  notifications,
  runtimeDirOf,
  sh,
  trayMenu,
  waitFor,
  webdriverSession,
  windowIds,
} from '../../desktop/tests/e2e/harness.mjs';
import { Page, keys, words } from './page.mjs';

const CLOCK = '2026-03-10 09:00:00'; // a Tuesday morning
const SIZES = { min: [760, 560], default: [1120, 780] };
const LOOKS = [
  ['en', 'dark'],
  ['en', 'light'],
  ['hr', 'dark'],
  ['hr', 'light'],
];

let user;
let session;
let page;

async function start() {
  ({ session } = await webdriverSession(user, { faketime: CLOCK }));
  page = new Page(session);
}

before(async () => {
  user = freshUser();
  await start();
});

after(cleanup);

const settings = () => callInstance(user, 'get_app_settings');
const preferences = () => callInstance(user, 'get_preferences');
const openTitles = async () => JSON.parse(await cli(user, ['call', 'get_tasks'])).open.map((task) => task.title);

async function settingBecomes(name, value) {
  await waitFor(async () => (await settings())[name] === value, { what: `${name} to become ${value}`, timeout: 10000 });
}

/** The running program of this test's user. */
const programPid = () =>
  waitFor(() => kestroProcesses().find((pid) => runtimeDirOf(pid) === user.runtime), { what: 'the program' });

/** The float's X window, while it is mapped. */
async function floatWindow() {
  const pid = await programPid();
  return waitFor(async () => (await windowIds(FLOAT_TITLE, pid))[0], { what: 'the float window' });
}

async function floatMapped() {
  return (await windowIds(FLOAT_TITLE, await programPid())).length > 0;
}

/** Position and size of an X window on the screen. */
async function geometry(id) {
  const out = await sh('xdotool', ['getwindowgeometry', '--shell', id]);
  const value = (name) => Number(out.match(new RegExp(`^${name}=(-?\\d+)`, 'm'))[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

/**
 * Polls the window's geometry until `check` holds and returns it; a failure shows the last
 * geometry seen beside `context`, since a step of the window manager's is what goes wrong.
 */
async function geometryBecomes(id, check, what, context = {}) {
  let seen;
  try {
    await waitFor(async () => check((seen = await geometry(id))), { what });
  } catch (error) {
    throw new Error(`${error.message}: ${JSON.stringify({ ...context, seen })}`);
  }
  return seen;
}

/** Where on the screen the middle of the float's element matching css is. */
async function onScreen(css) {
  const window = await geometry(await floatWindow());
  const box = await page.inWindow('float', () =>
    page.script(
      `const box = document.querySelector(arguments[0]).getBoundingClientRect();
       return [box.left + box.width / 2, box.top + box.height / 2];`,
      css,
    ),
  );
  return [Math.round(window.x + box[0]), Math.round(window.y + box[1])];
}

/** A real click of the X pointer, as a user makes it (WebDriver's clicks never reach X). */
async function pointerClick([x, y]) {
  await sh('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
}

describe('onboarding', () => {
  it('reads right in both languages, both themes and both window sizes', async () => {
    for (const [language, theme] of LOOKS) {
      assert.deepEqual(await page.command('update_app_settings', { patch: { language, theme } }), { ok: null });
      await page.waitForLook(language, theme);
      for (const [size, [width, height]] of Object.entries(SIZES)) {
        await page.resize(width, height);
        for (const [step, title] of ['one', 'two', 'three'].entries()) {
          await page.waitForText('.onboarding-title', words(language, `onboarding.${title}.title`));
          await page.screenshot(`onboarding-${step + 1}-${theme}-${language}-${size}`);
          if (step < 2) await page.click(words(language, 'onboarding.continue'));
        }
        // A page loaded anew starts again at the first step.
        await session.navigate().refresh();
      }
    }
    assert.deepEqual(await openTitles(), []);
    assert.equal((await settings()).onboarded, false);
  });

  it('goes from a fresh store through the three steps to a planned day and an answer', async () => {
    await page.command('update_app_settings', { patch: { language: 'en', theme: 'dark' } });
    await page.waitForText('.onboarding-title', 'One thing at a time.');
    await page.click('Continue');

    await page.waitForText('.onboarding-title', 'What have you been putting off?');
    const field = await page.until(async () => {
      const active = await session.switchTo().activeElement();
      return (await active.getAttribute('aria-label')) === 'Task' && active;
    }, 'the task field to have the keyboard');
    await field.sendKeys('Renew the passport', keys.ENTER);
    await page.waitForText('.onboarding-added-title', 'Renew the passport');
    // The chip's start word alone adds nothing; typed on, it is the start of the title.
    await page.click('A call to make');
    await (await session.switchTo().activeElement()).sendKeys(keys.ENTER);
    await (await session.switchTo().activeElement()).sendKeys('the dentist');
    await page.click('Continue');
    await waitFor(async () => (await openTitles()).sort().join(' | ') === 'Call the dentist | Renew the passport', {
      what: 'the typed tasks',
    });

    await page.waitForText('.onboarding-title', 'You decide how much it speaks up.');
    await page.toggle('Remind me about my one thing');
    await page.toggle('Keep it on my desktop');
    await page.click('4');
    const walk = await page.tabWalk('.onboarding');
    assert.deepEqual([walk.reached, walk.ringless], [walk.controls, []]);
    await page.click('Show me my one thing');

    await page.element('.shell', 15000);
    const prefs = await preferences();
    assert.deepEqual(
      [prefs.weeklyGoal, prefs.reminderMorning, prefs.reminderEvening, prefs.reminderMorningMinute],
      [4, true, true, 540],
    );
    const now = await settings();
    assert.deepEqual([now.onboarded, now.floatEnabled, now.floatIntroDismissed, now.autostart], [true, true, true, false]);
    await floatWindow();

    // The day is planned around the tasks just added, and the card answers.
    const headline = await page.text('.next-headline');
    assert.ok(['Call the dentist', 'Renew the passport'].includes(headline), headline);
    await page.click('Done', '.next-actions');
    await page.waitForText('.next-headline', 'Done.');
    await waitFor(async () => !(await openTitles()).includes(headline), { what: `"${headline}" to be done` });
  });
});

describe('settings where they land', () => {
  before(async () => {
    await page.click('Settings', '.rail');
    await page.waitForText('.page-title', 'Settings');
  });

  it('the float is kept above other windows, hidden and shown', async () => {
    const above = async () => (await sh('xprop', ['-id', await floatWindow(), '_NET_WM_STATE'])).includes('_NET_WM_STATE_ABOVE');
    const initially = (await settings()).floatOnTop;
    for (const wanted of [!initially, initially]) {
      await page.toggle('Keep FLOAT above other windows');
      await settingBecomes('floatOnTop', wanted);
      await waitFor(async () => (await above()) === wanted, { what: `the float ${wanted ? 'above' : 'among'} other windows` });
    }

    await page.toggle('Show KESTRO. FLOAT');
    await waitFor(async () => !(await floatMapped()), { what: 'the float to hide' });
    // Without the float, keeping it on top cannot be changed.
    const onTop = await page.element('.switch-row.is-disabled input');
    assert.equal(await onTop.isEnabled(), false);
    await page.toggle('Show KESTRO. FLOAT');
    await floatWindow();
  });

  it('privacy names the folders the data and its daily backups are in', async () => {
    assert.deepEqual(await page.texts('.settings-path'), [user.dataDir, path.join(user.dataDir, 'backups')]);
  });

  it('every control is reached by Tab and shows where the keyboard is', async () => {
    const walk = await page.tabWalk('.settings');
    assert.deepEqual([walk.reached, walk.ringless], [walk.controls, []]);
    await page.screenshot('settings-keyboard');
  });

  it('start when you log in writes and removes the autostart file', async () => {
    const file = path.join(user.config, 'autostart', 'app.kestro.desktop.desktop');
    await page.toggle('Start when you log in');
    await settingBecomes('autostart', true);
    assert.match(fs.readFileSync(file, 'utf8'), /^Exec=.*--autostart/m);
    await page.toggle('Start when you log in');
    await settingBecomes('autostart', false);
    assert.equal(fs.existsSync(file), false);
  });

  it('the shortcut is grabbed and hides and shows the float', async () => {
    await page.toggle('Show or hide FLOAT with Ctrl+Alt+N');
    await settingBecomes('shortcutEnabled', true);
    assert.equal((await settings()).shortcutAvailable, true);
    await sh('xdotool', ['key', 'ctrl+alt+n']);
    await waitFor(async () => !(await floatMapped()), { what: 'the shortcut to hide the float' });
    await sh('xdotool', ['key', 'ctrl+alt+n']);
    await floatWindow();
  });

  it('reminders, movement, suggestions and quiet hours are stored as they are edited', async () => {
    await page.toggle('The evening before a deadline');
    await waitFor(async () => (await preferences()).reminderEvening === false, { what: 'the evening reminder off' });
    // A time input is typed into through the system's own widget, out of WebDriver's reach:
    // the value is set as that widget sets it. The fields: the morning's "At", then "From".
    const [morningAt, quietFrom] = await session.findElements({ css: '.time-input' });
    for (const [field, text, member, minute] of [
      [morningAt, '08:30', 'reminderMorningMinute', 510],
      [quietFrom, '21:15', 'quietStartMinute', 1275],
    ]) {
      await page.script(
        "arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('change', { bubbles: true }));",
        field,
        text,
      );
      await waitFor(async () => (await preferences())[member] === minute, { what: `${member} at ${text}` });
    }

    await page.click('6');
    await waitFor(async () => (await preferences()).weeklyGoal === 6, { what: 'the weekly goal' });
    // The float's movement bar follows the new goal.
    await page.inWindow('float', () => page.waitForText('.float-foot-count', '0 of 6'));

    await page.toggle('Good actions');
    await waitFor(async () => (await preferences()).disabledKinds.includes('good'), { what: 'good actions off' });
    await page.toggle('Good actions');
    await waitFor(async () => !(await preferences()).disabledKinds.includes('good'), { what: 'good actions on' });
  });

  it('the test reminder appears in the notification server', async () => {
    const before = (await notifications()).displayed;
    await page.click('Send a test reminder');
    await waitFor(async () => (await notifications()).displayed > before, { what: 'the test reminder on screen' });
    // dunst lists a notification in its history once it is closed.
    await sh('dunstctl', ['close-all']);
    await waitFor(async () => (await notifications()).shown[0] === 'Reminders are working.', { what: 'the test reminder' });
  });

  it('language and theme reach both windows and the tray, at both window sizes', async () => {
    const tray = async () => (await trayMenu()).map((item) => item.label).filter(Boolean);
    for (const [language, theme] of LOOKS) {
      // The language chips read the same in both languages; the theme chips follow the language.
      await page.click(words(language, `settings.language.${language}`));
      await page.waitForText('.page-title', words(language, 'settings.title'));
      await page.click(words(language, `settings.theme.${theme}`));
      await page.waitForLook(language, theme);
      await page.inWindow('float', () => page.waitForLook(language, theme));
      await waitFor(async () => (await tray()).includes(words(language, 'tray.open')), { what: `the tray menu in ${language}` });
      for (const [size, [width, height]] of Object.entries(SIZES)) {
        await page.resize(width, height);
        for (const where of ['start', 'end']) {
          await page.scrollTo(where);
          await page.screenshot(`settings-${theme}-${language}-${size}-${where}`);
        }
      }
    }
    assert.deepEqual(await tray(), ['Sakrij FLOAT', 'Otvori KESTRO.', 'Zatvori KESTRO.']);
    await page.click('English');
    await page.click('Dark');
    await page.waitForLook('en', 'dark');
  });
});

describe('the float', () => {
  let other;

  before(async () => {
    // Another program's window, in front: the one the user works in.
    other = spawn('xmessage', ['-title', 'Another program', '-geometry', '420x160+80+700', 'Working here'], {
      env: user.env,
      stdio: 'ignore',
    });
  });

  after(() => other?.kill());

  const otherWindow = () =>
    waitFor(async () => (await sh('xdotool', ['search', '--name', '^Another program$']).catch(() => '')).trim().split('\n')[0], {
      what: 'the other window',
    });

  async function bringOtherForward() {
    const id = await otherWindow();
    await sh('xdotool', ['windowactivate', '--sync', id]);
    await waitFor(async () => (await activeWindow()) === id, { what: 'the other window in front' });
    return id;
  }

  it('is moved by its head and switches between micro and daily, fitting the window to each', async () => {
    const id = await floatWindow();
    const start = await geometry(id);
    // Pressed on the head's empty middle and dragged: the window manager moves the window.
    const [x, y] = await onScreen('.float-head');
    await sh('xdotool', ['mousemove', '--sync', String(x - 20), String(y), 'mousedown', '1']);
    let moved = 0;
    await waitFor(
      async () => {
        moved += 10;
        await sh('xdotool', ['mousemove', '--sync', String(x - 20 - moved), String(y + moved)]);
        return moved >= 120 && (await geometry(id)).x < start.x;
      },
      { what: 'the float to follow the pointer' },
    );
    await sh('xdotool', ['mouseup', '1']);
    const placed = await geometry(id);
    assert.ok(placed.x < start.x && placed.y > start.y, JSON.stringify({ start, placed }));

    await page.inWindow('float', async () => {
      await page.element('.float-micro');
      await page.click('Daily view');
      await page.element('.float-daily');
    });
    // The daily width asked for, not a step of the window manager's answer on the way there.
    const daily = await geometryBecomes(
      id,
      (g) => g.height > placed.height && g.width === 364,
      'the daily layout to grow the window to its width',
      { placed },
    );
    assert.equal((await settings()).floatMode, 'daily');
    await page.inWindow('float', async () => {
      await page.click('Small view');
      await page.element('.float-micro');
    });
    await geometryBecomes(
      id,
      (g) => g.height === placed.height && g.width === placed.width,
      'the micro layout to shrink the window back',
      { placed, daily },
    );
  });

  it('reads right in both layouts, both languages and both themes, as glass where the web views draw with GL', async () => {
    // Without a GPU the web views draw on the CPU, which cannot repaint a translucent window
    // cleanly: the float is opaque there.
    const gpu = fs.existsSync('/dev/dri') && fs.readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));
    assert.equal((await settings()).floatGlass, gpu);
    assert.equal(await page.inWindow('float', () => page.script('return document.documentElement.dataset.glass')), String(gpu));
    // Each switch lands on the layout's own width: no step of the window manager's on the way
    // is taken for a width the user chose.
    const widths = { micro: 280, daily: 364 };
    const id = await floatWindow();
    for (const [language, theme] of LOOKS) {
      await page.command('update_app_settings', { patch: { language, theme } });
      await page.inWindow('float', async () => {
        await page.waitForLook(language, theme);
        for (const mode of ['micro', 'daily']) {
          await page.command('float_set_mode', { mode });
          await page.element(`.float-${mode}`);
          await geometryBecomes(id, (g) => g.width === widths[mode], `the ${mode} layout at its own width`);
          await page.screenshot(`float-${mode}-${theme}-${language}`);
        }
      });
    }
    await page.command('update_app_settings', { patch: { language: 'en', theme: 'dark' } });
  });

  it('answers its buttons without taking the keyboard from the window in front', async () => {
    const front = await bringOtherForward();
    const pinned = (await settings()).floatOnTop;
    await pointerClick(await onScreen('.float-pin'));
    await settingBecomes('floatOnTop', !pinned);
    assert.equal(await activeWindow(), front);
    await pointerClick(await onScreen('.float-pin'));
    await settingBecomes('floatOnTop', pinned);
    assert.equal(await activeWindow(), front);

    // The check answers the card where it stands, in the small layout.
    await page.inWindow('float', async () => {
      await page.command('float_set_mode', { mode: 'micro' });
      await page.element('.float-micro .float-action .check');
    });
    await pointerClick(await onScreen('.float-action .check'));
    await page.inWindow('float', () => page.element('.float-action.is-settled'));
    assert.equal(await activeWindow(), front);
  });

  it('takes the keyboard for typing and gives it back', async () => {
    const front = await bringOtherForward();
    const float = await floatWindow();
    await page.inWindow('float', async () => {
      await page.command('float_set_mode', { mode: 'daily' });
      await page.element('.float-add-field');
    });

    // Enter adds the task and hands the keyboard back to the window the user came from.
    await pointerClick(await onScreen('.float-add-field'));
    await waitFor(async () => (await activeWindow()) === float, { what: 'the float to take the keyboard' });
    await sh('xdotool', ['type', '--delay', '20', 'Water the plants']);
    await sh('xdotool', ['key', 'Return']);
    await waitFor(async () => (await openTitles()).includes('Water the plants'), { what: 'the typed task' });
    await waitFor(async () => (await activeWindow()) === front, { what: 'the keyboard back in front' });

    // Clicking into another window while typing leaves the keyboard there.
    await pointerClick(await onScreen('.float-add-field'));
    await waitFor(async () => (await activeWindow()) === float, { what: 'the float to take the keyboard again' });
    const [x, y] = [(await geometry(front)).x + 200, (await geometry(front)).y + 40];
    await pointerClick([x, y]);
    await waitFor(async () => (await activeWindow()) === front, { what: 'the clicked window to keep the keyboard' });
    const focused = await page.inWindow('float', () => page.script('return document.activeElement?.className ?? ""'));
    assert.notEqual(focused, 'float-add-field');
  });

  it('is back in daily at the same place after a restart', async () => {
    // The answered card gives way to the next action, which is what a restart shows too, so
    // that both windows fit the same content.
    const settled = '.float-action.is-settled, .next-card.is-settled';
    await page.inWindow('float', async () => {
      if ((await page.session.findElements({ css: settled })).length === 0) return;
      await page.click('What should I do now?');
      await waitFor(async () => (await page.session.findElements({ css: settled })).length === 0, { what: 'the next action' });
    });
    let placed = await geometry(await floatWindow());
    await waitFor(
      async () => {
        const now = await geometry(await floatWindow());
        const same = now.height === placed.height && now.y === placed.y;
        placed = now;
        return same;
      },
      { what: 'the float to fit its content', interval: 300 },
    );
    assert.equal(await launchOnce(user, ['--quit']), 0);
    await waitFor(async () => kestroProcesses().every((pid) => runtimeDirOf(pid) !== user.runtime), { what: 'the program to end' });
    await cleanup();
    await start();
    await page.inWindow('float', () => page.element('.float-daily', 15000));
    // The window maps at its micro size and grows into daily; its place is judged once it has,
    // by the edges nearest the screen's edges, which a float keeps whatever its content.
    const [screenWidth, screenHeight] = (await sh('xdotool', ['getdisplaygeometry'])).trim().split(/\s+/).map(Number);
    const anchor = (g) => [
      g.x + g.width / 2 >= screenWidth / 2 ? g.x + g.width : g.x,
      g.y + g.height / 2 >= screenHeight / 2 ? g.y + g.height : g.y,
      g.width,
    ];
    let again;
    await waitFor(
      async () => {
        again = await geometry(await floatWindow());
        return JSON.stringify(anchor(again)) === JSON.stringify(anchor(placed));
      },
      { what: 'the float back at its place', timeout: 5000 },
    ).catch(() => {});
    assert.deepEqual(anchor(again), anchor(placed));
  });
});
