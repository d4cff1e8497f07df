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

describe('the namespace', () => {
  it('is defined for good: neither it nor an area nor a function can be replaced or changed', () => {
    const global = {};
    installPageModules(fakeBridge(), global);
    const attempts = [
      () => Object.defineProperty(global, 'velmora', { value: {} }),
      () => { global.velmora = {}; },
      () => { delete global.velmora; },
      () => { Areas.chat.startAnswerStream = () => {}; },
      () => Object.defineProperty(Areas, 'chat', { value: {} }),
      () => { Areas.chat.startAnswerStream.apply = () => {}; },
    ];
    for (const attempt of attempts) assert.throws(attempt, TypeError, String(attempt));
    assert.equal(global.velmora, Areas);
    for (const area of Object.values(Areas)) assert.ok(Object.isFrozen(area));
  });

  it('offers the page no way to open an address', () => {
    for (const name of ['openExternal', 'openAddress']) assert.equal(Areas.shell[name], undefined, name);
  });
});
