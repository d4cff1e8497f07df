// A small W3C WebDriver client over fetch, enough to drive the client's window through
// WebKitWebDriver.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The client's view draws without GL compositing. WebKit's screenshot command then waits for the
// page's next presentation, and a page that has nothing left to paint (no animation, no change)
// never presents again: the command, and every command after it, would wait forever. The window
// itself paints every change (only the automation's snapshot waits), so the screenshot is given
// a presentation: a corner pixel whose all but invisible grey changes in every frame until the
// screenshot is taken (a change that paints nothing, from transparent to transparent, is not
// enough).
const KEEP_PAINTING = `
  let pixel = document.getElementById('__webdriver-paint');
  if (!pixel) {
    pixel = document.createElement('div');
    pixel.id = '__webdriver-paint';
    pixel.setAttribute('aria-hidden', 'true');
    pixel.style.cssText = 'position:fixed;inset-block-start:0;inset-inline-start:0;inline-size:1px;block-size:1px;pointer-events:none;z-index:2147483647';
    document.documentElement.append(pixel);
  }
  let odd = false;
  const step = () => {
    if (!pixel.isConnected) return;
    odd = !odd;
    pixel.style.backgroundColor = odd ? 'rgb(128 128 128 / 4%)' : 'rgb(128 128 128 / 2%)';
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;
const STOP_PAINTING = "document.getElementById('__webdriver-paint')?.remove()";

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

  // Runs `script` with a callback as its last argument; resolves with what it passes the callback.
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // Resizes the window (its outer size, in CSS pixels).
  setWindowRect(width, height) {
    return this.command('POST', '/window/rect', { width, height });
  }

  // How long an asynchronous script may run before WebDriver gives up on it.
  setScriptTimeout(ms) {
    return this.command('POST', '/timeouts', { script: ms });
  }

  // Base64 PNG of the window's page (see KEEP_PAINTING).
  async screenshot() {
    const painting = await this.execute(KEEP_PAINTING).then(() => true, () => false);
    try {
      return await this.command('GET', '/screenshot');
    } finally {
      if (painting) await this.execute(STOP_PAINTING).catch(() => {});
    }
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
