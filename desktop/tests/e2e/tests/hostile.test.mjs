// What no peer, page, service or held key may do to the running program: end it, put a second
// instance beside it, hold up its windows, or turn one press into many.
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";
import readline from "node:readline";
import { after, test } from "node:test";
import { fileURLToPath } from "node:url";

import {
  FLOAT_TITLE,
  KESTRO,
  MAIN_TITLE,
  activeWindow,
  callInstance,
  cleanup,
  exitOf,
  freshUser,
  kestroProcesses,
  launchOnce,
  pageCall,
  presetSetting,
  runtimeDirOf,
  sh,
  shownWindows,
  startKestro,
  waitFor,
  webdriverSession,
  windowIds,
} from "../harness.mjs";

after(cleanup);

const here = path.dirname(fileURLToPath(import.meta.url));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const mainShown = (program) =>
  waitFor(async () => (await shownWindows(program, MAIN_TITLE))[0], { what: "the main window" });
const instancesOf = (user) => kestroProcesses().filter((pid) => runtimeDirOf(pid) === user.runtime);

// Sends raw bytes as one request and resolves with whatever came back (maybe nothing).
function rawRequest(user, bytes) {
  return new Promise((resolve) => {
    const socket = net.createConnection(user.socket);
    const chunks = [];
    socket.setTimeout(20000, () => socket.destroy());
    socket.on("connect", () => socket.end(bytes));
    socket.on("data", (data) => chunks.push(data));
    socket.on("error", () => {});
    socket.on("close", () => resolve(Buffer.concat(chunks)));
  });
}

function connected(socketPath) {
  return new Promise((resolve, reject) => {
    const socket = net.createConnection(socketPath);
    socket.on("connect", () => resolve(socket));
    socket.on("error", reject);
  });
}

// The next line of `stream` that matches `pattern`.
function lineMatching(stream, pattern) {
  const lines = readline.createInterface({ input: stream });
  return new Promise((resolve) => {
    lines.on("line", (line) => {
      if (pattern.test(line)) {
        lines.close();
        resolve(line);
      }
    });
  });
}

test("bytes that are no request are refused on the socket and the program goes on", async () => {
  const user = freshUser();
  const program = startKestro(user);
  await mainShown(program);
  const hostile = [
    Buffer.from([0xff]),
    crypto.randomBytes(4096),
    Buffer.concat([Buffer.from('{"launch":["'), Buffer.from([0xff]), Buffer.from('"]}')]),
  ];
  for (const bytes of hostile) {
    const reply = JSON.parse((await rawRequest(user, bytes)).toString("utf8"));
    assert.equal(reply.ok, false, JSON.stringify(reply));
  }
  assert.equal(program.child.exitCode, null, program.stderr);
  assert.equal(typeof (await callInstance(user, "get_app_settings")).language, "string");
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});

test("idle and trickling peers hold up neither a second launch nor make it a second instance", async () => {
  const user = freshUser();
  const program = startKestro(user);
  await mainShown(program);
  const peers = [];
  for (let i = 0; i < 200; i++) peers.push(await connected(user.socket));
  const trickler = await connected(user.socket);
  const trickle = setInterval(() => trickler.write("{"), 300);
  try {
    assert.equal(await launchOnce(user), 0);
  } finally {
    clearInterval(trickle);
    for (const peer of [...peers, trickler]) peer.destroy();
  }
  assert.equal(instancesOf(user).length, 1);
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});

