// Popover menus as desktop members expect them: a toggle opens its menu and focuses the first
// entry; Up and Down move between entries (wrapping), Home and End jump to the first and last,
// Enter and Space choose (the entry's own click), Tab leaves; Escape closes and gives focus back
// to the toggle; a click outside the menu and its toggle closes it. One menu is open at a time.
//
// A menu is the element the toggle's aria-controls names, else the toggle's next sibling. Menus
// that C++ opens and closes (the answer's feedback and export menus) go through openMenu and
// closeMenu; a toggle rendered with data-toggle="dropdown" (the thread history's row menu) is
// driven by the page alone, through installPopoverMenus.

const ENTRY = '[role="menuitem"], [role="menuitemradio"], [role="menuitemcheckbox"], button, a[href]';
const TOGGLE = '[data-toggle="dropdown"]';

// The open menu of each document: { toggle, menu }.
const openMenus = new WeakMap();

export function menuOf(toggle) {
  const id = toggle?.getAttribute?.('aria-controls');
  const menu = id ? toggle.ownerDocument.getElementById(id) : toggle?.nextElementSibling;
  if (!menu) throw new Error('The toggle has no menu.');
  return menu;
}

function entriesOf(menu) {
  return [...menu.querySelectorAll(ENTRY)].filter((entry) => !entry.disabled && !entry.hidden);
}

export function isOpen(toggle) {
  return !menuOf(toggle).hidden && toggle.getAttribute('aria-expanded') === 'true';
}

// Closes the menu of `toggle`; with returnFocus, the toggle takes the focus back.
export function closeMenu(toggle, { returnFocus = false } = {}) {
  const menu = menuOf(toggle);
  menu.hidden = true;
  toggle.setAttribute('aria-expanded', 'false');
  const documentRef = toggle.ownerDocument;
  if (openMenus.get(documentRef)?.toggle === toggle) openMenus.delete(documentRef);
  if (returnFocus) toggle.focus();
}

// The box that clips `element`: its nearest ancestor that scrolls or hides overflow, else the
// window.
function clipOf(element) {
  const view = element.ownerDocument.defaultView;
  for (let box = element.parentElement; box; box = box.parentElement) {
    const style = view.getComputedStyle(box);
    if (/(auto|scroll|hidden|clip)/.test(style.overflowY)) return box.getBoundingClientRect();
  }
  return { top: 0, bottom: view.innerHeight };
}

// A menu opens below its toggle; where the box it lives in has no room below and more room
// above, it opens above (as GTK's popovers flip). Whatever is left is scrolled into view.
function place(toggle, menu) {
  menu.removeAttribute('data-placement');
  const clip = clipOf(menu);
  const box = menu.getBoundingClientRect();
  const anchor = toggle.getBoundingClientRect();
  if (box.bottom > clip.bottom && anchor.top - clip.top > clip.bottom - anchor.bottom) {
    menu.setAttribute('data-placement', 'top');
  }
  menu.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
}

// Opens the menu of `toggle` (closing any other open menu) and focuses its first entry.
export function openMenu(toggle) {
  const documentRef = toggle.ownerDocument;
  installPopoverMenus(documentRef);
  const current = openMenus.get(documentRef);
  if (current && current.toggle !== toggle && current.toggle.isConnected) closeMenu(current.toggle);
  const menu = menuOf(toggle);
  if (!menu.getAttribute('role')) menu.setAttribute('role', 'menu');
  menu.hidden = false;
  toggle.setAttribute('aria-expanded', 'true');
  place(toggle, menu);
  openMenus.set(documentRef, { toggle, menu });
  entriesOf(menu)[0]?.focus({ preventScroll: true });
}

function moveFocus(menu, key, documentRef) {
  const entries = entriesOf(menu);
  if (entries.length === 0) return;
  const at = entries.indexOf(documentRef.activeElement);
  const last = entries.length - 1;
  const next = {
    ArrowDown: at < 0 || at === last ? 0 : at + 1,
    ArrowUp: at <= 0 ? last : at - 1,
    Home: 0,
    End: last,
  }[key];
  entries[next].focus();
}

function onKeyDown(event) {
  const documentRef = event.currentTarget;
  const open = openMenus.get(documentRef);
  if (!open) return;
  const { toggle, menu } = open;
  if (!toggle.isConnected || menu.hidden) {
    openMenus.delete(documentRef);
    return;
  }
  const inside = menu.contains(event.target) || toggle.contains(event.target);
  if (!inside) return;
  if (event.key === 'Escape') {
    event.preventDefault();
    event.stopPropagation();
    closeMenu(toggle, { returnFocus: true });
  } else if (['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.key)) {
    event.preventDefault();
    moveFocus(menu, event.key, documentRef);
  } else if (event.key === 'Tab' && menu.contains(event.target)) {
    closeMenu(toggle);
  }
}

function onPointerDown(event) {
  const documentRef = event.currentTarget;
  const open = openMenus.get(documentRef);
  if (!open) return;
  const { toggle, menu } = open;
  if (menu.contains(event.target) || toggle.contains(event.target)) return;
  closeMenu(toggle);
}

// A click on a page-driven toggle opens or closes its menu; a click on one of its entries
// closes it after the entry's own handler.
function onClick(event) {
  const target = event.target;
  if (!target || typeof target.closest !== 'function') return;
  const toggle = target.closest(TOGGLE);
  if (toggle) {
    if (isOpen(toggle)) closeMenu(toggle);
    else openMenu(toggle);
    return;
  }
  const open = openMenus.get(event.currentTarget);
  if (open?.toggle.matches(TOGGLE) && open.menu.contains(target) && target.closest(ENTRY)) {
    closeMenu(open.toggle);
  }
}

// Down on a closed page-driven toggle opens its menu.
function onToggleKey(event) {
  const toggle = event.target?.closest?.(TOGGLE);
  if (!toggle || event.key !== 'ArrowDown' || isOpen(toggle)) return;
  event.preventDefault();
  openMenu(toggle);
}

const installed = new WeakSet();

// Listens once per document (capture, so that a component's own handlers cannot hide the keys).
export function installPopoverMenus(documentRef = globalThis.document) {
  if (!documentRef || installed.has(documentRef)) return;
  installed.add(documentRef);
  documentRef.addEventListener('keydown', onKeyDown, true);
  documentRef.addEventListener('keydown', onToggleKey);
  documentRef.addEventListener('pointerdown', onPointerDown, true);
  documentRef.addEventListener('click', onClick);
}
