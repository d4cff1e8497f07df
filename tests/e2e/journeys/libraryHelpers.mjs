// What the library and viewer journeys share: a signed-in client, in-app navigation, citations
// opened the way an answer's citation link opens them, and the viewer's state.
import { execFile } from 'node:child_process';

import { devServer, seedKeyring, startClient } from '../client.mjs';

const SERVICE = 'org.velmora.Client';
const SCHEMA = 'org.velmora.Client.Secret';
const KEYS = ['access_token', 'refresh_token', 'user_id'];

export async function clearKeyring() {
  for (const key of KEYS) {
    await new Promise((resolve) => execFile('secret-tool', ['clear', 'service', SERVICE, 'key', key], () => resolve()));
  }
}

// Stores a session of the sample member as a sign-in would have.
export async function seedMemberSession() {
  const issued = await devServer.session('member');
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'access_token' }, issued.accessToken);
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'refresh_token' }, issued.refreshToken);
  await seedKeyring({ 'xdg:schema': SCHEMA, service: SERVICE, key: 'user_id' }, issued.userId);
}

export class ViewerClient {
  // The client with the sample member signed in, on a dev server without forced answers.
  static async startSignedIn() {
    await devServer.reset();
    await clearKeyring();
    await seedMemberSession();
    return ViewerClient.start();
  }

  static async start() {
    const client = new ViewerClient(await startClient());
    await client.waitForElement('[data-scope=chat]');
    return client;
  }

  constructor(session) {
    this.session = session;
  }

  quit() {
    return this.session.quit().catch(() => {});
  }

  execute(body, ...args) {
    return this.session.execute(`return (async (...args) => { ${body} })(...arguments);`, args);
  }

  async waitForElement(selector, timeoutMs = 15000) {
    await this.session.waitFor(
      selector,
      () => this.session.execute('return document.querySelector(arguments[0]) !== null', [selector]),
      timeoutMs,
    );
    return this.session.find(selector);
  }

  // A plain click on an in-app link, as the side bar's links are followed.
  follow(address) {
    return this.execute(
      `const link = document.createElement('a');
       link.href = args[0];
       document.body.append(link);
       link.click();
       link.remove();`,
      address,
    );
  }

  // What an answer's citation link does: the chat's citation callback.
  openCitation(resourceId, versionId, page, quote, title) {
    return this.execute(
      'return velmora.chat.engagement.openCitationInViewer(...args);',
      resourceId,
      versionId,
      page,
      quote,
      title,
    );
  }

  viewerState() {
    return this.execute('return velmora.library.viewerState();');
  }

  // The viewer's state once `test` holds; a timeout names the last state seen.
  async waitForViewer(what, test, timeoutMs = 15000) {
    let last = null;
    try {
      return await this.session.waitFor(
        what,
        async () => {
          last = await this.viewerState();
          return test(last) ? last : null;
        },
        timeoutMs,
      );
    } catch (error) {
      throw new Error(`${error.message}; the viewer: ${JSON.stringify(last)}`);
    }
  }

  async click(selector) {
    await (await this.waitForElement(selector)).click();
  }
}

// A resource entry for a document the dev server makes on the fly (id 9000 + its size in MB),
// for the figures of large documents.
export const largeResource = (mb) => ({
  resourceId: 9000 + mb,
  title: `Large reference ${mb} MB`,
  description: 'Made for measuring.',
  coverImageUrl: '',
  category: 'Benchmarks',
  order: mb,
  isNew: false,
  currentResourceVersionId: 90000 + mb,
  versionNumber: 1,
  versionDate: '2026-01-01T00:00:00Z',
  externalUrl: null,
});
