// The float under a desktop text scale (GNOME's Large Text, KDE's forced font DPI): WebKitGTK
// zooms the page by it, and the window grows with the page, so that each layout keeps its
// design and nothing is cut off. Run through ui/scripts/e2e.sh.
import assert from 'node:assert/strict';
import { after, before, it } from 'node:test';
import {
  FLOAT_TITLE,
  cleanup,
  cli,
  freshUser,
  kestroProcesses,
  runtimeDirOf,
  sh,
  waitFor,
  webdriverSession,
  windowIds,
} from '../../desktop/tests/e2e/harness.mjs';
import { Page } from './page.mjs';

const ZOOM = 1.25;
let user;
let page;

before(async () => {
  user = freshUser();
  // What Large Text does to GTK 3's font DPI: 96 becomes 120.
  user.env = { ...user.env, GDK_DPI_SCALE: String(ZOOM) };
  await cli(user, ['add', 'Write the quarterly report for the board', '--due', 'tomorrow']);
  const { session } = await webdriverSession(user);
  page = new Page(session);
});

after(cleanup);

async function geometry(id) {
  const out = await sh('xdotool', ['getwindowgeometry', '--shell', id]);
  const value = (name) => Number(out.match(new RegExp(`^${name}=(-?\\d+)`, 'm'))[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

it('sizes the float by the page zoom in both layouts, with all of its content in the window', async () => {
  assert.deepEqual(await page.command('update_app_settings', { patch: { floatEnabled: true } }), { ok: null });
  const pid = await waitFor(() => kestroProcesses().find((p) => runtimeDirOf(p) === user.runtime), { what: 'the program' });
  const id = await waitFor(async () => (await windowIds(FLOAT_TITLE, pid))[0], { what: 'the float window' });
  for (const [mode, width] of [
    ['micro', 280],
    ['daily', 364],
  ]) {
    await page.inWindow('float', () => page.command('float_set_mode', { mode }));
    let seen;
    await waitFor(async () => (seen = await geometry(id)).width === width * ZOOM, {
      what: `the ${mode} float ${width * ZOOM} pixels wide (seen ${JSON.stringify(seen)})`,
    });
    await page.inWindow('float', async () => {
      // The layout's own width in the page's pixels, and its whole height in the window. Under
      // the zoom the two heights are worked out apart and may differ in the last digits of a
      // float (472.80002 against 472.79999 in one run); less than a device pixel cuts nothing.
      await page.until(
        () =>
          page.script(
            `return innerWidth === ${width} &&
               document.querySelector('.float').getBoundingClientRect().bottom <=
                 visualViewport.height + 0.5 / devicePixelRatio;`,
          ),
        `the ${mode} layout ${width} wide and uncut`,
      );
      await page.screenshot(`float-${mode}-text-scale`);
    });
    // Read once the window has settled: when the page is ready, the float's first showing may
    // still be under way (one run read it at x 0 then).
    let shown;
    await waitFor(async () => {
      shown = await geometry(id);
      return shown.x + shown.width === 1920 - 24;
    }, { what: `the ${mode} float in its corner`, timeout: 5000 }).catch(() => {});
    assert.equal(shown.x + shown.width, 1920 - 24, `${mode}: the right edge 24 in from the screen's`);
  }
});
