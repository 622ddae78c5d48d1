// The page speaks the language the environment asks for, as the tray and kestro-cli do:
// LANGUAGE's first language we carry, ahead of the locale, reaches the page through the web
// view's preferred languages.
import assert from "node:assert/strict";
import { after, test } from "node:test";

import { cleanup, freshUser, waitFor, webdriverSession } from "../harness.mjs";

after(cleanup);

test("LANGUAGE's first language we carry wins over the locale in the page", async () => {
  const user = freshUser();
  Object.assign(user.env, { LANGUAGE: "de:hr:en", LC_ALL: "en_US.UTF-8" });
  const { session } = await webdriverSession(user);
  const look = () => session.executeScript("return [document.documentElement.lang, navigator.language].join('|')");
  assert.equal(await waitFor(async () => {
    const now = await look();
    return now.startsWith("hr|") && now;
  }, { what: "the page in Croatian" }), "hr|hr");
});
