// The desktop program's life: first instance, second launch, --quit, --autostart, closing the
// main window, a store that cannot be opened.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, test } from "node:test";

import {
  FLOAT_TITLE,
  MAIN_TITLE,
  activeWindow,
  callInstance,
  cleanup,
  cli,
  closeWindow,
  exitOf,
  freshUser,
  kestroProcesses,
  launchOnce,
  presetSetting,
  sh,
  shownWindows,
  startKestro,
  waitFor,
  windowIds,
} from "../harness.mjs";

after(cleanup);

const mainShown = (program) =>
  waitFor(async () => (await shownWindows(program, MAIN_TITLE))[0], { what: "the main window" });

async function setting(user, key) {
  const db = path.join(user.dataDir, "kestro.db");
  return (await sh("sqlite3", [db, `SELECT value FROM local_setting WHERE key = '${key}'`])).trim();
}

test("--quit with no instance running exits 0 and creates no data folder", async () => {
  const user = freshUser();
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal(fs.existsSync(user.dataDir), false);
});

test("the main window is shown once its page is ready, and a second launch brings it forward", async () => {
  const user = freshUser();
  const program = startKestro(user);
  const main = await mainShown(program);
  // WebKit's watch on the system's memory, a thread that would wake the idle program every
  // five seconds, is off.
  const tasks = `/proc/${program.child.pid}/task`;
  const threads = fs.readdirSync(tasks).map((tid) => fs.readFileSync(`${tasks}/${tid}/comm`, "utf8").trim());
  assert.ok(threads.includes("kestro-bkground") && !threads.includes("PressureMonitor"), threads.join(", "));
  // The page that showed it answers through the channel of the running program.
  const today = await callInstance(user, "get_today", { available: null });
  assert.match(today.date, /^\d{4}-\d{2}-\d{2}$/);

  await sh("xdotool", ["windowminimize", "--sync", main]);
  assert.equal(await launchOnce(user), 0);
  await waitFor(async () => (await activeWindow()) === main, { what: "the main window in front" });
  assert.deepEqual(kestroProcesses().filter((pid) => pid === program.child.pid).length, 1);
  assert.equal((await windowIds(MAIN_TITLE, program.child.pid)).length, 1);

  // Closed, it is built again by the next launch (a reminder keeps the program running).
  const prefs = await callInstance(user, "get_preferences");
  await callInstance(user, "set_preferences", { preferences: { ...prefs, reminderMorning: true } });
  await closeWindow(main);
  await waitFor(async () => (await windowIds(MAIN_TITLE, program.child.pid)).length === 0, { what: "the main window to close" });
  assert.equal(await launchOnce(user), 0);
  await mainShown(program);

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.deepEqual(await exitOf(program), { code: 0, signal: null });
});

test("a second launch with --quit ends the first after saving the float placement", async () => {
  const user = freshUser();
  const program = startKestro(user);
  await mainShown(program);
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.deepEqual(await exitOf(program), { code: 0, signal: null });
  const placement = JSON.parse(await setting(user, "float.placement"));
  assert.equal(placement.mode, "micro");
  assert.deepEqual(kestroProcesses().filter((pid) => pid === program.child.pid), []);
});

test("SIGTERM (log-out, kill) and SIGINT end the program as --quit does", async (t) => {
  for (const signal of ["SIGTERM", "SIGINT"]) {
    await t.test(signal, async () => {
      const user = freshUser();
      const program = startKestro(user);
      await mainShown(program);
      program.child.kill(signal);
      assert.deepEqual(await exitOf(program), { code: 0, signal: null });
      assert.equal(JSON.parse(await setting(user, "float.placement")).mode, "micro");
      assert.equal(fs.existsSync(user.socket), false, "the socket removed");
    });
  }
});

test("a stale socket of a killed instance does not block the next start", async () => {
  const user = freshUser();
  const first = startKestro(user);
  await mainShown(first);
  first.child.kill("SIGKILL");
  await exitOf(first);
  assert.ok(fs.existsSync(user.socket));
  const second = startKestro(user);
  await mainShown(second);
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(second)).code, 0);
});

