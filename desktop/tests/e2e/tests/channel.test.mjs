// The page channel through WebDriver on the real windows, and the terminal working beside the
// running program: desktop-only commands handed over, data written from the terminal
// refreshing the windows at once.
import assert from "node:assert/strict";
import { after, test } from "node:test";

import {
  FLOAT_TITLE,
  cleanup,
  cli,
  freshUser,
  kestroProcesses,
  pageCall,
  runtimeDirOf,
  shownWindows,
  waitFor,
  webdriverSession,
} from "../harness.mjs";

after(cleanup);

test("pages call commands by window label and hear every event", async () => {
  const user = freshUser();
  const { session } = await webdriverSession(user);
  await waitFor(async () => (await session.executeScript("return document.readyState")) === "complete", {
    what: "the page to load",
  });
  assert.equal(await session.executeScript("return document.documentElement.dataset.window"), "main");
  assert.match(await session.getCurrentUrl(), /^kestro-app:\/\/app\/index\.html\?window=main/);

  const cases = [
    { command: "get_today", args: {}, ok: true },
    { command: "get_tasks", args: {}, ok: true },
    { command: "open_easy_day", args: {}, ok: false }, // the float's command
    { command: "no_such_command", args: {}, ok: false },
    { command: "add_task", args: { task: { title: 42 } }, ok: false },
  ];
  for (const c of cases) {
    const reply = await pageCall(session, c.command, c.args);
    assert.equal(reply.ok, c.ok, `${c.command}: ${JSON.stringify(reply)}`);
    if (!c.ok) assert.ok(reply.error.length > 0);
  }

  // Navigation away from the program's own page is refused; the network is out of reach.
  await session.executeScript(`location.href = "https://example.com/"`);
  await new Promise((resolve) => setTimeout(resolve, 500));
  assert.match(await session.getCurrentUrl(), /^kestro-app:\/\/app\//);
  const fetched = await session.executeAsyncScript(
    `const done = arguments[0]; fetch("https://example.com/").then(() => done("reached"), () => done("refused"));`,
  );
  assert.equal(fetched, "refused");

  // A task added from the terminal reaches the open window at once.
  await session.executeScript(
    `window.heard = []; window.addEventListener("kestro-event", (e) => window.heard.push(e.detail));`,
  );
  await cli(user, ["add", "Tea from the terminal"]);
  await waitFor(async () => (await session.executeScript("return window.heard")).includes("kestro://data-changed"), {
    what: "data-changed in the page",
  });
  const tasks = await pageCall(session, "get_tasks");
  assert.deepEqual(tasks.value.open.map((task) => task.title), ["Tea from the terminal"]);
});

test("kestro-cli hands desktop-only commands to the running program", async () => {
  const user = freshUser();
  const patch = JSON.stringify({ patch: { floatEnabled: true } });
  await assert.rejects(cli(user, ["call", "update_app_settings", patch]), /desktop program/);

  await webdriverSession(user);
  const [pid] = await waitFor(async () => {
    const pids = kestroProcesses().filter((p) => runtimeDirOf(p) === user.runtime);
    return pids.length ? pids : null;
  }, { what: "the program" });
  await cli(user, ["call", "update_app_settings", patch]);
  await waitFor(async () => (await shownWindows({ child: { pid } }, FLOAT_TITLE)).length > 0, { what: "the float" });
});
