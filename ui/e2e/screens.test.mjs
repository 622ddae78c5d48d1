// The Today and Tasks screens in the real program: a first day from an empty store, answered
// card by card, then the easy day, Croatian and the light theme, with screenshots of each
// screen at both window sizes. Run through ui/scripts/e2e.sh.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { cleanup, freshUser, webdriverSession } from '../../desktop/tests/e2e/harness.mjs';
import { Page, keys } from './page.mjs';

const CLOCK = '2026-03-10 09:00:00'; // a Tuesday morning
const SIZES = { min: [760, 560], default: [1120, 780] };

let app;

const headline = () => app.text('.next-headline');
const winsProgress = () => app.text('.wins .card-count');

before(async () => {
  const { session } = await webdriverSession(freshUser(), { faketime: CLOCK });
  app = new Page(session);
  await app.element('.onboarding, .shell', 15000);
  assert.deepEqual(await app.command('update_app_settings', { patch: { onboarded: true, theme: 'dark', language: 'en' } }), {
    ok: null,
  });
});

after(cleanup);

describe('a first day', () => {
  it('starts with the greeting and the plan suggestion', async () => {
    await app.waitForText('.greeting', 'Good morning.');
    assert.equal(await headline(), 'What have you been putting off?');
    // Marks the page sets: its script starting, its start record taken, its first frame with
    // content, window_ready sent.
    await app.session.wait(
      () => app.session.executeScript("return performance.getEntriesByName('kestro-window-ready').length > 0"),
      10000,
    );
    const marks = await app.session.executeScript(
      "return Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime)]))",
    );
    console.log(
      `figure: navigation start to window ready, onboarding ${marks['kestro-window-ready']} ms (goal < 80 ms) ` +
        `(script running at ${marks['kestro-script-start']} ms, content drawn at ${marks['kestro-content-drawn']} ms, ` +
        `${'kestro-start-record' in marks ? 'from the start record' : 'after asking'})`,
    );
  });

  it('adds tasks from the Today screen, the first one through the card', async () => {
    await app.click('Add task');
    const active = await app.session.switchTo().activeElement();
    assert.equal(await active.getAttribute('class'), 'add-task-title');
    await active.sendKeys('Pay the electricity bill');
    await app.click('Today', '.add-task');
    await app.click('Important', '.add-task');
    await app.click('30 min', '.add-task');
    await app.click('Add task', '.add-task');
    await app.waitForText('.next-headline', 'Pay the electricity bill');
  });

  it('adds more tasks on the Tasks screen, with their meta lines', async () => {
    await app.click('Tasks', '.rail');
    for (const [title, due, estimate] of [
      ['Write the quarterly report', 'Today', '1 hour'],
      ['Call the dentist', 'Tomorrow', '10 min'],
      ['Renew the passport', 'Today', '2 hours'],
      ['Return the library books', 'Today', '15 min'],
    ]) {
      await app.typeInto('.add-task-title', title);
      await app.click(due, '.add-task');
      await app.click(estimate, '.add-task');
      await app.click('Add task', '.add-task');
      await app.waitForText('.task-title', title);
    }
    const metas = await app.texts('.task-meta');
    assert.ok(metas.includes('Important · Today · 30 min'), metas.join(' | '));
    assert.ok(metas.includes('Tomorrow · 10 min'), metas.join(' | '));
  });

  it('completes, reopens, deletes and restores a task', async () => {
    await app.click('Mark as done: Call the dentist');
    await app.waitForText('.task-section .eyebrow', 'RECENTLY DONE');
    await app.click('Reopen: Call the dentist');
    await app.click('Delete: Call the dentist');
    await app.waitForText('.toast span', 'Task deleted.');
    await app.click('Undo');
    await app.waitForText('.task-title', 'Call the dentist');
  });
});

