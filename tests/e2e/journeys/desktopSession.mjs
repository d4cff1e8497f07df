// The desktop around the client in the window journeys: the main window's X map state, and a
// stand-in status-icon host (the StatusNotifierWatcher the tests build) on the session bus.
import { execFile, spawn } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
// The window's title (the application's display name).
export const WINDOW_TITLE = 'Velmora';

// The X map state of the client's main window ("IsViewable", "IsUnMapped"), or null before it exists.
export async function windowState() {
  try {
    const { stdout } = await run('xwininfo', ['-name', WINDOW_TITLE]);
    return /Map State: (\w+)/.exec(stdout)?.[1] ?? null;
  } catch {
    return null;
  }
}

export async function waitForWindow(state, what, timeoutMs = 60000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if ((await windowState()) === state) return Date.now();
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Starts the stand-in watcher, reporting a status-icon host unless `host` is false; resolves once
// it owns its bus name. `item()` resolves with the bus name of the first item that registers.
export async function startStatusIconHost({ host = true } = {}) {
  const args = host ? ['--host'] : [];
  const child = spawn(process.env.VELMORA_E2E_STATUS_WATCHER, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = [];
  const waiters = [];
  let pending = '';
  child.stdout.on('data', (chunk) => {
    pending += chunk;
    const parts = pending.split('\n');
    pending = parts.pop();
    lines.push(...parts);
    for (const waiter of waiters.splice(0)) waiter();
  });
  const line = (prefix, what) =>
    new Promise((resolve, reject) => {
      const check = () => {
        const found = lines.find((text) => text.startsWith(prefix));
        if (found !== undefined) return resolve(found.slice(prefix.length));
        if (child.exitCode !== null) return reject(new Error(`the status watcher ended before ${what}`));
        waiters.push(check);
      };
      child.on('exit', check);
      check();
    });
  await line('ready', 'it was ready');
  return { child, item: () => line('item ', 'an item registered') };
}

// Stops the processes a journey started, by their PIDs, and waits until each has ended.
export async function stopProcesses(children) {
  for (const child of children) child.kill('SIGTERM');
  await Promise.all(children.map((child) => (child.exitCode === null ? new Promise((r) => child.on('exit', r)) : null)));
}

// Clicks an entry of the client's status-icon menu as the desktop's host does (a DBusMenu event).
export function clickStatusMenu(itemName, entryId) {
  return run('gdbus', ['call', '--session', '--dest', itemName, '--object-path', '/MenuBar',
    '--method', 'com.canonical.dbusmenu.Event', String(entryId), 'clicked', '<int32 0>', '0']);
}
