// Repeating tasks in the real program: chosen in the add form, marked on the card, continued
// when done from the card, changed in the edit dialog in Croatian, with screenshots of the
// forms in both languages and themes at both window sizes. Run through ui/scripts/e2e.sh.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { cleanup, freshUser, webdriverSession } from '../../desktop/tests/e2e/harness.mjs';
import { Page } from './page.mjs';

const CLOCK = '2026-03-10 09:00:00'; // a Tuesday morning
const SIZES = { min: [760, 560], default: [1120, 780] };

let app;

async function settings(patch) {
  assert.deepEqual(await app.command('update_app_settings', { patch }), { ok: null });
  await app.until(
    async () =>
      (await app.session.executeScript('return [document.documentElement.lang, document.documentElement.dataset.theme]')).join() ===
      `${patch.language},${patch.theme}`,
    `the page did not switch to ${patch.language}, ${patch.theme}`,
  );
}

before(async () => {
  const { session } = await webdriverSession(freshUser(), { faketime: CLOCK });
  app = new Page(session);
  await app.element('.onboarding, .shell', 15000);
  await settings({ onboarded: true, theme: 'dark', language: 'en' });
});

after(cleanup);

describe('a weekly task', () => {
  it('is chosen in the add form and shown in its meta line', async () => {
    await app.click('Tasks', '.rail');
    await app.typeInto('.add-task-title', 'Water the plants');
    await app.click('Today', '.add-task');
    await app.click('Every week', '.add-task');
    await app.screenshot('repeat-add-dark-en-default');
    await app.click('Add task', '.add-task');
    await app.waitForText('.task-meta', 'Today · Every week');
  });

  it('is marked on the card, and done there it comes back in a week', async () => {
    await app.click('Today', '.rail');
    await app.waitForText('.next-headline', 'Water the plants');
    const mark = await app.element('.next-headline .repeat-mark');
    assert.equal(await mark.getAttribute('aria-label'), 'Repeats');
    await app.screenshot('repeat-card-dark-en-default');
    await app.click('Done');
    await app.waitForText('.next-headline', 'Done.');
    await app.click('Tasks', '.rail');
    await app.waitForText('.task-meta', 'Due 17 Mar · Every week');
    assert.equal((await app.texts('.task-section:first-of-type .task-title')).length, 1);
  });
});

describe('the edit dialog', () => {
  it('hr, light: every few days', async () => {
    await settings({ language: 'hr', theme: 'light' });
    await app.click('Uredi: Water the plants');
    await app.click('Svakih … dana', '.dialog');
    await app.typeInto('.dialog .chip-days-input', '3');
    await app.click('Spremi', '.dialog');
    await app.until(
      async () => (await app.texts('.task-meta')).some((text) => text.endsWith(' · Svaka 3 dana')),
      'a meta line ending " · Svaka 3 dana"',
    );
  });

  for (const language of ['hr', 'en']) {
    for (const theme of ['light', 'dark']) {
      it(`${language}, ${theme}: screenshots at both sizes`, async () => {
        await settings({ language, theme });
        const edit = language === 'hr' ? 'Uredi' : 'Edit';
        for (const [size, [width, height]] of Object.entries(SIZES)) {
          await app.resize(width, height);
          await app.click(`${edit}: Water the plants`);
          await app.element('.dialog .chip-days-input');
          await app.screenshot(`repeat-edit-${theme}-${language}-${size}`);
          // However small the window, Save and Cancel are in sight without scrolling the dialog.
          assert.equal(await app.dialogButtonsInSight(), true, `the dialog's buttons in sight at the ${size} size`);
          await app.click(language === 'hr' ? 'Odustani' : 'Cancel', '.dialog');
          await app.until(async () => (await app.session.findElements({ css: '.dialog' })).length === 0, 'the dialog to close');
        }
      });
    }
  }
});
