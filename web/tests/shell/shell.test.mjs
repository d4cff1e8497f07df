// The page modules' names table, global namespace and the shell's browser launcher.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { describe, it } from 'node:test';

import { Areas, installPageModules } from '../../app/index.js';
import { Names, nameOf, resolveFunction } from '../../app/names.js';

function fakeBridge(reply = () => null) {
  const requests = [];
  return {
    requests,
    request: async (kind, payload) => {
      requests.push([kind, payload]);
      return reply(kind, payload);
    },
  };
}

describe('the names table', () => {
  it('is the JSON file the C++ build reads, frozen', async () => {
    const table = JSON.parse(await readFile(new URL('../../names.json', import.meta.url), 'utf8'));
    assert.deepEqual(Names, table);
    assert.ok(Object.isFrozen(Names) && Object.isFrozen(Names.ScriptFunctions));
    assert.equal(nameOf('ElementIds', 'AppRoot'), 'app');
  });

  it('throws for a name that is not in it', () => {
    for (const [group, name] of [['ScriptFunctions', 'Missing'], ['Missing', 'OpenExternal'], ['ScriptFunctions', 'toString']]) {
      assert.throws(() => nameOf(group, name), /No name/, `${group}.${name}`);
    }
  });

  it('names script functions that the installed namespace holds', () => {
    const global = {};
    installPageModules(fakeBridge(), global);
    for (const name of Object.values(Names.ScriptFunctions)) {
      assert.equal(typeof resolveFunction(global, name), 'function', name);
    }
    assert.equal(resolveFunction(global, 'velmora.shell.noSuchFunction'), undefined);
    assert.equal(global.velmora, Areas);
  });
});

describe('openExternal', () => {
  it('asks the host to open the address', async () => {
    const bridge = fakeBridge();
    installPageModules(bridge, {});
    await Areas.shell.openExternal('https://example.org/help');
    assert.deepEqual(bridge.requests, [[Names.BridgeKinds.OpenExternal, 'https://example.org/help']]);
  });

  it('passes the host refusal on and refuses what is not an address', async () => {
    installPageModules(fakeBridge(() => { throw new Error('only https addresses open in the browser'); }), {});
    await assert.rejects(Areas.shell.openExternal('http://example.org/'), /only https/);
    await assert.rejects(Areas.shell.openExternal(42), TypeError);
  });
});