describe('a title longer than the limit', () => {
  // Put on the X clipboard by another program, as a user copies it from elsewhere.
  const setClipboard = (text) => {
    const copied = spawnSync('xclip', ['-selection', 'clipboard'], { input: text, stdio: ['pipe', 'ignore', 'ignore'], timeout: 10000 });
    assert.equal(copied.status, 0);
  };

  it('is pasted whole, kept on a failed add and named with the limit in the user\'s language', async () => {
    const walk = await app.tabWalk('.add-task');
    assert.deepEqual([walk.reached, walk.ringless], [walk.controls, []]);
    const before = (await app.command('get_tasks')).ok.open.length;
    const long = `${'Sort out the attic, the garage and the garden shed before spring. '.repeat(30)}End.`;
    setClipboard(long);
    const field = await app.element('.add-task-title');
    await field.click();
    await app.session.actions().keyDown(keys.CONTROL).sendKeys('v').keyUp(keys.CONTROL).perform();
    await app.until(async () => (await field.getAttribute('value')) === long, 'the whole paste in the field');
    await app.waitForText('.add-task .form-error p', 'The title is too long: at most 500 characters.');
    await app.click('Add task', '.add-task');
    await app.waitForText('.add-task .form-error p', 'The title is too long: at most 500 characters.');
    assert.equal(await field.getAttribute('value'), long);
    assert.equal((await app.command('get_tasks')).ok.open.length, before);
    await app.screenshot('tasks-title-too-long-en');

    await app.command('update_app_settings', { patch: { language: 'hr' } });
    await app.waitForText('.add-task .form-error p', 'Naslov je predugačak: najviše 500 znakova.');
    await app.screenshot('tasks-title-too-long-hr');
    await app.command('update_app_settings', { patch: { language: 'en' } });
    await app.waitForLook('en', 'dark');

    // A blank title stays a no-op; Escape leaves nothing behind.
    await field.sendKeys(keys.ESCAPE);
    await field.sendKeys('   ', keys.ENTER);
    assert.equal((await app.command('get_tasks')).ok.open.length, before);
    assert.deepEqual(await app.texts('.add-task .form-error'), []);
    await app.screenshot('tasks-add-field-focused');
    await field.sendKeys(keys.ESCAPE);
  });
});

describe('answering the card', () => {
  it('Done settles the card and Undo brings the task back', async () => {
    await app.click('Today', '.rail');
    const first = await headline();
    const timing = await app.session.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const button = [...document.querySelectorAll('.next-actions button')].find((b) => b.textContent.trim() === 'Done');
      const start = performance.now();
      const observer = new MutationObserver(() => {
        if (document.querySelector('.next-card.is-settled')) {
          observer.disconnect();
          requestAnimationFrame(() => done(performance.now() - start));
        }
      });
      observer.observe(document.body, { subtree: true, childList: true });
      button.click();`);
    console.log(`figure: Done click to settled card drawn ${Math.round(timing)} ms`);
    await app.waitForText('.next-headline', 'Done.');
    await app.click('Undo');
    await app.waitForText('.next-headline', first);
  });

  it('Done then "What should I do now?" shows the next suggestion', async () => {
    const first = await headline();
    await app.click('Done');
    await app.waitForText('.next-headline', 'Done.');
    const timing = await app.session.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const button = [...document.querySelectorAll('.next-actions button')].find((b) => b.textContent.trim() === 'What should I do now?');
      const start = performance.now();
      const observer = new MutationObserver(() => {
        if (!document.querySelector('.next-card.is-settled')) {
          observer.disconnect();
          const updated = performance.now() - start;
          requestAnimationFrame(() => done([updated, performance.now() - start]));
        }
      });
      observer.observe(document.body, { subtree: true, childList: true });
      button.click();`);
    console.log(
      `figure: ask again to next card in the page ${Math.round(timing[0])} ms, drawn ${Math.round(timing[1])} ms`,
    );
    assert.notEqual(await headline(), first);
    assert.notEqual(await headline(), 'Done.');
  });

  it('Later and Not today move on to another suggestion', async () => {
    for (const answer of ['Later', 'Not today']) {
      const before = await headline();
      await app.click(answer);
      await app.until(async () => (await headline()) !== before, `${answer} kept "${before}"`);
    }
  });

  it('Something else offers alternatives and the minutes chips', async () => {
    await app.click('Something else');
    await app.waitForText('.next-alternatives .eyebrow', 'I HAVE');
    await app.click('30 min', '.next-alternatives');
    await app.until(
      async () => (await (await app.button('30 min', '.next-alternatives')).getAttribute('aria-pressed')) === 'true',
      'the 30-minute chip is not on',
    );
    const alternatives = await app.texts('.alternative-headline');
    if (alternatives.length > 0) {
      await app.clickCss('.alternative');
      await app.waitForText('.next-headline', alternatives[0]);
    }
    await app.click('Something else');
    await app.click('Any time', '.next-alternatives');
    await app.click('Something else');
  });
});

