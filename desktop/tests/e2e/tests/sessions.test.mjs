// The program in Wayland sessions: through Xwayland it runs as an X11 client (its web
// processes too), shows its windows and takes launches and kestro-cli's commands; with no X
// server it says so on one line, exits 1 and leaves nothing behind.
import assert from "node:assert/strict";
import fs from "node:fs";
import { after, test } from "node:test";

import {
  FLOAT_TITLE,
  MAIN_TITLE,
  cleanup,
  cli,
  exitOf,
  freshUser,
  launchOnce,
  sh,
  shownWindows,
  startKestro,
  waitFor,
} from "../harness.mjs";
import { startWaylandSession } from "../sessions.mjs";

after(cleanup);

// Processes below `pid` (its web and network processes).
function descendants(pid) {
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const out = [];
  const walk = (parent) => {
    for (const [child, ppid] of parents) if (ppid === parent) out.push(child), walk(child);
  };
  walk(pid);
  return out;
}

function environOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
  } catch {
    return [];
  }
}

for (const kind of ["weston-xwayland", "mutter"]) {
  test(`${kind}: the program runs through Xwayland and takes launches and kestro-cli`, async (t) => {
    const base = freshUser();
    const session = await startWaylandSession(base, kind);
    t.after(session.stop);
    const user = { ...base, env: session.env };

    const program = startKestro(user);
    // Shown only once its page has loaded and answered.
    const main = await waitFor(async () => (await shownWindows(program, MAIN_TITLE, user.env))[0], {
      what: `the main window on ${kind}'s Xwayland`,
      timeout: 60000,
    });
    const web = await waitFor(
      () => descendants(program.child.pid).filter((pid) => /WebProcess/.test(fs.readFileSync(`/proc/${pid}/comm`, "utf8"))),
      { what: "the web process" },
    );
    for (const pid of web) assert.ok(environOf(pid).includes("GDK_BACKEND=x11"), `web process ${pid} follows the X11 backend`);

    assert.equal(await launchOnce(user, ["--toggle-float"]), 0);
    await waitFor(async () => (await shownWindows(program, FLOAT_TITLE, user.env)).length > 0, { what: "the float" });
    await cli(user, ["call", "float_hide", "{}", "--window", "float"]);
    await waitFor(async () => (await shownWindows(program, FLOAT_TITLE, user.env)).length === 0, {
      what: "the float hidden by kestro-cli",
    });

    // Minimised, the main window comes back with the keyboard on --show (under mutter: weston's
    // headless session has no keyboard for anyone to take).
    if (kind === "mutter") await sh("xdotool", ["windowminimize", "--sync", main], { env: user.env });
    assert.equal(await launchOnce(user, ["--show"]), 0);
    if (kind === "mutter") {
      await waitFor(async () => (await sh("xdotool", ["getactivewindow"], { env: user.env })).trim() === main, {
        what: "the main window active",
      });
    }

    assert.equal(await launchOnce(user, ["--quit"]), 0);
    assert.deepEqual(await exitOf(program), { code: 0, signal: null });
  });
}

test("without any X server: one clear line, exit 1, no crash, nothing created", async (t) => {
  const base = freshUser();
  const session = await startWaylandSession(base, "weston");
  t.after(session.stop);
  const cases = [
    { name: "Wayland only", env: {} },
    { name: "GDK_BACKEND asks for Wayland", env: { GDK_BACKEND: "wayland" } },
    { name: "DISPLAY names a server that is not there", env: { DISPLAY: ":4242" } },
    { name: "Croatian", env: { LANG: "hr_HR.UTF-8" }, language: /X poslužitelj/ },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const user = { ...base, env: { ...session.env, ...c.env } };
      const program = startKestro(user);
      assert.deepEqual(await exitOf(program), { code: 1, signal: null });
      const lines = program.stderr.split("\n").filter(Boolean);
      assert.equal(lines.length, 1, program.stderr);
      assert.match(lines[0], c.language ?? /needs one \(in a Wayland session: Xwayland\)/);
      assert.match(lines[0], /kestro-cli/);
      assert.equal(fs.existsSync(user.dataDir), false, "no data folder");
      assert.deepEqual(
        fs.readdirSync(user.runtime).filter((name) => name.startsWith("app.kestro")),
        [],
        "no socket or lock",
      );
    });
  }
});
