// A small W3C WebDriver client over fetch, enough to drive the client's window through
// WebKitWebDriver.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

const SCREENSHOT_NUDGE_MS = 100;
const TOGGLE_OUTLINE = `const style = document.documentElement.style;
  if (arguments[0]) style.setProperty('outline', '1px solid transparent');
  else style.removeProperty('outline');`;
const pause = (ms) => new Promise((resolve) => setTimeout(() => resolve(false), ms));

export class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value?.error ?? 'error'}: ${value?.message ?? ''}`);
    this.code = value?.error;
  }
}

async function send(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const { value } = await response.json();
  if (!response.ok) throw new WebDriverError(`${method} ${path}`, value);
  return value;
}

export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }

  #command(method, path, body) {
    return this.session.command(method, `/element/${this.id}${path}`, body);
  }

  click() {
    return this.#command('POST', '/click', {});
  }

  sendKeys(text) {
    return this.#command('POST', '/value', { text });
  }

  clear() {
    return this.#command('POST', '/clear', {});
  }

  text() {
    return this.#command('GET', '/text');
  }

  property(name) {
    return this.#command('GET', `/property/${name}`);
  }
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  // Starts a session whose browser is `binary` started with `args`.
  static async start(base, binary, args) {
    const value = await send(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } },
      },
    });
    return new Session(base, value.sessionId);
  }

  command(method, path, body) {
    return send(this.base, method, `/session/${this.id}${path}`, body);
  }

  quit() {
    return send(this.base, 'DELETE', `/session/${this.id}`);
  }

  navigate(url) {
    return this.command('POST', '/url', { url });
  }

  url() {
    return this.command('GET', '/url');
  }

  title() {
    return this.command('GET', '/title');
  }

  refresh() {
    return this.command('POST', '/refresh', {});
  }

  async find(selector) {
    const value = await this.command('POST', '/element', { using: 'css selector', value: selector });
    return new Element(this, value[ELEMENT]);
  }

  async findAll(selector) {
    const values = await this.command('POST', '/elements', { using: 'css selector', value: selector });
    return values.map((value) => new Element(this, value[ELEMENT]));
  }

  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // Base64 PNG of the window's page. WebKit takes it after the view's next presentation, and
  // in the client's drawing mode (no GL compositing) a page with nothing new to paint presents
  // nothing, so the screenshot would wait for the page's next change (docs/reliability.md).
  // While it waits, the root element's outline is switched between transparent and none: an
  // invisible change the view paints. The root is left as it was.
  async screenshot() {
    const shot = this.command('GET', '/screenshot');
    const answered = shot.then(() => true, () => true);
    let outlined = false;
    while (!(await Promise.race([answered, pause(SCREENSHOT_NUDGE_MS)]))) {
      outlined = !outlined;
      await this.execute(TOGGLE_OUTLINE, [outlined]).catch(() => {});
    }
    if (outlined) await this.execute(TOGGLE_OUTLINE, [false]).catch(() => {});
    return shot;
  }

  // Polls `probe` until it returns a truthy value; fails with `what` after `timeoutMs`.
  async waitFor(what, probe, timeoutMs = 10000) {
    const deadline = Date.now() + timeoutMs;
    let last;
    for (;;) {
      try {
        last = await probe();
        if (last) return last;
      } catch (error) {
        last = error;
      }
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} (last: ${last})`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  async waitForText(selector, expected, timeoutMs) {
    return this.waitFor(
      `${selector} to read "${expected}"`,
      async () => (await (await this.find(selector)).text()) === expected,
      timeoutMs,
    );
  }
}
