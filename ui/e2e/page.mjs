// Page operations for the interface's end-to-end tests, over a WebDriver session that the
// desktop harness (desktop/tests/e2e/harness.mjs) opened on the real program: finding buttons
// by their names, waiting for texts, switching between the main window and the float, and
// screenshots taken once the page has settled. Everything waits for a condition, bounded in
// time; nothing here sleeps for a fixed while.
import fs from 'node:fs';
import path from 'node:path';
import { FLOAT_TITLE, KESTRO, MAIN_TITLE, kestroProcesses, sh, waitFor, windowIds } from '../../desktop/tests/e2e/harness.mjs';

/** Screenshots go beside the build that made the program: BUILD/e2e-shots. */
export const shotDir = path.resolve(path.dirname(KESTRO ?? '.'), '../../e2e-shots');

const ENTER = '\uE007';
export const keys = { ENTER, ESCAPE: '\uE00C', TAB: '\uE004', CONTROL: '\uE009' };

export class Page {
  constructor(session) {
    this.session = session;
  }

  /** Calls a command through the current window's own channel, as its page would. */
  async command(command, args = {}) {
    return this.session.executeAsyncScript(
      `const [command, args, done] = arguments;
       window.webkit.messageHandlers.kestro.postMessage({ command, args })
         .then((text) => done({ ok: JSON.parse(text) }), (error) => done({ error: String(error?.message ?? error) }));`,
      command,
      args,
    );
  }

  script(source, ...args) {
    return this.session.executeScript(source, ...args);
  }

  /** Waits for `check` to return something truthy; an element replaced meanwhile is looked up again. */
  until(check, what, timeout = 10000) {
    return waitFor(check, { what, timeout });
  }

  /** The first element matching css, waiting until one exists. */
  element(css, timeout = 10000) {
    return this.until(async () => (await this.session.findElements({ css }))[0], `an element ${css}`, timeout);
  }

  /** The first button named so (by its text or its label) inside the first element matching within. */
  button(name, within = 'body') {
    const xpath = `.//button[normalize-space(.)=${xpathText(name)} or @aria-label=${xpathText(name)}]`;
    return this.until(async () => {
      const scope = (await this.session.findElements({ css: within }))[0];
      return scope && (await scope.findElements({ xpath }))[0];
    }, `a button "${name}" in ${within}`);
  }

  async click(name, within = 'body') {
    await this.until(async () => {
      const button = await this.button(name, within);
      if (!(await button.isEnabled())) return false;
      await button.click();
      return true;
    }, `"${name}" to be clicked`);
  }

  async clickCss(css) {
    await this.until(async () => {
      await (await this.element(css)).click();
      return true;
    }, `${css} to be clicked`);
  }

  /**
   * Clicks the switch row whose label reads `label`, and waits until the page shows it flipped.
   * A switch shows what its owner reports, so a second click before that report would ask for
   * the same state again.
   */
  async toggle(label) {
    const xpath = `//label[contains(@class,'switch-row')][.//span[@class='switch-label' and normalize-space(.)=${xpathText(label)}]]`;
    const was = await this.switchOn(label);
    await this.until(async () => {
      const row = (await this.session.findElements({ xpath }))[0];
      if (!row) return false;
      await row.click();
      return true;
    }, `the switch "${label}"`);
    await this.until(async () => (await this.switchOn(label)) !== was, `the switch "${label}" to show ${!was}`);
  }

  /** Whether the switch row with this label is on. */
  async switchOn(label) {
    const xpath = `//label[contains(@class,'switch-row')][.//span[@class='switch-label' and normalize-space(.)=${xpathText(label)}]]//input`;
    return (await this.until(async () => (await this.session.findElements({ xpath }))[0], `the switch "${label}"`)).isSelected();
  }

  async text(css) {
    return this.until(async () => {
      const element = (await this.session.findElements({ css }))[0];
      return element ? { text: await element.getText() } : null;
    }, `an element ${css}`).then((found) => found.text);
  }

  /** The texts of every element matching css right now. */
  async texts(css) {
    return this.until(async () => {
      const elements = await this.session.findElements({ css });
      return { texts: await Promise.all(elements.map((element) => element.getText())) };
    }, `the texts of ${css}`).then((found) => found.texts);
  }

  /** Waits until an element matched by css shows exactly this text. */
  async waitForText(css, expected, timeout = 10000) {
    await this.until(
      async () => (await this.texts(css)).some((text) => text.trim() === expected),
      `${css} showing "${expected}"`,
      timeout,
    );
  }

  async typeInto(css, text) {
    const field = await this.element(css);
    await field.clear();
    await field.sendKeys(text);
  }

  /** The page's language and theme as "en,dark". */
  languageAndTheme() {
    return this.script('return [document.documentElement.lang, document.documentElement.dataset.theme].join()');
  }

  /** Waits until the current window's page reads in this language and theme. */
  async waitForLook(language, theme) {
    await this.until(async () => {
      const look = await this.languageAndTheme();
      if (look !== `${language},${theme}`) throw new Error(`still ${look}`);
      return true;
    }, `the page in ${language}, ${theme}`);
  }

  /** Whether every button of the open dialog's actions lies within the dialog as it stands. */
  dialogButtonsInSight() {
    return this.script(`
      const dialog = document.querySelector('.dialog').getBoundingClientRect();
      return [...document.querySelectorAll('.dialog .dialog-actions button')].every((button) => {
        const box = button.getBoundingClientRect();
        return box.top >= dialog.top && box.bottom <= dialog.bottom;
      });`);
  }

