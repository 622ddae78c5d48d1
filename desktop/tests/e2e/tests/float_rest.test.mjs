// The small float's head controls draw nothing at rest, in both themes: after the pointer has
// passed over them and left, their corner of the head looks like the empty middle of the head.
import assert from "node:assert/strict";
import path from "node:path";
import { after, test } from "node:test";

import { FLOAT_TITLE, cleanup, freshUser, presetSetting, sh, shownWindows, startKestro, waitFor } from "../harness.mjs";

after(cleanup);

async function geometry(id) {
  const out = await sh("xdotool", ["getwindowgeometry", "--shell", id]);
  const value = (name) => Number(out.match(new RegExp(`^${name}=(-?\\d+)`, "m"))[1]);
  return { x: value("X"), y: value("Y"), width: value("WIDTH"), height: value("HEIGHT") };
}

// The colour on screen at a point, as ImageMagick names it.
async function colourAt(file, x, y) {
  return (await sh("convert", [file, "-format", `%[pixel:p{${x},${y}}]`, "info:"])).trim();
}

for (const theme of ["light", "dark"]) {
  test(`${theme}: the head controls leave no trace at rest after the pointer passed over them`, async () => {
    const user = freshUser();
    await presetSetting(user, "float.enabled", "true");
    await presetSetting(user, "theme", theme);
    const program = startKestro(user, ["--autostart"]);
    const float = await waitFor(async () => (await shownWindows(program, FLOAT_TITLE))[0], { what: "the float" });
    const box = await waitFor(async () => {
      const now = await geometry(float);
      return now.width === 280 && now.height > 56 && now;
    }, { what: "the float at its size" });
    // The controls sit at the right of the head's first line; its middle is empty.
    const controls = [box.width - 40, 20];
    const middle = [Math.round(box.width / 2) + 10, 20];
    for (let pass = 0; pass < 3; pass++) {
      await sh("xdotool", ["mousemove", "--sync", String(box.x + controls[0]), String(box.y + controls[1])]);
      await new Promise((resolve) => setTimeout(resolve, 400));
      await sh("xdotool", ["mousemove", "--sync", "20", "20"]);
      await new Promise((resolve) => setTimeout(resolve, 400));
    }
    const file = path.join(user.root, "float.png");
    await waitFor(
      async () => {
        await sh("import", ["-window", "root", "-crop", `${box.width}x${box.height}+${box.x}+${box.y}`, "+repage", file]);
        return (await colourAt(file, ...controls)) === (await colourAt(file, ...middle));
      },
      { timeout: 5000, what: "the controls' corner to look like the empty head" },
    ).catch(async (error) => {
      assert.fail(`${error.message}: ${await colourAt(file, ...controls)} against ${await colourAt(file, ...middle)}`);
    });
  });
}
