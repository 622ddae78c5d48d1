// The program in desktops other than the test desktop's own: each test gives its program a
// session bus of its own with only the services it names (a desktop portal, a tray watcher, a
// notification server), as Wayland sessions, GNOME without a tray and broken notification
// setups present them.
import assert from "node:assert/strict";
import { after, test } from "node:test";

import {
  FLOAT_TITLE,
  MAIN_TITLE,
  callInstance,
  cleanup,
  cli,
  closeWindow,
  exitOf,
  freshUser,
  launchOnce,
  presetSetting,
  privateBus,
  shownWindows,
  startKestro,
  trayMenu,
  waitFor,
  windowIds,
  windowLightness,
} from "../harness.mjs";

after(cleanup);

const PORTAL = "org.freedesktop.portal.Desktop";
const PORTAL_PATH = "/org/freedesktop/portal/desktop";
const NOTIFIER = "org.freedesktop.Notifications";
const WATCHER = "org.kde.StatusNotifierWatcher";

const portal = (bus, method, ...args) => bus.call(PORTAL, PORTAL_PATH, `org.kestro.TestPortal.${method}`, ...args);
const notified = async (bus) => JSON.parse(await bus.call(NOTIFIER, "/org/freedesktop/Notifications", "org.kestro.TestNotifier.Shown"));
const floatShown = async (program) => (await shownWindows(program, FLOAT_TITLE)).length > 0;
const mainWindow = (program) => waitFor(async () => (await shownWindows(program, MAIN_TITLE))[0], { what: "the main window" });

async function switchReminderOn(user) {
  const prefs = JSON.parse(await cli(user, ["call", "get_preferences"]));
  await cli(user, ["call", "set_preferences", JSON.stringify({ preferences: { ...prefs, reminderMorning: true } })]);
}

test("in a Wayland session the shortcut is bound through the portal, and the portal's colour scheme redraws both windows", async () => {
  const user = freshUser();
  await presetSetting(user, "shortcut.enabled", "true");
  await presetSetting(user, "float.enabled", "true");
  const bus = await privateBus(user);
  await bus.start("fake_portal.py", ["--color-scheme", "1", "--without-readone"], PORTAL);
  await bus.start("fake_watcher.py", [], WATCHER);
  user.env.XDG_SESSION_TYPE = "wayland";
  const program = startKestro(user);
  const main = await mainWindow(program);
  const float = await waitFor(async () => (await shownWindows(program, FLOAT_TITLE))[0], { what: "the float" });

  const bound = await waitFor(async () => JSON.parse(await portal(bus, "Bound")).find((s) => s.id === "toggle-float"), {
    what: "the shortcut bound at the portal",
  });
  assert.equal(bound.preferred_trigger, "CTRL+ALT+n");
  assert.equal(bound.description, "Show or hide KESTRO. FLOAT");
  const settings = await callInstance(user, "get_app_settings");
  assert.equal(settings.shortcutAvailable, true);
  assert.equal(settings.shortcutUnavailableReason, null);

  await portal(bus, "Activate", "string:toggle-float");
  await waitFor(async () => !(await floatShown(program)), { what: "the float to hide" });
  await portal(bus, "Activate", "string:toggle-float");
  await waitFor(() => floatShown(program), { what: "the float again" });

  // The portal (an older one, answering only Read) says dark where GTK's own reading says
  // light: the portal wins; each change it announces redraws both windows.
  const lightness = async () => ({ main: await windowLightness(main), float: await windowLightness(float) });
  const dark = await waitFor(async () => {
    const seen = await lightness();
    return seen.main < 0.3 ? seen : null;
  }, { what: "a dark main window" });
  await portal(bus, "SetColorScheme", "uint32:2");
  const light = await waitFor(async () => {
    const seen = await lightness();
    return seen.main > 0.6 && seen.float > dark.float + 0.2 ? seen : null;
  }, { what: "both windows light" });
  await portal(bus, "SetColorScheme", "uint32:1");
  await waitFor(async () => {
    const seen = await lightness();
    return seen.main < 0.3 && seen.float < light.float - 0.2;
  }, { what: "both windows dark again" });

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});