  /** Resizes the current window and waits until the page has the new size. */
  async resize(width, height) {
    const before = await this.script('return [innerWidth, innerHeight].join()');
    await this.session.manage().window().setRect({ width, height });
    const wanted = await this.session.manage().window().getRect();
    if (wanted.width === width && wanted.height === height && before === `${width},${height}`) return;
    await this.until(
      async () => (await this.script('return [innerWidth, innerHeight].join()')) === `${width},${height}`,
      `the page at ${width}×${height}`,
    );
  }

  /**
   * Presses Tab through the page from its start and reports, for the controls inside `scope`,
   * which were never reached and which were reached without a visible focus ring.
   */
  async tabWalk(scope) {
    await this.script('document.activeElement?.blur(); window.getSelection()?.removeAllRanges();');
    const controls = await this.script(
      `return [...document.querySelector(arguments[0]).querySelectorAll('button, input, a[href], [tabindex="0"]')]
         .filter((control) => !control.disabled && control.getClientRects().length > 0).length`,
      scope,
    );
    const reached = new Set();
    const ringless = [];
    let first = null;
    let previous = null;
    for (let press = 0; press < controls + 40; press++) {
      await this.session.actions().sendKeys(keys.TAB).perform();
      const seen = await this.script(
        `const control = document.activeElement;
         if (!control || !control.closest(arguments[0])) return null;
         const all = [...document.querySelector(arguments[0]).querySelectorAll('button, input, a[href], [tabindex="0"]')];
         const style = getComputedStyle(control);
         const ring = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
         const name = control.getAttribute('aria-label') || control.closest('label')?.textContent || control.textContent;
         return { index: all.indexOf(control), ring, name: name.trim().slice(0, 60) };`,
        scope,
      );
      if (!seen) continue;
      // A time input stops the keyboard once per part; the walk ends when it comes round again.
      if (seen.index === first && previous !== first) break;
      first ??= seen.index;
      previous = seen.index;
      if (!reached.has(seen.index) && !seen.ring) ringless.push(seen.name);
      reached.add(seen.index);
    }
    return { controls, reached: reached.size, ringless };
  }

  /** The window handle whose page carries this label ("main" or "float"), once it exists. */
  async windowHandle(label) {
    const current = await this.session.getWindowHandle().catch(() => null);
    try {
      return await this.until(async () => {
        for (const handle of await this.session.getAllWindowHandles()) {
          await this.session.switchTo().window(handle);
          if ((await this.session.getCurrentUrl()).includes(`window=${label}`)) return handle;
        }
        return null;
      }, `the ${label} window`, 15000);
    } finally {
      if (current) await this.session.switchTo().window(current).catch(() => undefined);
    }
  }

  /** Runs `work` with the window of this label current, then goes back. */
  async inWindow(label, work) {
    const back = await this.session.getWindowHandle();
    await this.session.switchTo().window(await this.windowHandle(label));
    try {
      return await work();
    } finally {
      await this.session.switchTo().window(back);
    }
  }

  /** Scrolls every scrolled box of the page to its start or its end. */
  async scrollTo(where) {
    await this.script(
      `for (const box of [document.scrollingElement, ...document.querySelectorAll('*')]) {
         if (box && box.scrollHeight > box.clientHeight) box.scrollTop = arguments[0] === 'end' ? box.scrollHeight : 0;
       }`,
      where,
    );
  }

  /** Saves a screenshot of the current window once fonts, art and transitions have settled. */
  async screenshot(name) {
    await this.until(
      () =>
        this.script(`
          if (document.fonts.status !== 'loaded') return false;
          if (![...document.images].every((image) => image.complete)) return false;
          return document.getAnimations().every((animation) =>
            animation.playState !== 'running' || animation.effect?.getTiming().iterations === Infinity);`),
      `the page to settle for ${name}`,
    );
    // Two frames, so what settled is also painted.
    await this.session.executeAsyncScript('const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));');
    // Taken from the X window, as the user sees it: WebDriver's own screenshot waits for a
    // frame that a web view drawing without GL may not deliver.
    const title = (await this.session.getCurrentUrl()).includes('window=float') ? FLOAT_TITLE : MAIN_TITLE;
    const window = await this.until(async () => {
      for (const pid of kestroProcesses()) {
        const [id] = await windowIds(title, pid);
        if (id) return id;
      }
      return null;
    }, `the window "${title}"`);
    fs.mkdirSync(shotDir, { recursive: true });
    await sh('import', ['-window', window, path.join(shotDir, `${name}.png`)]);
  }
}

function xpathText(text) {
  if (!text.includes("'")) return `'${text}'`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}

const catalogues = {};

/** The catalogue's text for `key` in `language`, with its placeholders filled in. */
export function words(language, key, params = {}) {
  catalogues[language] ??= JSON.parse(fs.readFileSync(new URL(`../i18n/${language}.json`, import.meta.url), 'utf8'));
  const text = catalogues[language][key];
  if (typeof text !== 'string') throw new Error(`no text ${key} in ${language}`);
  return text.replace(/\{(\w+)\}/g, (whole, name) => (name in params ? String(params[name]) : whole));
}
