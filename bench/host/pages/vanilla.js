// The benchmark's table in plain JavaScript: the same document and operations as the C++
// component (bench/host/BenchTable.cpp), for comparison in the same web view and origin.
const adjectives = ['pretty', 'large', 'big', 'small', 'tall', 'short', 'long', 'handsome', 'plain',
  'quaint', 'clean', 'elegant', 'easy', 'angry', 'crazy', 'helpful', 'mushy', 'odd', 'unsightly',
  'adorable', 'important', 'inexpensive', 'cheap', 'expensive', 'fancy'];
const colours = ['red', 'yellow', 'blue', 'green', 'pink', 'brown', 'purple', 'brown', 'white',
  'black', 'orange'];
const nouns = ['table', 'chair', 'house', 'bbq', 'desk', 'car', 'pony', 'cookie', 'sandwich',
  'burger', 'pizza', 'mouse', 'keyboard'];
const pick = (list) => list[Math.floor(Math.random() * list.length)];

let nextId = 1;
let rows = []; // {id, label, tr, labelNode}
let selected = null;

const app = document.getElementById('app');
app.innerHTML = `<div class="container">
  <button id="run" type="button">Create 1,000 rows</button>
  <button id="runlots" type="button">Create 10,000 rows</button>
  <button id="add" type="button">Append 1,000 rows</button>
  <button id="update" type="button">Update every 10th row</button>
  <button id="clear" type="button">Clear</button>
  <button id="swaprows" type="button">Swap rows</button>
  <table class="table test-data"><tbody id="tbody"></tbody></table></div>`;
const tbody = document.getElementById('tbody');

const template = document.createElement('template');
template.innerHTML = '<tr><td class="col-md-1"></td><td class="col-md-4"><a class="lbl"></a></td>'
  + '<td class="col-md-1"><a class="remove"><span class="remove" aria-hidden="true">x</span></a></td>'
  + '<td class="col-md-6"></td></tr>';

function createRow(id, label) {
  const tr = template.content.firstChild.cloneNode(true);
  tr.firstChild.textContent = String(id);
  const labelNode = tr.childNodes[1].firstChild;
  labelNode.textContent = label;
  const row = { id, label, tr, labelNode };
  tr.row = row;
  return row;
}

function build(count) {
  const built = [];
  for (let i = 0; i < count; i += 1) {
    built.push(createRow(nextId++, `${pick(adjectives)} ${pick(colours)} ${pick(nouns)}`));
  }
  return built;
}

function appendRows(list) {
  const fragment = document.createDocumentFragment();
  for (const row of list) fragment.append(row.tr);
  tbody.append(fragment);
}

function clear() {
  tbody.textContent = '';
  rows = [];
  selected = null;
}

const actions = {
  run: () => { clear(); rows = build(1000); appendRows(rows); },
  runlots: () => { clear(); rows = build(10000); appendRows(rows); },
  add: () => { const more = build(1000); rows = rows.concat(more); appendRows(more); },
  update: () => {
    for (let i = 0; i < rows.length; i += 10) {
      rows[i].label += ' !!!';
      rows[i].labelNode.textContent = rows[i].label;
    }
  },
  clear,
  swaprows: () => {
    if (rows.length <= 998) return;
    const a = rows[1];
    const b = rows[998];
    const afterB = b.tr.nextSibling;
    tbody.insertBefore(b.tr, a.tr);
    tbody.insertBefore(a.tr, afterB);
    rows[1] = b;
    rows[998] = a;
  },
};

app.addEventListener('click', (event) => {
  const button = event.target.closest('button');
  if (button && actions[button.id]) {
    actions[button.id]();
    return;
  }
  const link = event.target.closest('a');
  const tr = event.target.closest('tr');
  if (!link || !tr) return;
  if (link.classList.contains('lbl')) {
    if (selected) selected.tr.className = '';
    selected = tr.row;
    tr.className = 'danger';
  } else if (link.classList.contains('remove')) {
    rows.splice(rows.indexOf(tr.row), 1);
    if (selected === tr.row) selected = null;
    tr.remove();
  }
});
