// The chat's two script bridges: the page reaches C++ through the callback reference a bridge
// registered last, for as long as it stays registered.
import { nameOf } from '../names.js';

const registered = { engagement: null, guidance: null };

function register(kind, reference) {
  if (!reference || typeof reference.invokeMethodAsync !== 'function') throw new TypeError('a bridge registers a callback reference');
  registered[kind] = reference;
}

export function registerEngagementBridge(reference) {
  register('engagement', reference);
}

export function unregisterEngagementBridge() {
  registered.engagement = null;
}

export function registerGuidanceBridge(reference) {
  register('guidance', reference);
}

export function unregisterGuidanceBridge() {
  registered.guidance = null;
}

function call(kind, method, args) {
  const reference = registered[kind];
  if (reference === null) return Promise.reject(new Error(`No ${kind} bridge is registered.`));
  return reference.invokeMethodAsync(nameOf('CallbackMethods', method), ...args);
}

// For the page's own use (answers, citations, workflows).
export const engagement = Object.freeze({
  track: (eventType, messageId, targetKey, payloadJson) => call('engagement', 'TrackEngagement', [eventType, messageId ?? null, targetKey, payloadJson ?? null]),
  fetchFigureAnnotations: (first, second) => call('engagement', 'FetchFigureAnnotations', [first, second]),
  openCitationInViewer: (resourceId, versionId, page, quote, title) =>
    call('engagement', 'OpenCitationInViewer', [resourceId, versionId ?? null, page ?? null, quote ?? null, title ?? null]),
});

export const guidance = Object.freeze({
  sendWorkflowMessage: (text, answersJson) => call('guidance', 'SendWorkflowMessage', [text, answersJson]),
});

export function isBridgeRegistered(kind) {
  return registered[kind] !== null;
}
