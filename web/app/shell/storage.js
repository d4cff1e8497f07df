// The page's web storage for what C++ keeps between screens of one run (the question a
// signed-out member asked, and its thread). It lives in the session's storage, not the
// persistent one, and every item belongs to the member who was signed in when it was written:
// binding another member, or clearing at logout, drops them, so one member's question or thread
// never reaches another.
const Prefix = 'velmora:';
const OwnerKey = 'velmora#owner';

function storageOf(global) {
  const storage = global.sessionStorage;
  if (!storage) throw new Error('This page has no session storage.');
  return storage;
}

function checkKey(key) {
  if (typeof key !== 'string' || key === '') throw new TypeError('a storage key is a non-empty text');
  return Prefix + key;
}

// The stored text, or null when nothing is stored under `key`.
export function readStorage(key, global = globalThis) {
  return storageOf(global).getItem(checkKey(key));
}

// Stores `value` as text (a number in decimal; null and undefined as "null").
export function writeStorage(key, value, global = globalThis) {
  storageOf(global).setItem(checkKey(key), value === null || value === undefined ? 'null' : String(value));
}

export function removeStorage(key, global = globalThis) {
  storageOf(global).removeItem(checkKey(key));
}

function removeItems(storage) {
  const keys = [];
  for (let i = 0; i < storage.length; i += 1) {
    const key = storage.key(i);
    if (key !== null && key.startsWith(Prefix)) keys.push(key);
  }
  for (const key of keys) storage.removeItem(key);
}

// Removes every item and the owner (logout).
export function clearStorage(global = globalThis) {
  const storage = storageOf(global);
  removeItems(storage);
  storage.removeItem(OwnerKey);
}

// Makes `userId` the owner of the items from now on. Items written under another member are
// removed first; items written before anybody was bound in this session (a member who was not
// signed in yet) go to the member who signs in. Answers whether items were removed.
export function bindStorageToUser(userId, global = globalThis) {
  if (typeof userId !== 'string' || userId === '') throw new TypeError('a member is bound by a non-empty id');
  const storage = storageOf(global);
  const owner = storage.getItem(OwnerKey);
  const removed = owner !== null && owner !== userId;
  if (removed) removeItems(storage);
  storage.setItem(OwnerKey, userId);
  return removed;
}
