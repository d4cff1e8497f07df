// What an end-to-end test needs around the client it drives (run-e2e.sh sets the scene): start
// the client executable in a WebDriver session, steer the dev server through its test-control
// routes, seed the private keyring and the preferences file before the client starts, and read
// what the client wrote into its private HOME.
//
//   const client = await startClient();             // the executable run-e2e.sh was given
//   await devServer.force('POST /api/v1/auth/login', { status: 500 });
//   await seedKeyring({ service: 'velmora', account: 'ada' }, 'refresh-token');
//   await writePreferences({ culture: 'fr' });
import { execFile, spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';

import { Session } from './webdriver.mjs';

const env = process.env;
const run = promisify(execFile);

// The private folders of this run (run-e2e.sh made them; the client writes nowhere else).
export const clientFolders = Object.freeze({
  home: env.HOME,
  config: env.XDG_CONFIG_HOME,
  data: env.XDG_DATA_HOME,
  cache: env.XDG_CACHE_HOME,
  work: env.VELMORA_E2E_WORK,
});

// Where the client keeps its preferences, relative to the config folder.
export const PREFERENCES_FILE = 'velmora/preferences.json';

// Starts the client in a new WebDriver session (args: its command line; --automation lets
// WebDriver drive the view). Quit the session at the end of the test file.
export function startClient({ args = ['--automation'], binary = env.VELMORA_E2E_CLIENT } = {}) {
  if (!binary) throw new Error('VELMORA_E2E_CLIENT is not set: run the tests through run-e2e.sh');
  return Session.start(env.VELMORA_E2E_WEBDRIVER, binary, args);
}

async function control(method, route, body) {
  const response = await fetch(new URL(route, env.VELMORA_E2E_DEVSERVER), {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${await response.text()}`);
  return response.status === 204 ? null : response.json();
}

// The dev server the client talks to, and its test-control routes.
export const devServer = Object.freeze({
  address: env.VELMORA_E2E_DEVSERVER,
  // What `route` ("GET /api/v1/...", as mounted) answers next: {status, body, contentType,
  // times, delayMs, stopAfterBytes}. status 0 answers normally after the delay;
  // stopAfterBytes >= 0 streams the body and ends the connection after that many bytes.
  force: (route, answer) => control('POST', '/test-control/force', { route, ...answer }),
  reset: () => control('POST', '/test-control/reset'),
  requests: () => control('GET', '/test-control/requests'),
  engagement: () => control('GET', '/test-control/engagement'),
  // How streamed chat answers go out: {paceMs, stopAfterItems} (-1: the whole answer).
  stream: (settings) => control('POST', '/test-control/stream', settings),
  // A signed-in session of a sample user: {userId, accessToken, refreshToken}.
  session: (userName, accessTokenSeconds) =>
    control('POST', '/test-control/session', { userName, accessTokenSeconds }),
});

function attributeArguments(attributes) {
  return Object.entries(attributes).flatMap(([name, value]) => [name, String(value)]);
}

// Stores a secret in the run's keyring under the given attributes, as the client's keychain
// would find it.
export async function seedKeyring(attributes, secret, label = 'Velmora e2e') {
  const child = execFile('secret-tool', ['store', `--label=${label}`, ...attributeArguments(attributes)]);
  const done = new Promise((resolve, reject) => {
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`secret-tool store: exit ${code}`))));
  });
  child.stdin.end(secret);
  await done;
}

// The secret stored under the attributes, or null.
export async function readKeyring(attributes) {
  try {
    const { stdout } = await run('secret-tool', ['lookup', ...attributeArguments(attributes)]);
    return stdout;
  } catch {
    return null;
  }
}

// Makes a recording program the desktop's default browser for https addresses (a desktop entry
// and mimeapps.list in the private XDG folders, where GIO looks them up): each address the client
// hands to the browser is appended to a file. Call before the client starts; resolves with a
// function that reads the addresses opened so far.
export async function recordBrowserLaunches() {
  const log = path.join(clientFolders.work, 'browser-launches.log');
  const browser = path.join(clientFolders.work, 'recording-browser.sh');
  await writeFile(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
  const applications = path.join(clientFolders.data, 'applications');
  await mkdir(applications, { recursive: true });
  await writeFile(path.join(applications, 'velmora-e2e-browser.desktop'), [
    '[Desktop Entry]', 'Type=Application', 'Name=Recording browser', `Exec=${browser} %u`,
    'MimeType=x-scheme-handler/https;', 'NoDisplay=true', '',
  ].join('\n'));
  await writeFile(path.join(clientFolders.config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=velmora-e2e-browser.desktop\n');
  await writeFile(log, '');
  return async () => (await readFile(log, 'utf8').catch(() => '')).split('\n').filter(Boolean);
}

// Writes the preferences file before the client starts (private, as the client writes it).
export async function writePreferences(preferences, file = PREFERENCES_FILE) {
  const target = path.join(clientFolders.config, file);
  await mkdir(path.dirname(target), { recursive: true, mode: 0o700 });
  await writeFile(target, JSON.stringify(preferences), { mode: 0o600 });
}

// The text of a file the client wrote, relative to one of clientFolders; null when absent.
export async function readClientFile(relative, folder = 'config') {
  return readFile(path.join(clientFolders[folder], relative), 'utf8').catch(() => null);
}

// The client's start-up stamps (VELMORA_FIRST_PAINT_STAMP, set for the journeys that read them):
// the lines written since the last clear, as [event, milliseconds] pairs.
export async function readFirstPaintStamps() {
  const file = env.VELMORA_FIRST_PAINT_STAMP;
  if (!file) throw new Error('VELMORA_FIRST_PAINT_STAMP is not set for this journey');
  const text = await readFile(file, 'utf8').catch(() => '');
  return text.split('\n').filter((line) => line !== '').map((line) => line.split(' '));
}

export async function clearFirstPaintStamps() {
  await writeFile(env.VELMORA_FIRST_PAINT_STAMP, '');
}

// The GTK theme variant of the client's window as GTK announces it to the X server
// (_GTK_THEME_VARIANT: "dark" while GTK's dark preference is on, else null).
export async function windowThemeVariant() {
  const { stdout: windows } = await run('xdotool', ['search', '--name', '^Velmora$']);
  for (const id of windows.split('\n').filter(Boolean)) {
    const { stdout } = await run('xprop', ['-id', id, '_GTK_THEME_VARIANT']);
    const variant = /= "(.*)"/.exec(stdout);
    if (variant) return variant[1];
  }
  return null;
}

// A stand-in for the desktop's settings portal on the run's session bus
// (tests/support/settings-portal; VELMORA_SETTINGS_PORTAL names it): `set(scheme)` switches the
// desktop's colour scheme (0 no preference, 1 dark, 2 light) and resolves once the change is
// signalled; `stop()` ends it.
export async function startSettingsPortal(colorScheme = 0) {
  const child = spawn(env.VELMORA_SETTINGS_PORTAL, ['--color-scheme', String(colorScheme)],
    { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout })[Symbol.asyncIterator]();
  const expect = async (expected) => {
    const { value } = await lines.next();
    if (value !== expected) throw new Error(`the settings portal said ${value}, not ${expected}`);
  };
  await expect('ready');
  return {
    set: async (scheme) => {
      child.stdin.write(`${scheme}\n`);
      await expect('ok');
    },
    stop: async () => {
      child.stdin.end();
      await new Promise((resolve) => (child.exitCode !== null ? resolve() : child.on('exit', resolve)));
    },
  };
}

export async function readPreferences(file = PREFERENCES_FILE) {
  const text = await readClientFile(file);
  return text === null ? null : JSON.parse(text);
}

// The client's keyring entries of a signed-in member.
export const CLIENT_KEYRING = Object.freeze({ service: 'org.velmora.Client', schema: 'org.velmora.Client.Secret' });

// Stores a dev-server session of `userName` as a sign-in would have.
export async function seedSession(userName, accessTokenSeconds) {
  const issued = await devServer.session(userName, accessTokenSeconds);
  const entry = (key) => ({ 'xdg:schema': CLIENT_KEYRING.schema, service: CLIENT_KEYRING.service, key });
  await seedKeyring(entry('access_token'), issued.accessToken);
  await seedKeyring(entry('refresh_token'), issued.refreshToken);
  await seedKeyring(entry('user_id'), issued.userId);
  return issued;
}

// The element once the client's page shows it.
export async function waitForElement(session, selector) {
  await session.waitFor(selector, () =>
    session.execute('return document.querySelector(arguments[0]) !== null', [selector]));
  return session.find(selector);
}

// The dev server's one visible event; the menu adds its link after its first render, which moves
// the links below it.
const MENU_EVENT_LINK = '.nav-menu a[href="annual-meeting"]';

// Clicks a link of the navigation menu once the menu has its late entries: a click aimed while the
// event link is inserted would land on whatever has moved under the pointer.
export async function clickMenuLink(session, href) {
  await waitForElement(session, MENU_EVENT_LINK);
  await (await waitForElement(session, `.nav-menu a[href="${href}"]`)).click();
}

// A journey's hooks: a fresh dev server and a signed-in member before each test, the client
// closed after it. `current` is the test's session holder ({ session }).
export function signedInJourney({ beforeEach, afterEach }, current) {
  beforeEach(async () => {
    await devServer.reset();
    await seedSession('member');
  });
  afterEach(async () => {
    await current.session?.quit().catch(() => {});
    current.session = undefined;
  });
}
