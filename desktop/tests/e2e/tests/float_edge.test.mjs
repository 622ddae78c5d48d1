// The float has no frame, yet its width follows a real pointer dragging either side edge: the
// window manager resizes it within the layout's width limits (240 to 300 in the small layout),
// keeps the opposite edge where it was, and the width it ends with is stored as the layout's
// width. Two drags in a row: the second press must start a drag too.
import assert from "node:assert/strict";
import path from "node:path";
import { after, test } from "node:test";

import {
  FLOAT_TITLE,
  cleanup,
  freshUser,
  launchOnce,
  exitOf,
  presetSetting,
  sh,
  shownWindows,
  startKestro,
  waitFor,
} from "../harness.mjs";

after(cleanup);

async function geometry(id) {
  const out = await sh("xdotool", ["getwindowgeometry", "--shell", id]);
  const value = (name) => Number(out.match(new RegExp(`^${name}=(-?\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

// Presses the pointer `inset` pixels inside the window's `side` edge and moves it sideways by
// `distance` in small steps, as a hand does, until `done` holds for the window; then releases.
async function dragEdge(id, side, distance, done) {
  const start = await geometry(id);
  const x = side === "right" ? start.x + start.width - 3 : start.x + 2;
  const y = start.y + Math.round(start.height / 2);
  await sh("xdotool", ["mousemove", "--sync", String(x), String(y), "mousedown", "1"]);
  let moved = 0;
  try {
    await waitFor(
      async () => {
        if (Math.abs(moved) < Math.abs(distance)) moved += Math.sign(distance) * 10;
        await sh("xdotool", ["mousemove", "--sync", String(x + moved), String(y)]);
        return Math.abs(moved) >= Math.abs(distance) && done(await geometry(id));
      },
      { what: `the float's ${side} edge to follow the pointer` },
    );
  } finally {
    await sh("xdotool", ["mouseup", "1"]);
  }
  return geometry(id);
}

async function storedPlacement(user) {
  const read = [
    "import sqlite3, sys",
    "db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)",
    "row = db.execute(\"SELECT value FROM local_setting WHERE key = 'float.placement'\").fetchone()",
    "print(row[0] if row else '{}')",
  ].join("\n");
  return JSON.parse(await sh("/usr/bin/python3", ["-c", read, path.join(user.dataDir, "kestro.db")]));
}

test("the float's side edges widen and narrow it within its limits, and the width is stored", async () => {
  const user = freshUser();
  await presetSetting(user, "float.enabled", "true");
  const program = startKestro(user, ["--autostart"]);
  const float = await waitFor(async () => (await shownWindows(program, FLOAT_TITLE))[0], { what: "the float" });
  const before = await waitFor(
    async () => {
      const now = await geometry(float);
      return now.width === 280 && now.height > 56 && now;
    },
    { what: "the float at its default width" },
  );

  // The float starts 24 px from the screen's right edge, so it is widened from the left: dragged
  // 100 px out, it stops at the largest width and its right edge stays.
  const wide = await dragEdge(float, "left", -100, (now) => now.width === 300);
  assert.deepEqual([wide.x + wide.width, wide.y, wide.height], [before.x + before.width, before.y, before.height]);
  await waitFor(
    async () => {
      const placement = await storedPlacement(user);
      return placement.micro_width === 300 && placement.x === wide.x;
    },
    { what: "300 and the new left edge stored" },
  );

  // Its right edge dragged 100 px in: it stops at the smallest width and its left edge stays
  // (the height then follows the content, which wraps sooner).
  const narrow = await dragEdge(float, "right", -100, (now) => now.width === 240);
  assert.equal(narrow.x, wide.x);
  await waitFor(async () => (await storedPlacement(user)).micro_width === 240, { what: "240 stored as the width" });

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});
