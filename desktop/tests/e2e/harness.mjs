// The desktop test harness: starts the real `kestro` (and kestro-cli) on a fresh data folder
// inside the throw-away desktop of desktop-env.sh, finds its windows, talks to its
// single-instance socket and opens WebDriver sessions on its windows. Every process a test
// starts is ended by cleanup(), which the test registers with t.after / after().
//
// Environment (set by run.sh): KESTRO_BIN, KESTRO_CLI_BIN, KESTRO_TEST_HOME.
import { execFile, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { fileURLToPath } from "node:url";

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
export const KESTRO = process.env.KESTRO_BIN;
export const KESTRO_CLI = process.env.KESTRO_CLI_BIN;
export const MAIN_TITLE = "KESTRO.";
export const FLOAT_TITLE = "KESTRO. FLOAT";

// Polls `check` until it returns a truthy value and returns that value; fails after `timeout`.
export async function waitFor(check, { timeout = 20000, interval = 100, what = "condition" } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await check();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
    await new Promise((resolve) => setTimeout(resolve, interval));
  }
}

// A command's output; fails on a non-zero exit. Bounded in time like everything here.
export async function sh(command, args, options = {}) {
  const { stdout } = await run(command, args, { timeout: 20000, ...options });
  return stdout;
}

let sequence = 0;

// A fresh user for one test: its own data, config and runtime folders, so that instances of
// different tests never find each other.
export function freshUser() {
  const root = fs.mkdtempSync(path.join(process.env.KESTRO_TEST_HOME || os.tmpdir(), `user${++sequence}-`));
  const dirs = {
    root,
    data: path.join(root, "data"),
    config: path.join(root, "config"),
    runtime: path.join(root, "runtime"),
  };
  for (const dir of [dirs.data, dirs.config, dirs.runtime]) fs.mkdirSync(dir, { mode: 0o700 });
  const env = {
    ...process.env,
    XDG_DATA_HOME: dirs.data,
    XDG_CONFIG_HOME: dirs.config,
    XDG_RUNTIME_DIR: dirs.runtime,
  };
  return { ...dirs, env, dataDir: path.join(dirs.data, "app.kestro.desktop"), socket: path.join(dirs.runtime, "app.kestro.desktop.sock") };
}

const started = new Set();

// Starts kestro for `user`. `faketime` (e.g. "2026-03-02 08:00:00") sets the clock from outside.
export function startKestro(user, args = [], { faketime } = {}) {
  const command = faketime ? "faketime" : KESTRO;
  const argv = faketime ? ["-f", `@${faketime}`, KESTRO, ...args] : args;
  const child = spawn(command, argv, { env: user.env, stdio: ["ignore", "pipe", "pipe"] });
  const program = { child, stdout: "", stderr: "" };
  child.stdout.on("data", (data) => (program.stdout += data));
  child.stderr.on("data", (data) => (program.stderr += data));
  program.exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  started.add(program);
  program.exited.then(() => started.delete(program));
  return program;
}

// Runs a second launch (or kestro --quit) to its end and returns its exit code.
export async function launchOnce(user, args = []) {
  try {
    await run(KESTRO, args, { env: user.env, timeout: 20000 });
    return 0;
  } catch (error) {
    if (typeof error.code === "number") return error.code;
    throw error;
  }
}

// The exit of `program` within `timeout`, else an error.
export async function exitOf(program, timeout = 20000) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error("the program did not exit in time")), timeout);
  });
  try {
    return await Promise.race([program.exited, limit]);
  } finally {
    clearTimeout(timer);
  }
}

// Ends every program started by this file: politely, then for good.
export async function cleanup() {
  for (const program of [...started]) {
    program.child.kill("SIGTERM");
    const ended = await Promise.race([program.exited, new Promise((r) => setTimeout(() => r(null), 3000))]);
    if (!ended) program.child.kill("SIGKILL");
    await program.exited;
  }
  for (const driver of [...drivers]) await driver.quit().catch(() => {});
  for (const bus of [...buses]) await bus.stop();
}

// Processes running our binary (the test's own and any stray ones), by pid.
export function kestroProcesses() {
  const out = [];
  for (const pid of fs.readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (fs.readlinkSync(`/proc/${pid}/exe`) === fs.realpathSync(KESTRO)) out.push(Number(pid));
    } catch {}
  }
  return out;
}

// The XDG_RUNTIME_DIR a process runs with: tells one test's program from another's.
export function runtimeDirOf(pid) {
  try {
    const env = fs.readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
    return (env.find((entry) => entry.startsWith("XDG_RUNTIME_DIR=")) || "").slice(16);
  } catch {
    return "";
  }
}

// ---- Windows ---------------------------------------------------------------------------------

// Ids of the mapped top-level windows titled exactly `title` that belong to process `pid`.
// `env` names another X display (a Wayland session's Xwayland); default: the test desktop's.
export async function windowIds(title, pid, env = process.env) {
  let stdout = "";
  try {
    stdout = await sh("xdotool", ["search", "--all", "--onlyvisible", "--pid", String(pid), "--name", `^${title.replace(/\./g, "\\.")}$`], { env });
  } catch {
    return [];
  }
  return stdout.split("\n").filter(Boolean);
}

