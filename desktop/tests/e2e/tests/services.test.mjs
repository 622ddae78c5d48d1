// The program with the desktop's services: the tray menu over dbusmenu, the global shortcut,
// reminders in the notification server.
import assert from "node:assert/strict";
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
  launchOnce,
  presetSetting,
  notifications,
  sh,
  shownWindows,
  startKestro,
  trayMenu,
  clickTray,
  waitFor,
  windowIds,
} from "../harness.mjs";

after(cleanup);

const labels = async () => (await trayMenu()).map((item) => item.label);
const floatShown = async (program) => (await shownWindows(program, FLOAT_TITLE)).length > 0;

test("the tray menu is read over dbusmenu, follows the language and its items act", async () => {
  const user = freshUser();
  const program = startKestro(user);
  await waitFor(async () => (await shownWindows(program, MAIN_TITLE))[0], { what: "the main window" });

  await waitFor(async () => JSON.stringify(await labels()) === JSON.stringify(["Show FLOAT", "Open KESTRO.", null, "Quit KESTRO."]), {
    what: "the English menu",
  });
  await callInstance(user, "update_app_settings", { patch: { language: "hr" } });
  await waitFor(async () => JSON.stringify(await labels()) === JSON.stringify(["Prikaži FLOAT", "Otvori KESTRO.", null, "Zatvori KESTRO."]), {
    what: "the Croatian menu",
  });

  await clickTray("Prikaži FLOAT");
  await waitFor(() => floatShown(program), { what: "the float" });
  await waitFor(async () => (await labels())[0] === "Sakrij FLOAT", { what: "the hide item" });
  await clickTray("Sakrij FLOAT");
  await waitFor(async () => !(await floatShown(program)), { what: "the float to hide" });
  assert.equal((await callInstance(user, "get_app_settings")).floatEnabled, true);

  await clickTray("Zatvori KESTRO.");
  assert.deepEqual(await exitOf(program), { code: 0, signal: null });
});

test("Ctrl+Alt+N toggles the float without taking the keyboard; a second grab makes it unavailable", async () => {
  const user = freshUser();
  await presetSetting(user, "shortcut.enabled", "true");
  const program = startKestro(user);
  const main = await waitFor(async () => (await shownWindows(program, MAIN_TITLE))[0], { what: "the main window" });
  await waitFor(async () => (await activeWindow()) === main, { what: "the main window in front" });
  assert.equal((await callInstance(user, "get_app_settings")).shortcutAvailable, true);

  await sh("xdotool", ["key", "ctrl+alt+n"]);
  await waitFor(() => floatShown(program), { what: "the float" });
  assert.equal(await activeWindow(), main);
  await sh("xdotool", ["key", "ctrl+alt+n"]);
  await waitFor(async () => !(await floatShown(program)), { what: "the float to hide" });

  // Another user's program on the same screen holds the keys already.
  const other = freshUser();
  await presetSetting(other, "shortcut.enabled", "true");
  const second = startKestro(other);
  await waitFor(async () => (await shownWindows(second, MAIN_TITLE))[0], { what: "the second program's window" });
  assert.equal((await callInstance(other, "get_app_settings")).shortcutAvailable, false);
  await callInstance(other, "update_app_settings", { patch: { shortcutEnabled: false } });
  assert.equal((await callInstance(other, "get_app_settings")).shortcutAvailable, true);

  for (const u of [user, other]) assert.equal(await launchOnce(u, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
  assert.equal((await exitOf(second)).code, 0);
});

test("a test reminder appears in the notification server and its default action opens the main window", async () => {
  const user = freshUser();
  const prefs = JSON.parse(await cli(user, ["call", "get_preferences"]));
  await cli(user, ["call", "set_preferences", JSON.stringify({ preferences: { ...prefs, reminderMorning: true } })]);
  const program = startKestro(user);
  await closeWindow(await waitFor(async () => (await shownWindows(program, MAIN_TITLE))[0], { what: "the main window" }));
  await waitFor(async () => (await windowIds(MAIN_TITLE, program.child.pid)).length === 0, { what: "the main window to close" });

  const before = (await notifications()).displayed;
  await callInstance(user, "send_test_reminder");
  await waitFor(async () => (await notifications()).displayed > before, { what: "the reminder on screen" });
  await sh("dunstctl", ["action", "0"]);
  await waitFor(async () => (await shownWindows(program, MAIN_TITLE))[0], { what: "the main window from the reminder" });

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});
