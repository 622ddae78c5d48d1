// Start-up of the main window in the real program: its first frame is drawn from the start record
// that comes inside the page (no reply waited for), and changes made while the page is still
// loading reach it all the same. Run through ui/scripts/e2e.sh.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { callInstance, cleanup, freshUser, presetSetting, waitFor, webdriverSession } from '../../desktop/tests/e2e/harness.mjs';
import { Page } from './page.mjs';

const CLOCK = '2026-03-10 09:00:00'; // a Tuesday morning

after(cleanup);

test('the first frame shows the stored settings and day, and a change made during start-up follows', async () => {
  const user = freshUser();
  await presetSetting(user, 'onboarded', 'true');
  await presetSetting(user, 'language', 'hr');
  await presetSetting(user, 'theme', 'dark');
  // Made as soon as the program takes commands, most likely while its page is still loading.
  const changes = waitFor(
    async () => {
      await callInstance(user, 'update_app_settings', { patch: { theme: 'light' } });
      await callInstance(user, 'add_task', {
        task: { title: 'Zaliti cvijeće', dueDate: '2026-03-10', importance: 2, estimateMinutes: 30, repeat: null },
      });
      return true;
    },
    { what: 'the program to take commands', interval: 20, timeout: 120000 },
  );
  changes.catch(() => {}); // awaited below; a failure is reported there, not as unhandled
  const { session } = await webdriverSession(user, { faketime: CLOCK });
  const app = new Page(session);
  await changes;
  await app.element('.shell', 15000);
  const marks = await app.script(
    "return Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, m.startTime]))",
  );
  assert.ok('kestro-start-record' in marks, `the page drew from its start record (marks: ${Object.keys(marks)})`);
  assert.equal(await app.text('.greeting'), 'Dobro jutro.');
  await waitFor(async () => (await app.script('return document.documentElement.dataset.theme')) === 'light', {
    what: 'the theme changed during start-up',
  });
  await app.waitForText('.next-headline', 'Zaliti cvijeće');
});

// The start a returning user sees: the Today screen as the first frame. A figure, not a check.
test('figure: the Today screen drawn first', async () => {
  const user = freshUser();
  await presetSetting(user, 'onboarded', 'true');
  const { session } = await webdriverSession(user);
  const app = new Page(session);
  await app.element('.today-date', 15000);
  await session.wait(() => app.script("return performance.getEntriesByName('kestro-window-ready').length > 0"), 10000);
  const marks = await app.script(
    "return Object.fromEntries(performance.getEntriesByType('mark').map((m) => [m.name, Math.round(m.startTime)]))",
  );
  console.log(
    `figure: navigation start to window ready, Today screen ${marks['kestro-window-ready']} ms (goal < 80 ms) ` +
      `(script running at ${marks['kestro-script-start']} ms, content drawn at ${marks['kestro-content-drawn']} ms)`,
  );
});
