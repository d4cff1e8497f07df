// The page side of navigation: links inside the application and the back and forward buttons
// are first handed to C++ (whose location-changing handlers may refuse them); C++ moves the
// history or loads an address afresh. docs/component-protocol.md, "Navigation".

export const NavigationMessage = Object.freeze({
  Changing: 'nav.changing', // page -> C++: {k, uri, intercepted: true} or {k, uri, popstate: true, state}
  Go: 'nav.go', // C++ -> page: {k, uri, replace, state?}: history only, the page stays
  Load: 'nav.load', // C++ -> page: {k, uri, replace}: load the address afresh
});

export function startNavigation({ renderer, window = globalThis.window }) {
  const { document, history, location } = window;
  const baseUri = document.baseURI;

  document.addEventListener('click', (event) => {
    const href = interceptedHref(event, document, baseUri);
    if (href === null) return;
    event.preventDefault();
    renderer.send({ k: NavigationMessage.Changing, uri: href, intercepted: true });
  });

  window.addEventListener('popstate', (event) => {
    const state = event.state?.userState ?? null;
    renderer.send({ k: NavigationMessage.Changing, uri: location.href, popstate: true, state });
  });

  renderer.registerMessageHandler(NavigationMessage.Go, ({ uri, replace, state }) => {
    const entry = { userState: state ?? null };
    if (replace) history.replaceState(entry, '', uri);
    else history.pushState(entry, '', uri);
  });

  renderer.registerMessageHandler(NavigationMessage.Load, ({ uri, replace }) => {
    if (replace) location.replace(uri);
    else location.assign(uri);
  });
}

// The address of a plain left click on a link inside the application, else null (the page or
// the host deals with it: other windows, downloads, addresses outside, handled clicks).
function interceptedHref(event, document, baseUri) {
  if (event.defaultPrevented || event.button !== 0) return null;
  if (event.ctrlKey || event.shiftKey || event.altKey || event.metaKey) return null;
  const anchor = event.target?.closest?.('a[href]');
  if (!anchor) return null;
  const target = anchor.getAttribute('target');
  if ((target && target !== '_self') || anchor.hasAttribute('download')) return null;
  const href = new URL(anchor.getAttribute('href'), document.baseURI).href;
  const root = baseUri.endsWith('/') ? baseUri.slice(0, -1) : baseUri;
  if (href !== root && !href.startsWith(baseUri)) return null;
  return href;
}
