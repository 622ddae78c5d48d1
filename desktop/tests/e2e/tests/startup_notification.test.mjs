// A launcher with startup notification (menus, docks, `gtk-launch`) shows a busy cursor until
// the launch says it is done. A launch that only hands its arguments to the running program
// (the launcher's "Show or hide FLOAT" and "Quit") maps no window, so it must say so itself.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import path from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

import { MAIN_TITLE, cleanup, exitOf, freshUser, launchOnce, shownWindows, startKestro, waitFor } from "../harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
let listener;
after(async () => {
  listener?.kill();
  await cleanup();
});

// The startup messages seen on the screen from now on.
async function listenForStartupMessages() {
  listener = spawn("/usr/bin/python3", [path.join(here, "..", "startup_listener.py")], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const seen = { lines: [] };
  listener.stdout.on("data", (data) => seen.lines.push(...String(data).split("\n").filter(Boolean)));
  await waitFor(() => seen.lines.includes("ready"), { what: "the startup listener" });
  return seen;
}

test("a launch that maps no window completes its launcher's startup notification itself", async () => {
  const seen = await listenForStartupMessages();
  const user = freshUser();
  const program = startKestro(user);
  await waitFor(() => shownWindows(program, MAIN_TITLE).then((ids) => ids.length > 0), { what: "the main window" });

  for (const [args, id] of [
    [["--toggle-float"], "kestro-test-toggle_TIME0"],
    [["--quit"], "kestro-test-quit_TIME0"],
  ]) {
    const launcher = { ...user, env: { ...user.env, DESKTOP_STARTUP_ID: id } };
    assert.equal(await launchOnce(launcher, args), 0);
    await waitFor(() => seen.lines.includes(`remove: ID="${id}"`), { what: `the end of startup ${id}` });
  }
  assert.deepEqual(await exitOf(program), { code: 0, signal: null });

  // With nothing running, --quit starts, finds nothing to end and maps no window.
  const id = "kestro-test-nothing-to-quit_TIME0";
  assert.equal(await launchOnce({ ...user, env: { ...user.env, DESKTOP_STARTUP_ID: id } }, ["--quit"]), 0);
  await waitFor(() => seen.lines.includes(`remove: ID="${id}"`), { what: `the end of startup ${id}` });
});
