// What `kestro` does with its arguments: --toggle-float and --show, at a first launch and handed
// to the running program; --help; arguments it does not know are usage errors that start
// nothing and hand nothing over.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import fs from "node:fs";
import { after, test } from "node:test";
import { promisify } from "node:util";

import {
  FLOAT_TITLE,
  KESTRO,
  MAIN_TITLE,
  activeWindow,
  cleanup,
  exitOf,
  freshUser,
  launchOnce,
  shownWindows,
  startKestro,
  waitFor,
  windowIds,
} from "../harness.mjs";

after(cleanup);

// Exit code, stdout and stderr of one launch.
async function launch(user, args) {
  try {
    const { stdout, stderr } = await promisify(execFile)(KESTRO, args, { env: user.env, timeout: 20000 });
    return { code: 0, stdout, stderr };
  } catch (error) {
    if (typeof error.code !== "number") throw error;
    return { code: error.code, stdout: error.stdout, stderr: error.stderr };
  }
}

const floatShown = async (program) => (await shownWindows(program, FLOAT_TITLE)).length > 0;

test("--toggle-float starts the program with the float alone, then toggles it; --show brings the main window", async () => {
  const user = freshUser();
  const program = startKestro(user, ["--toggle-float"]);
  await waitFor(() => floatShown(program), { what: "the float" });
  assert.deepEqual(await windowIds(MAIN_TITLE, program.child.pid), []);

  assert.equal(await launchOnce(user, ["--toggle-float"]), 0);
  await waitFor(async () => !(await floatShown(program)), { what: "the float hidden" });
  assert.equal(await launchOnce(user, ["--toggle-float"]), 0);
  await waitFor(() => floatShown(program), { what: "the float shown again" });
  assert.deepEqual(await windowIds(MAIN_TITLE, program.child.pid), [], "toggling leaves the main window alone");

  assert.equal(await launchOnce(user, ["--show"]), 0);
  const [main] = await waitFor(() => shownWindows(program, MAIN_TITLE).then((ids) => ids.length && ids), {
    what: "the main window",
  });
  await waitFor(async () => (await activeWindow()) === main, { what: "the main window in front" });

  assert.equal(await launchOnce(user, ["--quit"]), 0);
  assert.deepEqual(await exitOf(program), { code: 0, signal: null });
});

test("arguments it does not know are usage errors: one line, exit 2, nothing started or handed over", async (t) => {
  const cases = [
    { args: ["--toggle"], line: /^kestro: unknown argument "--toggle"; try 'kestro --help'$/ },
    { args: ["--show", "--quit"], line: /^kestro: --show and --quit exclude each other; try 'kestro --help'$/ },
    { args: ["--quit", "extra"], line: /^kestro: unknown argument "extra"/ },
  ];
  await t.test("with no program running", async () => {
    const user = freshUser();
    for (const c of cases) {
      const result = await launch(user, c.args);
      assert.equal(result.code, 2, c.args.join(" "));
      assert.equal(result.stdout, "");
      assert.match(result.stderr.trimEnd(), c.line);
      assert.equal(result.stderr.trimEnd().includes("\n"), false);
    }
    assert.equal(fs.existsSync(user.dataDir), false);
  });

  await t.test("with the program running", async () => {
    const user = freshUser();
    const program = startKestro(user);
    await waitFor(() => shownWindows(program, MAIN_TITLE).then((ids) => ids.length > 0), { what: "the main window" });
    for (const c of cases) assert.equal((await launch(user, c.args)).code, 2, c.args.join(" "));
    // --quit extra was refused, not half taken: the program still runs.
    assert.equal(program.child.exitCode, null);
    assert.equal(await launchOnce(user, ["--quit"]), 0);
    assert.deepEqual(await exitOf(program), { code: 0, signal: null });
  });
});

test("--help and the manual page name every option; --help is in the user's language and starts nothing", async () => {
  const user = freshUser();
  const manual = fs.readFileSync(new URL("../../../program/kestro.1", import.meta.url), "utf8").replace(/\\-/g, "-");
  for (const [lang, heading] of [["C.UTF-8", /^Usage: kestro \[OPTION\]/], ["hr_HR.UTF-8", /^Upotreba: kestro \[OPCIJA\]/]]) {
    const result = await launch({ ...user, env: { ...user.env, LANG: lang } }, ["--help"]);
    assert.equal(result.code, 0);
    assert.match(result.stdout, heading);
    for (const option of ["--show", "--toggle-float", "--quit", "--autostart", "--version"]) {
      assert.ok(result.stdout.includes(option), `${lang}: ${option}`);
      assert.ok(manual.includes(option), `the manual page: ${option}`);
    }
  }
  assert.equal(fs.existsSync(user.dataDir), false);
});
