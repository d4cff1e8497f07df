// A short burst of confetti over the page: coloured pieces that fall for `durationMs` and are
// then removed. Resolves as soon as the burst has started. Nothing is drawn for members who
// asked for reduced motion.
const COLOURS = ['#e4572e', '#f3a712', '#29335c', '#669bbc', '#a8c686'];
const PIECES = 60;
export const CONFETTI_CLASS = 'pages-confetti';

export function launchConfetti(durationMs, global = globalThis) {
  const duration = Math.max(0, Math.min(10000, Number(durationMs) || 0));
  if (global.matchMedia?.('(prefers-reduced-motion: reduce)').matches) return Promise.resolve();
  const document = global.document;
  const layer = document.createElement('div');
  layer.className = CONFETTI_CLASS;
  layer.setAttribute('aria-hidden', 'true');
  for (let index = 0; index < PIECES; index += 1) {
    const piece = document.createElement('span');
    piece.style.setProperty('--x', `${Math.round(Math.random() * 100)}vw`);
    piece.style.setProperty('--delay', `${Math.round(Math.random() * duration * 0.4)}ms`);
    piece.style.setProperty('--fall', `${duration}ms`);
    piece.style.backgroundColor = COLOURS[index % COLOURS.length];
    layer.append(piece);
  }
  document.body.append(layer);
  global.setTimeout(() => layer.remove(), duration + duration * 0.4);
  return Promise.resolve();
}