test("an instance that holds the claim but never answers gets no second one beside it", async () => {
  const user = freshUser();
  // Holds the lock and listens on the socket, and answers nobody.
  const holder = spawn(
    "/usr/bin/python3",
    [
      "-c",
      [
        "import fcntl, socket, sys, time",
        "lock = open(sys.argv[1], 'w'); fcntl.flock(lock, fcntl.LOCK_EX)",
        "s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[2]); s.listen(64)",
        "print('ready', flush=True); time.sleep(300)",
      ].join("\n"),
      path.join(user.runtime, "app.kestro.desktop.lock"),
      user.socket,
    ],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  try {
    await lineMatching(holder.stdout, /ready/);
    const program = startKestro(user);
    const dialog = await waitFor(async () => (await windowIds(MAIN_TITLE, program.child.pid))[0], {
      what: "the dialog",
      timeout: 60000,
    });
    assert.match(program.stderr, /already running but does not answer/);
    assert.equal(fs.existsSync(user.dataDir), false, "it opened no store");
    await sh("xdotool", ["windowactivate", "--sync", dialog]);
    await sh("xdotool", ["key", "Return"]);
    assert.deepEqual(await exitOf(program), { code: 1, signal: null });
  } finally {
    holder.kill("SIGKILL");
  }
});

test("kestro --quit with neither a display nor an instance exits 0 and creates nothing", async () => {
  const user = freshUser();
  const env = { ...user.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const code = await new Promise((resolve) =>
    execFile(KESTRO, ["--quit"], { env, timeout: 20000 }, (error) => resolve(error ? error.code : 0)),
  );
  assert.equal(code, 0);
  assert.equal(fs.existsSync(user.dataDir), false);
  assert.deepEqual(fs.readdirSync(user.runtime), []);
});

test("a page's command names match exactly and arguments that cannot be read are refused", async () => {
  const user = freshUser();
  const handle = await webdriverSession(user);
  const { session } = handle;
  await waitFor(async () => (await session.executeScript("return document.readyState")) === "complete", {
    what: "the page to load",
  });
  const replies = await session.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    const post = (message) => window.webkit.messageHandlers.kestro.postMessage(message)
      .then((text) => ({ ok: true, text }), (error) => ({ ok: false, error: String(error && error.message || error) }));
    const cyclic = { available: 30 };
    cyclic.self = cyclic;
    Promise.all([
      post({ command: "add_task\\u0000x", args: { task: { title: "Let in by a NUL", importance: 1 } } }),
      post({ command: "get_today\\uD800", args: {} }),
      post({ command: "get_today", args: cyclic }),
      post({ command: "get_today", args: {} }),
    ]).then(done);`);
  assert.deepEqual(
    replies.map((reply) => reply.ok),
    [false, false, false, true],
    JSON.stringify(replies),
  );
  const tasks = await pageCall(session, "get_tasks");
  assert.deepEqual(tasks.value.open, []);
  await handle.quit();
});

// Every process below `pid`.
function descendants(pid) {
  const parents = new Map();
  for (const name of fs.readdirSync("/proc").filter((n) => /^\d+$/.test(n))) {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, "utf8");
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {}
  }
  const out = [];
  const walk = (parent) => {
    for (const [child, of] of parents) {
      if (of === parent) {
        out.push(child);
        walk(child);
      }
    }
  };
  walk(pid);
  return out;
}

const webProcessesOf = (pid) =>
  descendants(pid).filter((child) => {
    try {
      return fs.readFileSync(`/proc/${child}/comm`, "utf8").startsWith("WebKitWebProces");
    } catch {
      return false;
    }
  });

test("a page whose web process dies is loaded again", async () => {
  const user = freshUser();
  const program = startKestro(user);
  await mainShown(program);
  const before = await waitFor(() => webProcessesOf(program.child.pid).length > 0 && webProcessesOf(program.child.pid), {
    what: "the web process",
  });
  for (const pid of before) process.kill(pid, "SIGKILL");

  // The windows' pages come back in a web process of their own, and the program says so.
  await waitFor(() => /the page of window main crashed; reloading it/.test(program.stderr), { what: "the reload" });
  await waitFor(() => webProcessesOf(program.child.pid).some((pid) => !before.includes(pid)), {
    what: "a new web process",
  });
  assert.equal(program.child.exitCode, null);
  await mainShown(program);
  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});

test("a notification service that keeps a reminder waiting holds up no window", async () => {
  const user = freshUser();
  // A bus of the test's own, whose notification server holds every reminder until told.
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const address = (await lineMatching(bus.stdout, /^unix:/)).trim();
  const env = { ...user.env, DBUS_SESSION_BUS_ADDRESS: address };
  const notifier = spawn("/usr/bin/python3", [path.join(here, "..", "slow_notifier.py")], {
    env,
    stdio: ["pipe", "pipe", "inherit"],
  });
  const notifierLines = readline.createInterface({ input: notifier.stdout });
  const heard = [];
  notifierLines.on("line", (line) => heard.push(line));
  try {
    await waitFor(() => heard.includes("ready"), { what: "the notification server" });
    const program = startKestro({ ...user, env });
    const main = await mainShown(program);

    // The program takes forwarded calls a moment after its window shows.
    await waitFor(
      () =>
        callInstance(user, "send_test_reminder").then(
          () => true,
          () => false,
        ),
      { what: "the test reminder to be sent" },
    );
    await waitFor(() => heard.some((line) => line.startsWith("held")), { what: "the reminder to arrive" });
    // While the service sits on it, the windows do what they are asked.
    await sh("xdotool", ["windowminimize", "--sync", main]);
    await waitFor(async () => (await shownWindows(program, MAIN_TITLE)).length === 0, {
      what: "the main window to go down",
    });
    await callInstance(user, "open_main");
    await mainShown(program);
    assert.equal(heard.includes("released"), false, "the reminder was still held");

    notifier.stdin.write("\n");
    await waitFor(() => heard.includes("released"), { what: "the reminder to be answered" });
    assert.equal(await launchOnce({ ...user, env }, ["--quit"]), 0);
    assert.equal((await exitOf(program)).code, 0);
  } finally {
    notifier.kill("SIGKILL");
    bus.kill("SIGKILL");
  }
});

test("holding Ctrl+Alt+N down toggles the float once", async () => {
  const user = freshUser();
  await presetSetting(user, "shortcut.enabled", "true");
  const program = startKestro(user);
  const main = await mainShown(program);
  await waitFor(async () => (await activeWindow()) === main, { what: "the main window in front" });
  await sh("xset", ["r", "on"]);
  const floatShown = async () => (await shownWindows(program, FLOAT_TITLE)).length > 0;

  // Watched all along: a repeat that toggled would hide it again, for a moment at least.
  const seen = [];
  let watching = true;
  const watch = (async () => {
    while (watching) {
      const shown = await floatShown();
      if (seen.at(-1) !== shown) seen.push(shown);
    }
  })();
  await sh("xdotool", ["keydown", "ctrl+alt+n"]);
  await sleep(2500);
  await sh("xdotool", ["keyup", "ctrl+alt+n"]);
  await waitFor(floatShown, { what: "the float" });
  await sleep(1000);
  watching = false;
  await watch;
  assert.deepEqual(seen, [false, true]);

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.equal((await exitOf(program)).code, 0);
});
