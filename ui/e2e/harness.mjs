// Drives the real desktop program through WebKitWebDriver: starts the driver, opens a session
// on the program (run through kestro-at-clock.sh so the clock can be set), and offers the
// few page operations the tests need. Run inside desktop/tests/e2e/desktop-env.sh.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath } from 'node:url';
import { By, Capabilities, WebDriver, until } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';

const here = fileURLToPath(new URL('.', import.meta.url));
export const root = fileURLToPath(new URL('../../', import.meta.url));
export const programPath = process.env.KESTRO_E2E_PROGRAM ?? `${root}build/release/desktop/program/kestro`;
export const cliPath = process.env.KESTRO_E2E_CLI ?? `${root}build/release/cli/kestro-cli`;
export const shotDir = process.env.KESTRO_E2E_SHOTS ?? `${root}build/e2e-shots`;

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

/** Runs a command exactly as a page of the main window would, on the program's data folder. */
export function cli(command, args = {}) {
  const out = execFileSync(cliPath, ['call', command, JSON.stringify(args)], { encoding: 'utf8' });
  return JSON.parse(out);
}

export async function startProgram({ clock } = {}) {
  const port = await freePort();
  // The driver starts the program with its own environment: it carries the program and clock.
  const env = { ...process.env, KESTRO_E2E_BIN: programPath };
  if (clock) env.KESTRO_E2E_CLOCK = clock;
  else delete env.KESTRO_E2E_CLOCK;
  const driverProcess = spawn('WebKitWebDriver', [`--port=${port}`], {
    env,
    stdio: process.env.KESTRO_E2E_VERBOSE ? 'inherit' : 'ignore',
  });
  for (let i = 0; i < 100; i++) {
    try {
      await fetch(`http://127.0.0.1:${port}/status`);
      break;
    } catch {
      await sleep(50);
    }
  }
  // No browser name: the driver would compare it with the wrapper's, not the program's.
  const executor = new Executor(new HttpClient(`http://127.0.0.1:${port}`));
  const driver = WebDriver.createSession(
    executor,
    new Capabilities({ 'webkitgtk:browserOptions': { binary: `${here}kestro-at-clock.sh`, args: ['--automation'] } }),
  );
  const app = new App(driver);
  if (process.env.KESTRO_E2E_VERBOSE) {
    console.log('windows', await driver.getAllWindowHandles(), await driver.getCurrentUrl());
    console.log((await driver.getPageSource()).slice(0, 800));
  }
  await app.waitForMain();
  return {
    app,
    driver,
    async stop() {
      // Ending the session closes the program's windows; the program may already be gone.
      await driver.quit().catch(() => undefined);
      driverProcess.kill();
    },
  };
}

export class App {
  constructor(driver) {
    this.driver = driver;
  }

  async waitForMain() {
    const { driver } = this;
    for (const handle of await driver.getAllWindowHandles()) {
      await driver.switchTo().window(handle);
      const url = await driver.getCurrentUrl();
      if (url.includes('window=main')) break;
    }
    await driver.wait(until.elementLocated(By.css('.shell, .onboarding')), 15000);
  }

  /** Calls a command through the page's own channel, as the page would. */
  async command(command, args = {}) {
    return this.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.kestro.postMessage({ command: arguments[0], args: arguments[1] })
         .then((reply) => done({ ok: JSON.parse(reply) }), (error) => done({ error: String(error?.message ?? error) }));`,
      command,
      args,
    );
  }

  /** The first button named so (by its text or label), inside the first element matching within. */
  async button(name, within = 'body') {
    const scope = await this.driver.wait(until.elementLocated(By.css(within)), 10000);
    const xpath = `.//button[normalize-space(.)=${xpathText(name)} or @aria-label=${xpathText(name)}]`;
    await this.driver.wait(async () => (await scope.findElements(By.xpath(xpath))).length > 0, 10000, `no button "${name}" in ${within}`);
    return scope.findElement(By.xpath(xpath));
  }

  async click(name, within = 'body') {
    await retryStale(async () => {
      const element = await this.button(name, within);
      await this.driver.wait(until.elementIsEnabled(element), 5000);
      await element.click();
    });
  }

  /** Clicks the first element matching css, found again if a refresh replaced it. */
  async clickCss(css) {
    await retryStale(async () => {
      const element = await this.driver.wait(until.elementLocated(By.css(css)), 10000);
      await element.click();
    });
  }

  async text(css) {
    return retryStale(async () => {
      const element = await this.driver.wait(until.elementLocated(By.css(css)), 10000);
      return element.getText();
    });
  }

  /** The texts of every element matching css right now. */
  async texts(css) {
    return retryStale(async () => {
      const elements = await this.driver.findElements(By.css(css));
      return Promise.all(elements.map((element) => element.getText()));
    });
  }

  /** Waits for a condition; a condition that met a replaced element is simply asked again. */
  async until(condition, message, timeout = 10000) {
    await this.driver.wait(async () => {
      try {
        return await condition();
      } catch (error) {
        if (isStale(error)) return false;
        throw error;
      }
    }, timeout, message);
  }

  /** Waits until an element matched by css shows exactly this text. */
  async waitForText(css, expected, timeout = 10000) {
    await this.until(
      async () => (await this.texts(css)).some((text) => text.trim() === expected),
      `no ${css} showing "${expected}"`,
      timeout,
    );
  }

  async typeInto(css, text) {
    await retryStale(async () => {
      const field = await this.driver.wait(until.elementLocated(By.css(css)), 10000);
      await field.clear();
      await field.sendKeys(text);
    });
  }

  async resize(width, height) {
    await this.driver.manage().window().setRect({ width, height });
    await sleep(300);
  }

  async screenshot(name) {
    mkdirSync(shotDir, { recursive: true });
    await sleep(1300); // let the art and the mist finish fading
    writeFileSync(`${shotDir}/${name}.png`, await this.driver.takeScreenshot(), 'base64');
  }
}

// The page redraws from every refetch, so an element found a moment ago may have been replaced.
const isStale = (error) => error?.name === 'StaleElementReferenceError' || /stale/i.test(String(error?.message));

async function retryStale(action, attempts = 5) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await action();
    } catch (error) {
      if (!isStale(error) || attempt >= attempts) throw error;
      await sleep(100);
    }
  }
}

function xpathText(text) {
  if (!text.includes("'")) return `'${text}'`;
  return `concat('${text.split("'").join(`', "'", '`)}')`;
}