// Whether window `id` is shown to the user: mapped and not held fully transparent.
export async function shownToUser(id, env = process.env) {
  const opacity = await sh("xprop", ["-id", id, "_NET_WM_WINDOW_OPACITY"], { env }).catch(() => "");
  return !/= 0$/m.test(opacity.trim());
}

// The ids of the windows titled `title` of `program` that the user can see.
export async function shownWindows(program, title, env = process.env) {
  const out = [];
  for (const id of await windowIds(title, program.child.pid, env)) if (await shownToUser(id, env)) out.push(id);
  return out;
}

export async function activeWindow() {
  const stdout = await sh("xdotool", ["getactivewindow"]).catch(() => "");
  return stdout.trim();
}

// Closes window `id` as the user does: the window manager's Alt+F4 on the active window.
export async function closeWindow(id) {
  await sh("xdotool", ["windowactivate", "--sync", id]);
  await sh("xdotool", ["key", "--clearmodifiers", "alt+F4"]);
}

// ---- The program's own socket ---------------------------------------------------------------

// Sends one request to the running instance of `user` and returns its decoded reply.
export function instanceRequest(user, request) {
  return new Promise((resolve, reject) => {
    const socket = net.createConnection(user.socket);
    let text = "";
    socket.setTimeout(20000, () => socket.destroy(new Error("no reply from the instance")));
    socket.on("connect", () => socket.end(JSON.stringify(request)));
    socket.on("data", (data) => (text += data));
    socket.on("error", reject);
    socket.on("close", () => {
      try {
        resolve(JSON.parse(text));
      } catch (error) {
        reject(error);
      }
    });
  });
}

// Runs `command` in the running program as a page of `window` would; the result as a value.
export async function callInstance(user, command, args = {}, window = "main") {
  const reply = await instanceRequest(user, { call: { window, command, args: JSON.stringify(args) } });
  if (!reply.ok) throw new Error(reply.error);
  return JSON.parse(reply.json);
}

// Runs kestro-cli for `user` (no program running: it works on the data folder directly).
export async function cli(user, args) {
  return sh(KESTRO_CLI, args, { env: user.env });
}

// Stores a local setting before the program starts (the settings that only the desktop
// program may change through commands).
export async function presetSetting(user, key, value) {
  await cli(user, ["tasks"]); // creates the store
  const db = path.join(user.dataDir, "kestro.db");
  // Bound parameters: the key and value are data, never part of the statement.
  const write = [
    "import sqlite3, sys",
    "db = sqlite3.connect(sys.argv[1])",
    "db.execute('INSERT OR REPLACE INTO local_setting (key, value) VALUES (?1, ?2)', sys.argv[2:4])",
    "db.commit()",
  ].join("\n");
  await sh("/usr/bin/python3", ["-c", write, db, key, value]);
}

// ---- Tray and notifications ----------------------------------------------------------------

// `env` names the bus (a private bus's env); the desktop's own bus by default.
export async function trayMenu(env = process.env) {
  return JSON.parse(await sh("/usr/bin/python3", [path.join(here, "tray_client.py"), "menu"], { env }));
}

export async function clickTray(label) {
  await sh("/usr/bin/python3", [path.join(here, "tray_client.py"), "click", label]);
}

// Summaries of the notifications dunst has shown since it started (newest first).
export async function notifications() {
  const history = JSON.parse(await sh("dunstctl", ["history"]));
  const shown = (history.data?.[0] ?? []).map((n) => n.summary.data);
  const displayed = Number((await sh("dunstctl", ["count", "displayed"])).trim());
  return { shown, displayed };
}

// ---- A desktop of the test's own making -------------------------------------------------------

const buses = new Set();

async function ended(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exit = new Promise((resolve) => child.once("exit", resolve));
  child.kill("SIGTERM");
  if (!(await Promise.race([exit.then(() => true), new Promise((r) => setTimeout(() => r(false), 3000))]))) {
    child.kill("SIGKILL");
    await exit;
  }
}

// A session bus of its own for `user`'s program, on which no service starts by itself: the
// program finds exactly the services the test starts there (start("fake_portal.py", args,
// NAME) waits until NAME is owned). Ends with cleanup(), or stop().
export async function privateBus(user) {
  const daemon = spawn("dbus-daemon", [`--config-file=${path.join(here, "test-bus.conf")}`, "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  const address = await new Promise((resolve, reject) => {
    let text = "";
    daemon.stdout.on("data", (data) => {
      text += data;
      if (text.includes("\n")) resolve(text.split("\n")[0].trim());
    });
    daemon.on("exit", () => reject(new Error("the test bus did not start")));
  });
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: address };
  user.env.DBUS_SESSION_BUS_ADDRESS = address;
  const services = [];
  const bus = {
    env,
    async names() {
      const out = await sh("dbus-send", [`--bus=${address}`, "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"]);
      return [...out.matchAll(/string "([^"]*)"/g)].map((m) => m[1]);
    },
    async start(script, args, name) {
      const child = spawn("/usr/bin/python3", [path.join(here, script), ...args], { env, stdio: "ignore" });
      services.push(child);
      await waitFor(async () => (await bus.names()).includes(name), { what: `${name} on the test bus` });
      return child;
    },
    stopService: ended,
    // Calls `method` (interface.member) of `object` at `destination`; answers the one string
    // it returns, if any.
    async call(destination, object, method, ...args) {
      const out = await sh("dbus-send", [`--bus=${address}`, "--print-reply", `--dest=${destination}`, object, method, ...args]);
      const text = out.match(/string "([\s\S]*)"\s*$/);
      return text ? text[1] : null;
    },
    async stop() {
      buses.delete(bus);
      for (const child of services) await ended(child);
      await ended(daemon);
    },
  };
  buses.add(bus);
  return bus;
}

