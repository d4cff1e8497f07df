// The plain test page of the end-to-end tests: each control exercises one path between the
// page and the host and writes what happened into the document for WebDriver to read.
import { HostBridge } from '../../../web/host/HostBridge.js';

const $ = (id) => document.getElementById(id);

function show(id, text) {
  $(id).textContent = text;
}

async function fetchStatus(url) {
  try {
    const response = await fetch(url);
    return `${response.status} ${(await response.json()).status}`;
  } catch {
    return 'blocked';
  }
}

async function start() {
  const bridge = new HostBridge();
  const session = await bridge.connect();
  const { apiBase } = await bridge.request('config', {});
  const api = new URL(apiBase);

  $('echo-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    const reply = await bridge.request('echo', { text: $('echo-input').value });
    show('echo-result', reply.text);
  });
  $('load-image').addEventListener('click', async () => {
    const { url } = await bridge.request('image', {});
    const image = $('image');
    image.onload = () => show('image-size', `${image.naturalWidth}x${image.naturalHeight}`);
    image.onerror = () => show('image-size', 'failed');
    image.src = url;
  });
  $('binary-headers').addEventListener('click', async () => {
    const results = [];
    for (const type of ['image/png', 'text/html', 'image/svg+xml']) {
      const { url } = await bridge.request('binary', { type });
      const { headers } = await fetch(url);
      const policy = headers.has('content-security-policy') ? 'policy' : 'no policy';
      results.push(`${type}: ${headers.get('content-type')}, ${policy}`);
    }
    show('binary-result', results.join('; '));
  });
  $('fetch-api').addEventListener('click', async () => {
    show('api-result', await fetchStatus(new URL('health', api)));
  });
  $('fetch-foreign').addEventListener('click', async () => {
    // The same server under another name: only the content-security policy stands in the way.
    const foreign = new URL(api);
    foreign.hostname = 'localhost';
    show('foreign-result', await fetchStatus(new URL('health', foreign)));
  });
  $('download').addEventListener('click', () => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(['saved by the page\n'], { type: 'text/plain' }));
    link.download = 'notes.txt';
    document.body.append(link);
    link.click();
    link.remove();
  });
  $('file-input').addEventListener('change', async () => {
    const [file] = $('file-input').files;
    show('file-result', `${file.name}:${(await file.text()).trim()}`);
  });
  $('crash').addEventListener('click', () => bridge.request('crash', {}));

  show('session', session);
  show('status', 'connected');
}

start().catch((error) => show('status', `failed: ${error.message}`));
