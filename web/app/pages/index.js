// Page functions of the pages screens. Export them here: they appear as velmora.pages.* and
// under /app/pages.js; add every name the C++ side calls to web/names.json.
export { launchConfetti } from './confetti.js';
export { scrollPosition, showScrollProgress } from './scrollGate.js';
export { celebrateBadge, celebrateGrandBadge, findDialog } from './badgeDialog.js';
