// The chat's transcript.
import { nameOf } from '../names.js';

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
