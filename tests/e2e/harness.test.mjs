// The harness a screen's journeys use (client.mjs), proven against this run's keyring, folders
// and dev server; the client executable it starts is proven by the other files.
import assert from 'node:assert/strict';
import { stat } from 'node:fs/promises';
import path from 'node:path';
import { describe, it } from 'node:test';

import {
  PREFERENCES_FILE, clientFolders, devServer, readKeyring, readPreferences, seedKeyring, writePreferences,
} from './client.mjs';

describe('the e2e harness', () => {
  it('seeds the private keyring and reads it back', async () => {
    const attributes = { application: 'velmora-e2e', account: 'ada' };
    assert.equal(await readKeyring(attributes), null);
    await seedKeyring(attributes, 'refresh-token-1');
    assert.equal(await readKeyring(attributes), 'refresh-token-1');
  });

  it('writes the preferences file privately inside the private HOME', async () => {
    await writePreferences({ culture: 'fr-FR' });
    assert.deepEqual(await readPreferences(), { culture: 'fr-FR' });
    const file = path.join(clientFolders.config, PREFERENCES_FILE);
    assert.ok(file.startsWith(clientFolders.home + path.sep));
    assert.equal((await stat(file)).mode & 0o777, 0o600);
  });

  it('tells the dev server what a route answers next', async () => {
    const route = 'POST /api/v1/auth/login';
    const login = () => fetch(new URL('api/v1/auth/login', devServer.address), { method: 'POST', body: '{}' });
    await devServer.reset();
    await devServer.force(route, { status: 503, body: 'down', times: 2 });
    for (let i = 0; i < 2; i += 1) {
      const response = await login();
      assert.deepEqual([response.status, await response.text()], [503, 'down']);
    }
    assert.notEqual((await login()).status, 503, 'only as often as asked');
    assert.equal((await devServer.requests())[route], 3);
  });

  it('makes a route stream part of its body and stop', async () => {
    const body = '{"item":1}\n{"item":2}\n';
    await devServer.force('POST /api/v1/auth/login', {
      status: 200, body, contentType: 'application/x-ndjson', stopAfterBytes: 11,
    });
    const response = await fetch(new URL('api/v1/auth/login', devServer.address), { method: 'POST', body: '{}' });
    assert.equal(response.status, 200);
    const reader = response.body.getReader();
    let received = '';
    await assert.rejects(async () => {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) return;
        received += Buffer.from(value).toString();
      }
    });
    assert.equal(received, body.slice(0, 11));
  });
});
