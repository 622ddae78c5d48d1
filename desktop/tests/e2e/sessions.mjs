// Headless Wayland sessions for the desktop tests, one per test user: weston with or without
// Xwayland, and mutter (GNOME's compositor, with its own Xwayland and its own session bus).
// The compositor's socket goes to the user's runtime folder; `env` is what a program started
// in that session sees (WAYLAND_DISPLAY, XDG_SESSION_TYPE, and DISPLAY only where Xwayland
// runs), on the test desktop's session bus. stop() ends the compositor and everything it
// started.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import { waitFor } from "./harness.mjs";

const COMMANDS = {
  weston: (socket) => ["weston", ["--backend=headless-backend.so", "--width=1920", "--height=1080", `--socket=${socket}`, "--idle-time=0"]],
  "weston-xwayland": (socket) => [
    "weston",
    ["--backend=headless-backend.so", "--width=1920", "--height=1080", `--socket=${socket}`, "--idle-time=0", "--xwayland"],
  ],
  mutter: (socket) => [
    "dbus-run-session",
    ["--", "mutter", "--wayland", "--headless", "--virtual-monitor", "1920x1080", `--wayland-display=${socket}`],
  ],
};

// The X display the compositor's log names once Xwayland listens.
const X_DISPLAY_LINE = {
  "weston-xwayland": /xserver listening on display (:\d+)/,
  mutter: /Using public X11 display (:\d+)/,
};

export async function startWaylandSession(user, kind) {
  const socket = `wayland-kestro-${path.basename(user.root)}`;
  const logFile = path.join(user.root, `${kind}.log`);
  const compositorEnv = { PATH: process.env.PATH, HOME: user.root, XDG_RUNTIME_DIR: user.runtime, LANG: "C.UTF-8" };
  if (kind !== "mutter") compositorEnv.DBUS_SESSION_BUS_ADDRESS = process.env.DBUS_SESSION_BUS_ADDRESS;
  const [command, args] = COMMANDS[kind](socket);
  const log = fs.openSync(logFile, "w");
  // Its own process group, so that stop() ends Xwayland and the bus with it.
  const child = spawn(command, args, { env: compositorEnv, stdio: ["ignore", log, log], detached: true });
  fs.closeSync(log);
  const exited = new Promise((resolve) => child.on("exit", resolve));
  const stop = async () => {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {}
    const ended = await Promise.race([exited.then(() => true), new Promise((r) => setTimeout(() => r(false), 3000))]);
    if (!ended) {
      try {
        process.kill(-child.pid, "SIGKILL");
      } catch {}
    }
  };

  const env = { ...user.env, WAYLAND_DISPLAY: socket, XDG_SESSION_TYPE: "wayland" };
  // What the test desktop sets for its own X11 programs; the program must choose by itself here.
  delete env.GDK_BACKEND;
  delete env.DISPLAY;
  delete env.XAUTHORITY;
  try {
    await waitFor(() => fs.existsSync(path.join(user.runtime, socket)), { what: `the ${kind} socket`, timeout: 30000 });
    const line = X_DISPLAY_LINE[kind];
    if (line) {
      env.DISPLAY = await waitFor(() => fs.readFileSync(logFile, "utf8").match(line)?.[1], {
        what: `Xwayland of ${kind}`,
        timeout: 30000,
      });
    }
    if (kind === "mutter") {
      // mutter lets in only X clients that know the key it wrote.
      const auth = await waitFor(
        () => fs.readdirSync(user.runtime).find((name) => name.startsWith(".mutter-Xwaylandauth.")),
        { what: "mutter's Xwayland key" },
      );
      env.XAUTHORITY = path.join(user.runtime, auth);
    }
  } catch (error) {
    await stop();
    throw new Error(`${error.message}\n${fs.readFileSync(logFile, "utf8").slice(-2000)}`);
  }
  return { env, stop };
}