test("closing the main window ends the program only when no reminder is on", async (t) => {
  for (const reminder of [false, true]) {
    await t.test(`reminder ${reminder ? "on" : "off"}`, async () => {
      const user = freshUser();
      if (reminder) {
        const prefs = JSON.parse(await cli(user, ["call", "get_preferences"]));
        await cli(user, ["call", "set_preferences", JSON.stringify({ preferences: { ...prefs, reminderEvening: true } })]);
      }
      const program = startKestro(user);
      await closeWindow(await mainShown(program));
      if (!reminder) {
        assert.deepEqual(await exitOf(program), { code: 0, signal: null });
        return;
      }
      await waitFor(async () => (await windowIds(MAIN_TITLE, program.child.pid)).length === 0, { what: "the main window to close" });
      // Still there: it answers on its socket and ends on --quit.
      assert.equal((await callInstance(user, "get_app_settings")).floatVisible, false);
      assert.equal(await launchOnce(user, ["--quit"]), 0);
      assert.equal((await exitOf(program)).code, 0);
    });
  }
});

test("Ctrl+W closes the main window as its close button does, and Ctrl+Q quits", async () => {
  const user = freshUser();
  const prefs = JSON.parse(await cli(user, ["call", "get_preferences"]));
  await cli(user, ["call", "set_preferences", JSON.stringify({ preferences: { ...prefs, reminderEvening: true } })]);
  const program = startKestro(user);
  await waitFor(async () => (await activeWindow()) === (await mainShown(program)), { what: "the main window in front" });
  await sh("xdotool", ["key", "ctrl+w"]);
  await waitFor(async () => (await windowIds(MAIN_TITLE, program.child.pid)).length === 0, { what: "the main window to close" });
  assert.equal((await callInstance(user, "get_app_settings")).floatVisible, false, "the program runs on");

  assert.equal(await launchOnce(user, ["--show"]), 0);
  await waitFor(async () => (await activeWindow()) === (await mainShown(program)), { what: "the main window in front again" });
  await sh("xdotool", ["key", "ctrl+q"]);
  assert.deepEqual(await exitOf(program), { code: 0, signal: null });
});

test("--autostart with the float on shows only the float; without it both windows", async (t) => {
  for (const autostart of [true, false]) {
    await t.test(autostart ? "--autostart" : "plain start", async () => {
      const user = freshUser();
      await presetSetting(user, "float.enabled", "true");
      const program = startKestro(user, autostart ? ["--autostart"] : []);
      await waitFor(async () => (await shownWindows(program, FLOAT_TITLE))[0], { what: "the float" });
      if (autostart) {
        assert.deepEqual(await windowIds(MAIN_TITLE, program.child.pid), []);
      } else {
        await mainShown(program);
      }
      assert.equal(await launchOnce(user, ["--quit"]), 0);
      assert.equal((await exitOf(program)).code, 0);
    });
  }
});

test("--autostart with the float and reminders off still shows the main window", async () => {
  const user = freshUser();
  const program = startKestro(user, ["--autostart"]);
  await mainShown(program);
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});

test("a store that cannot be opened gives one dialog, the text on stderr and exit 1", async () => {
  const user = freshUser();
  // A folder where the database file belongs.
  fs.mkdirSync(path.join(user.dataDir, "kestro.db"), { recursive: true });
  const program = startKestro(user);
  const dialog = await waitFor(async () => (await windowIds(MAIN_TITLE, program.child.pid))[0], { what: "the error dialog" });
  assert.equal((await windowIds(MAIN_TITLE, program.child.pid)).length, 1);
  assert.match(program.stderr, /database error/);
  await sh("xdotool", ["windowactivate", "--sync", dialog]);
  await sh("xdotool", ["key", "Return"]);
  assert.deepEqual(await exitOf(program), { code: 1, signal: null });
});