// The average colour of window `id` on screen, as lightness from 0 (black) to 1 (white).
export async function windowLightness(id) {
  const out = await sh("import", ["-silent", "-window", String(id), "-resize", "1x1!", "txt:-"]);
  // "# ImageMagick pixel enumeration: 1,1,MAX,srgb" then "0,0: (R,G,B...)".
  const max = Number(out.match(/enumeration: \d+,\d+,(\d+)/)[1]);
  const [r, g, b] = out.match(/0,0: \(([^)]*)\)/)[1].split(",").map((v) => Number(v) / max);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// ---- WebDriver --------------------------------------------------------------------------------

const drivers = new Set();

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

// Starts kestro for `user` under WebKitWebDriver (automation on) and returns a WebDriver
// session on its main window. `args` go to kestro; `faketime` as for startKestro. A start that
// yields no session is tried once more, after its processes are ended, and the first try's
// output is printed: one CI run saw a start under faketime give neither a session nor an
// instance socket within minutes, which no other run has shown.
export async function webdriverSession(user, options = {}) {
  try {
    return await openSession(user, options);
  } catch (error) {
    console.error(`webdriverSession: trying once more after: ${error.message}`);
    killUserPrograms(user);
    return openSession(user, options);
  }
}

function killUserPrograms(user) {
  for (const pid of kestroProcesses().filter((p) => runtimeDirOf(p) === user.runtime)) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {}
  }
}

async function openSession(user, { args = [], faketime } = {}) {
  const { Builder } = await import("selenium-webdriver");
  const port = await freePort();
  const driverEnv = { ...user.env };
  let binary = KESTRO;
  if (faketime) {
    binary = path.join(user.root, "kestro-faketime.sh");
    fs.writeFileSync(binary, `#!/bin/sh\nexec faketime -f "@${faketime}" "${KESTRO}" "$@"\n`, { mode: 0o755 });
  }
  // The driver's output, and the program's, which inherits it: shown when the session fails.
  const logPath = path.join(user.root, `webdriver-${port}.log`);
  const log = fs.openSync(logPath, "a");
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env: driverEnv, stdio: ["ignore", log, log] });
  fs.closeSync(log);
  const driverExit = new Promise((resolve) => driverProcess.on("exit", resolve));
  await waitFor(
    () =>
      new Promise((resolve) => {
        const probe = net.createConnection(port, "127.0.0.1");
        probe.on("connect", () => (probe.end(), resolve(true)));
        probe.on("error", () => resolve(false));
      }),
    { what: "WebKitWebDriver to listen" },
  );
  const stopDriver = async () => {
    driverProcess.kill("SIGTERM");
    const ended = await Promise.race([driverExit.then(() => true), new Promise((r) => setTimeout(() => r(false), 3000))]);
    if (!ended) driverProcess.kill("SIGKILL");
  };
  let session;
  let timer;
  try {
    // Bounded: a program that never starts its automation would otherwise hold the test until
    // the runner's own time-out, with nothing said about why.
    session = await Promise.race([
      new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .forBrowser("kestro")
        .withCapabilities({ browserName: "kestro", "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } })
        .build(),
      new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error("no WebDriver session within 45 s")), 45000);
      }),
    ]);
  } catch (error) {
    await stopDriver();
    const output = fs.readFileSync(logPath, "utf8").trim().split("\n").slice(-20).join("\n");
    throw new Error(`${error.message}\n--- WebKitWebDriver and program output ---\n${output}`);
  } finally {
    clearTimeout(timer);
  }
  await session.manage().setTimeouts({ script: 20000, pageLoad: 20000, implicit: 0 });
  const handle = {
    session,
    async quit() {
      drivers.delete(handle);
      await session.quit().catch(() => {});
      await stopDriver();
      // The program WebDriver started may outlive the session (a float or a reminder keeps it).
      killUserPrograms(user);
    },
  };
  drivers.add(handle);
  return handle;
}

// Calls a command from the page of the session's current window, through the real channel.
export async function pageCall(session, command, args = {}) {
  return session.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.webkit.messageHandlers.kestro.postMessage({ command, args })
       .then((text) => done({ ok: true, value: JSON.parse(text) }), (error) => done({ ok: false, error: String(error && error.message || error) }));`,
    command,
    args,
  );
}
