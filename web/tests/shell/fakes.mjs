// Small stand-ins for the document and web storage, for page functions tested under Node.
export class FakeStorage {
  #items = new Map();
  get length() {
    return this.#items.size;
  }
  key(index) {
    return [...this.#items.keys()][index] ?? null;
  }
  getItem(key) {
    return this.#items.has(key) ? this.#items.get(key) : null;
  }
  setItem(key, value) {
    this.#items.set(key, String(value));
  }
  removeItem(key) {
    this.#items.delete(key);
  }
}

export class FakeElement {
  constructor(id, properties = {}) {
    this.id = id;
    this.hidden = false;
    this.clicks = 0;
    Object.assign(this, properties);
  }
  click() {
    this.clicks += 1;
  }
}

export class FakeDialog extends FakeElement {
  open = false;
  showModalCalls = 0;
  closeCalls = 0;
  showModal() {
    this.open = true;
    this.showModalCalls += 1;
  }
  close() {
    this.open = false;
    this.closeCalls += 1;
  }
}

export class FakeDocument {
  baseURI = 'app://velmora/';
  #elements = new Map();
  addElement(id, properties) {
    const element = new FakeElement(id, properties);
    this.#elements.set(id, element);
    return element;
  }
  addDialog(id) {
    const dialog = new FakeDialog(id);
    this.#elements.set(id, dialog);
    return dialog;
  }
  getElementById(id) {
    return this.#elements.get(id) ?? null;
  }
}

// A FakeDocument as globalThis.document for each test of the calling suite; the getter answers
// the current one.
export function useFakeDocument({ beforeEach, afterEach }) {
  let page;
  beforeEach(() => {
    page = new FakeDocument();
    globalThis.document = page;
  });
  afterEach(() => {
    delete globalThis.document;
  });
  return () => page;
}