test("without a tray host: one notice on the last close, the shortcut hint names the command, a host that comes later shows the icon", async () => {
  const user = freshUser();
  await switchReminderOn(user);
  await presetSetting(user, "shortcut.enabled", "true");
  const bus = await privateBus(user);
  await bus.start("fake_notifier.py", [], NOTIFIER);
  // A Wayland session whose desktop has no shortcut portal: no way to grab keys.
  user.env.XDG_SESSION_TYPE = "wayland";
  const program = startKestro(user);
  const main = await mainWindow(program);
  const settings = await waitFor(
    async () => {
      const read = await callInstance(user, "get_app_settings");
      return read.trayAvailable === false && read.shortcutAvailable === false ? read : null;
    },
    { what: "no tray host and no shortcut" },
  );
  assert.equal(settings.shortcutUnavailableReason, "unsupported");

  await closeWindow(main);
  const [notice] = await waitFor(async () => {
    const shown = await notified(bus);
    return shown.length ? shown : null;
  }, { what: "the notice" });
  assert.equal(notice.summary, "KESTRO. keeps running");
  assert.match(notice.body, /kestro --show/);
  assert.match(notice.body, /kestro --quit/);
  assert.equal(notice.hints["desktop-entry"], "app.kestro.desktop");

  // A launch from the menu brings the window back; closing it again says nothing new.
  assert.equal(await launchOnce(user, []), 0);
  await closeWindow(await mainWindow(program));
  await waitFor(async () => (await windowIds(MAIN_TITLE, program.child.pid)).length === 0, { what: "the main window to close" });

  // A watcher comes, and a host registers with it after that.
  await bus.start("fake_watcher.py", ["--no-host"], WATCHER);
  await bus.call(WATCHER, "/StatusNotifierWatcher", `${WATCHER}.RegisterStatusNotifierHost`, "string:org.kestro.TestHost");
  await waitFor(async () => (await callInstance(user, "get_app_settings")).trayAvailable, { what: "the tray host" });
  await waitFor(async () => (await trayMenu(bus.env)).some((item) => item.label === "Quit KESTRO."), { what: "the tray icon's menu" });

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
  assert.equal((await notified(bus)).length, 1, "one notice in the whole run");
});

test("a portal with ReadOne decides the first look of a window", async () => {
  const user = freshUser();
  const bus = await privateBus(user);
  await bus.start("fake_portal.py", ["--color-scheme", "1"], PORTAL);
  const program = startKestro(user);
  const main = await mainWindow(program);
  await waitFor(async () => (await windowLightness(main)) < 0.3, { what: "a dark main window" });
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});

test("blocked notifications tell a missing service from one that refuses, and clear once one shows ours", async () => {
  const user = freshUser();
  await switchReminderOn(user);
  const bus = await privateBus(user);
  const program = startKestro(user);
  await mainWindow(program);
  const blocked = async () => {
    const read = await callInstance(user, "get_app_settings");
    return read.notificationsBlocked ? read.notificationsBlockedReason : "none";
  };
  assert.equal(await blocked(), "noService");

  const refusing = await bus.start("fake_notifier.py", ["--refuse"], NOTIFIER);
  await callInstance(user, "send_test_reminder");
  await waitFor(async () => (await blocked()) === "refused", { what: "a refusing service" });

  await bus.stopService(refusing);
  await waitFor(async () => !(await bus.names()).includes(NOTIFIER), { what: "the refusing service to go" });
  await bus.start("fake_notifier.py", [], NOTIFIER);
  await callInstance(user, "send_test_reminder");
  await waitFor(async () => (await notified(bus)).length === 1, { what: "the test reminder" });
  assert.equal(await blocked(), "none");

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});
