// Page functions of the answers screens, reached as velmora.answers.* and under /app/answers.js;
// every name the C++ side calls is in web/names.json. Loading the module defines the Markdown
// element.
import { defineMarkdownElement } from './markdownElement.js';

export { applyTheme, readTheme } from '../shell/theme.js';
export { registerDrugSummary, unregisterDrugSummary } from './drugSummary.js';
export {
  closeMenu,
  copyText,
  downloadPdf,
  downloadText,
  downloadWord,
  isMenuOpen,
  openMenu,
  printHandout,
  scrollProgressStrip,
  showModal,
  showNotification,
} from './services.js';

defineMarkdownElement();
