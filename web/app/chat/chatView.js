// The chat's transcript and floating bubble.
import { nameOf } from '../names.js';
import { hideElement, showElement, toggleElement } from '../shell/dialogs.js';

function transcript(documentRef) {
  return documentRef.getElementById(nameOf('ElementIds', 'ChatTranscript'));
}

// Scrolls the transcript to its newest message; nothing when no chat is shown.
export function scrollToEnd(documentRef = globalThis.document) {
  const element = transcript(documentRef);
  if (!element) return false;
  element.scrollTop = element.scrollHeight;
  return true;
}

// Prepares a chat that was just shown: its transcript starts at the newest message.
export function startChat(documentRef = globalThis.document) {
  return scrollToEnd(documentRef);
}

// The bubble's panel, by its element id. Hiding a panel that is not on the page does nothing
// (a citation hides it before it opens the viewer, wherever it was clicked).
export function showBubble(id) {
  showElement(id);
}

export function hideBubble(id) {
  hideElement(id);
}

export function toggleBubble(id) {
  return toggleElement(id);
}