describe('wins', () => {
  it('completing and reopening a win changes the progress', async () => {
    const before = await winsProgress();
    await app.clickCss('.win.is-open .check');
    await app.until(async () => (await winsProgress()) !== before, 'the progress did not move');
    await app.clickCss('.win.is-done .check');
    await app.waitForText('.wins .card-count', before);
  });

  it('"Suggest another" replaces a win', async () => {
    const label = await app.text('.win:has(.win-replace) .win-label');
    await app.session.executeScript("document.querySelector('.win .win-replace').focus()");
    await app.clickCss('.win .win-replace');
    await app.until(async () => !(await app.texts('.win-label')).includes(label), `"${label}" was not replaced`);
  });
});

describe('the easy day', () => {
  it('is applied from the sheet and put back', async () => {
    await app.click('Make today easier');
    await app.waitForText('.dialog-title', 'A lighter today');
    await app.waitForText('.easy-section .eyebrow', 'STAYS TODAY');
    await app.screenshot('easy-sheet-dark-en-default');
    await app.resize(...SIZES.min);
    await app.screenshot('easy-sheet-dark-en-min');
    assert.equal(await app.dialogButtonsInSight(), true, "the sheet's buttons in sight at the smallest size");
    await app.resize(...SIZES.default);
    await app.click('Make it easier');
    await app.until(
      async () => (await app.texts('.easy-line span')).some((text) => text.startsWith('Today is an easy day.')),
      'the easy day was not applied',
    );
    await app.click('Put it back');
    await app.until(async () => (await app.texts('.easy-line span')).every((text) => !text.startsWith('Today is an easy day.')), 'the easy day was not put back');
  });
});

describe('languages, themes and window sizes', () => {
  for (const language of ['en', 'hr']) {
    for (const theme of ['dark', 'light']) {
      it(`${language}, ${theme}`, async () => {
        const reply = await app.command('update_app_settings', { patch: { language, theme } });
        assert.deepEqual(reply, { ok: null });
        await app.until(
          async () => (await app.session.executeScript('return [document.documentElement.lang, document.documentElement.dataset.theme]')).join() === `${language},${theme}`,
          `the page did not switch to ${language}, ${theme}`,
        );
        await app.waitForText('.greeting', language === 'hr' ? 'Dobro jutro.' : 'Good morning.');
        const tasksLabel = language === 'hr' ? 'Zadaci' : 'Tasks';
        const todayLabel = language === 'hr' ? 'Danas' : 'Today';
        for (const [size, [width, height]] of Object.entries(SIZES)) {
          await app.resize(width, height);
          await app.click(todayLabel, '.rail');
          await app.screenshot(`today-${theme}-${language}-${size}`);
          await app.click(tasksLabel, '.rail');
          await app.screenshot(`tasks-${theme}-${language}-${size}`);
        }
        await app.click(todayLabel, '.rail');
      });
    }
  }
});

describe('the valley behind the hero', () => {
  it('is the middle picture at the default size and the full one once the window is wide', async () => {
    // Asset names end in a hash of eight characters.
    const pictures = () =>
      app.script(
        "return [...document.querySelectorAll('.hero .valley-layer')].map((img) => img.currentSrc.split('/').pop().replace(/-[\\w-]{8}\\.webp$/, ''))",
      );
    await app.resize(...SIZES.default);
    await app.until(async () => (await pictures()).every((name) => name.endsWith('-m')), 'the middle pictures at the default size');
    await app.resize(1600, 900);
    await app.until(async () => (await pictures()).every((name) => /-(clear|mist)$/.test(name)), 'the full pictures in a wide window');
    await app.resize(...SIZES.default);
  });
});
