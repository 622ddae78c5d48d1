// The float steps aside for another program's full-screen window: off the top layer within
// the background worker's 3 s pass, and back on it once that window is no longer full screen
// or no longer there. A maximised window with a title bar does not count.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import path from "node:path";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

import {
  FLOAT_TITLE,
  activeWindow,
  cleanup,
  exitOf,
  freshUser,
  launchOnce,
  presetSetting,
  sh,
  shownWindows,
  startKestro,
  waitFor,
} from "../harness.mjs";

after(cleanup);

const here = path.dirname(fileURLToPath(import.meta.url));
// One worker pass is 3 s; the slack covers the pass's own work and this test's polling.
const WITHIN_PASS = 3500;

const wmState = async (id) => sh("xprop", ["-id", id, "_NET_WM_STATE"]);
const above = async (id) => (await wmState(id)).includes("_NET_WM_STATE_ABOVE");

// Whether the window manager has put window `id` into `mode` (see cover_window.py).
async function inMode(id, mode) {
  const state = await wmState(id);
  const fullscreen = state.includes("_NET_WM_STATE_FULLSCREEN");
  if (mode === "fullscreen") return fullscreen;
  if (mode === "maximize") return !fullscreen && state.includes("_NET_WM_STATE_MAXIMIZED_VERT");
  const info = await sh("xwininfo", ["-id", id]);
  const [width, height] = (await sh("xdotool", ["getdisplaygeometry"])).trim().split(" ");
  return !fullscreen && info.includes(`Absolute upper-left X:  0\n`) && info.includes(`Absolute upper-left Y:  0\n`) && info.includes(`Width: ${width}\n`) && info.includes(`Height: ${height}\n`);
}

// Another program's window, driven through its standard input (cover_window.py).
async function coverWindow(mode) {
  const child = spawn("/usr/bin/python3", [path.join(here, "..", "cover_window.py"), mode], { stdio: ["pipe", "pipe", "inherit"] });
  let out = "";
  child.stdout.on("data", (data) => (out += data));
  const id = await waitFor(() => out.trim().split("\n")[0], { what: "the other program's window" });
  const exited = new Promise((resolve) => child.on("exit", resolve));
  return {
    id: String(Number(id)),
    set: (next) => child.stdin.write(`${next}\n`),
    async close() {
      child.stdin.end();
      await exited;
    },
  };
}

test("the float leaves the top layer for a full-screen window and comes back after", async () => {
  const user = freshUser();
  await presetSetting(user, "float.enabled", "true");
  await presetSetting(user, "float.onTop", "true");
  const program = startKestro(user, ["--autostart"]);
  const float = await waitFor(async () => (await shownWindows(program, FLOAT_TITLE))[0], { what: "the float" });
  await waitFor(() => above(float), { what: "the float on top" });

  const other = await coverWindow("fullscreen");
  await waitFor(async () => (await activeWindow()) === other.id, { what: "the full-screen window in front" });
  const steps = [
    { mode: "fullscreen", onTop: false },
    { mode: "maximize", onTop: true },
    { mode: "cover", onTop: false },
  ];
  for (const { mode, onTop } of steps) {
    other.set(mode);
    await waitFor(() => inMode(other.id, mode), { what: `the other window in mode "${mode}"` });
    await waitFor(async () => (await above(float)) === onTop, { timeout: WITHIN_PASS, what: `the float ${onTop ? "on top" : "aside"} for "${mode}"` });
    assert.equal(await activeWindow(), other.id);
  }
  await other.close();
  await waitFor(() => above(float), { timeout: WITHIN_PASS, what: "the float back on top" });

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});
