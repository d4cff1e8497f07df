import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import { PatchApplier, handlersOf } from '../../framework/patchApplier.js';
import { AttributeAppendHook, NodeKind as K, Op } from '../../framework/protocol.js';
import { createPage } from './support.mjs';

function setUp() {
  const page = createPage();
  const attached = [];
  const applier = new PatchApplier(page.root, { onEventTypeAttached: (type) => attached.push(type) });
  return { ...page, applier, attached };
}

describe('PatchApplier', () => {
  test('inserts nested descriptors, markup blocks and anchors before a reference node', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Anchor, 1]]]);
    applier.apply([Op.Insert, 0, 1, [
      [K.Element, 2, 'ul', ['class', 'list'], [[K.Element, 3, 'li', 0, [[K.Text, 4, 'a<b']]]]],
      [K.Markup, 5, '<b>x</b>tail'],
    ]]);
    assert.equal(root.innerHTML, '<ul class="list"><li>a&lt;b</li></ul><b>x</b>tail<!---->');
    assert.equal(applier.getNode(4).data, 'a<b');
  });

  test('moves and removes sibling runs, including every node of a markup block', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [
      [K.Text, 1, 'A'], [K.Markup, 2, '<i>1</i><i>2</i>'], [K.Anchor, 3], [K.Text, 4, 'Z'],
    ]]);
    applier.apply([Op.Move, 2, 3, 0, 1]);
    assert.equal(root.innerHTML, '<i>1</i><i>2</i><!---->AZ');
    applier.apply([Op.Move, 1, 1, 0, 0]);
    assert.equal(root.innerHTML, '<i>1</i><i>2</i><!---->ZA');
    applier.apply([Op.Remove, 2, 3]);
    assert.equal(root.innerHTML, 'ZA');
    assert.equal(applier.getNode(2), null);
    assert.equal(applier.getNode(3), null);
  });

  test('removing an element forgets the ids of its descendants', () => {
    const { applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Element, 1, 'div', 0, [[K.Element, 2, 'p', 0, [[K.Text, 3, 't']]]]]]]);
    applier.apply([Op.Remove, 1, 1]);
    assert.equal(applier.getNode(2), null);
    assert.throws(() => applier.apply([Op.SetText, 3, 'x']), /node 3 does not exist/);
  });

  test('sets, appends and removes attributes and text', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Element, 1, 'p', ['title', 'ab'], [[K.Text, 2, 'Hel']]]]]);
    applier.apply([Op.AppendText, 2, 'lo', Op.AppendAttribute, 1, 'title', 'cd', Op.SetAttribute, 1, 'id', 'x']);
    assert.equal(root.innerHTML, '<p title="abcd" id="x">Hello</p>');
    applier.apply([Op.RemoveAttribute, 1, 'title', Op.SetText, 2, 'Bye', Op.AppendAttribute, 1, 'data-new', 'v']);
    assert.equal(root.innerHTML, '<p id="x" data-new="v">Bye</p>');
  });

  test('hands an attribute append to an element that takes it, and sets any other the usual way', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Element, 1, 'p', ['data-text', 'ab', 'title', 't', 'lang', 'e']]]]);
    const taken = [];
    // Takes appends to data-text; answers nothing (not true) for lang.
    applier.getNode(1)[AttributeAppendHook] = (name, piece) => {
      if (name === 'lang') return undefined;
      if (name !== 'data-text') return false;
      taken.push(piece);
      return true;
    };
    applier.apply([
      Op.AppendAttribute, 1, 'data-text', 'cd', Op.AppendAttribute, 1, 'title', 'x',
      Op.AppendAttribute, 1, 'lang', 'n', Op.AppendAttribute, 1, 'data-text', 'ef',
    ]);
    assert.deepEqual(taken, ['cd', 'ef']);
    assert.equal(root.innerHTML, '<p data-text="ab" title="tx" lang="en"></p>');
  });

  test('sets value and checked as properties, after a select gets its options', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [
      [K.Element, 1, 'input', ['type', 'checkbox'], 0, 0, ['checked', true]],
      [K.Element, 2, 'select', 0, [
        [K.Element, 3, 'option', ['value', 'a'], [[K.Text, 4, 'A']]],
        [K.Element, 5, 'option', ['value', 'b'], [[K.Text, 6, 'B']]],
      ], 0, ['value', 'b']],
    ]]);
    assert.equal(applier.getNode(1).checked, true);
    assert.equal(applier.getNode(2).value, 'b');
    applier.apply([Op.SetProperty, 1, 'checked', false, Op.SetProperty, 2, 'value', 'a']);
    assert.equal(applier.getNode(1).checked, false);
    assert.equal(applier.getNode(2).value, 'a');
    assert.equal(root.querySelector('input').hasAttribute('checked'), false);
  });

  test('creates SVG elements and markup inside SVG in the SVG namespace', () => {
    const { applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Element, 1, 'svg', ['viewBox', '0 0 1 1'], [[K.Markup, 2, '<path d="M0"/>']]]]]);
    const svg = applier.getNode(1);
    assert.equal(svg.namespaceURI, 'http://www.w3.org/2000/svg');
    assert.equal(svg.firstChild.namespaceURI, 'http://www.w3.org/2000/svg');
    assert.equal(svg.outerHTML, '<svg viewBox="0 0 1 1"><path d="M0"></path></svg>');
  });

  test('parses markup inert', () => {
    const { window, applier } = setUp();
    window.ran = false;
    applier.apply([Op.Insert, 0, 0, [[K.Markup, 1, '<img src="x" onerror="window.ran = true"><script>window.ran = true</script>']]]);
    assert.equal(window.ran, false);
  });

  test('attaches and detaches handlers and reports each new event type', () => {
    const { applier, attached } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Element, 1, 'button', 0, 0, ['click', 7, 0]]]]);
    applier.apply([Op.AttachHandler, 1, 'keydown', 8, 3]);
    const handlers = handlersOf(applier.getNode(1));
    assert.deepEqual(handlers.get('click'), { id: 7, flags: 0 });
    assert.deepEqual(handlers.get('keydown'), { id: 8, flags: 3 });
    applier.apply([Op.DetachHandler, 1, 'click']);
    assert.equal(handlers.has('click'), false);
    assert.deepEqual(attached, ['click', 'keydown']);
  });

  test('sets the document title', () => {
    const { document, applier } = setUp();
    applier.apply([Op.SetTitle, 'Library - Velmora']);
    assert.equal(document.title, 'Library - Velmora');
  });

  test('inserts runs of same-shaped siblings, each with its own texts, ids and handlers', () => {
    const { root, applier } = setUp();
    const row = (id, label, cls) => [K.Element, id, 'tr', ['class', cls], [
      [K.Element, id + 1, 'td', ['class', 'id'], [[K.Text, id + 2, String(id)]]],
      [K.Element, id + 3, 'td', 0, [[K.Element, id + 4, 'a', 0, [[K.Text, id + 5, label]], ['click', id, 0]]]],
      [K.Anchor, id + 6],
    ]];
    applier.apply([Op.Insert, 0, 0, [row(10, 'one', ''), row(20, 'two', 'danger'), row(30, 'three', ''), [K.Text, 40, 'end']]]);
    applier.apply([Op.Insert, 0, 40, [row(50, '', ''), row(60, 'six', '')]]);
    const expected = [[10, 'one', ''], [20, 'two', 'danger'], [30, 'three', ''], [50, '', ''], [60, 'six', '']]
      .map(([id, label, cls]) => `<tr class="${cls}"><td class="id">${id}</td><td><a>${label}</a></td><!----></tr>`)
      .join('');
    assert.equal(root.innerHTML, `${expected}end`);
    for (const [id, label] of [[10, 'one'], [20, 'two'], [30, 'three'], [50, ''], [60, 'six']]) {
      assert.equal(applier.getNode(id + 2).data, String(id));
      assert.equal(applier.getNode(id + 5).data, label);
      assert.deepEqual(handlersOf(applier.getNode(id + 4)).get('click'), { id, flags: 0 });
      assert.equal(applier.getNode(id + 6).nodeType, 8);
    }
    applier.apply([Op.SetText, 65, 'changed', Op.SetAttribute, 30, 'class', 'x']);
    assert.equal(root.children[4].textContent, '60changed');
    assert.equal(root.children[0].getAttribute('class'), '');
    assert.equal(root.children[2].getAttribute('class'), 'x');
  });

  test('inserts runs of siblings with markup, properties and SVG', () => {
    const { root, applier } = setUp();
    const item = (id) => [K.Element, id, 'p', 0, [[K.Markup, id + 1, '<b>m</b>']]];
    const field = (id, value) => [K.Element, id, 'input', 0, 0, 0, ['value', value]];
    applier.apply([Op.Insert, 0, 0, [item(1), item(3), field(5, 'a'), field(6, 'b')]]);
    applier.apply([Op.Insert, 0, 0, [[K.Element, 7, 'svg', 0, [[K.Element, 8, 'circle']]], [K.Element, 9, 'svg', 0, [[K.Element, 10, 'circle']]]]]);
    assert.equal(root.innerHTML, '<p><b>m</b></p><p><b>m</b></p><input><input><svg><circle></circle></svg><svg><circle></circle></svg>');
    assert.equal(applier.getNode(5).value, 'a');
    assert.equal(applier.getNode(6).value, 'b');
    assert.equal(applier.getNode(10).namespaceURI, 'http://www.w3.org/2000/svg');
  });

  test('clears a parent whose children a run of removes takes away, and forgets their ids', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Element, 1, 'ul', 0, [
      [K.Element, 2, 'li', 0, [[K.Text, 3, 'a']]], [K.Element, 4, 'li', 0, [[K.Text, 5, 'b']]], [K.Element, 6, 'li'],
    ]], [K.Text, 7, 'after']]]);
    applier.apply([Op.Remove, 2, 2, Op.Remove, 4, 6, Op.SetText, 7, 'still here']);
    assert.equal(root.innerHTML, '<ul></ul>still here');
    for (const id of [2, 3, 4, 5, 6]) assert.equal(applier.getNode(id), null);
  });

  test('a run of removes that leaves children behind removes only its own nodes', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Text, 1, 'a'], [K.Text, 2, 'b'], [K.Text, 3, 'c'], [K.Anchor, 4]]]);
    applier.apply([Op.Remove, 3, 3, Op.Remove, 1, 1]);
    assert.equal(root.innerHTML, 'b<!---->');
    assert.equal(applier.getNode(2).data, 'b');
  });

  test('a remove that fails in a run still removes the nodes before it', () => {
    const { root, applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Text, 1, 'a'], [K.Text, 2, 'b'], [K.Text, 3, 'c']]]);
    assert.throws(() => applier.apply([Op.Remove, 1, 1, Op.Remove, 1, 1]), /node 1 does not exist/);
    assert.equal(root.innerHTML, 'bc');
    assert.throws(() => applier.apply([Op.Remove, 2, 2, Op.Remove, 3]), /ended early/);
    assert.equal(root.innerHTML, 'c');
  });

  test('rejects operations it cannot apply', () => {
    const { applier } = setUp();
    applier.apply([Op.Insert, 0, 0, [[K.Text, 1, 'a'], [K.Element, 2, 'div']]]);
    const cases = [
      [[99], /unknown operation 99/],
      [[Op.SetText, 5, 'x'], /node 5 does not exist/],
      [[Op.Remove, 2, 1], /not a run of siblings/],
      [[Op.SetText, 1], /ended early/],
    ];
    for (const [operations, message] of cases) assert.throws(() => applier.apply(operations), message);
  });
});
