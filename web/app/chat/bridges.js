// The chat's two script bridges: the latest registered callback reference of each, and the calls
// page code makes through them. Without a registered bridge the calls answer null, false or
// nothing.
import { nameOf } from '../names.js';

const method = (name) => nameOf('CallbackMethods', name);
let engagementRef = null;
let workflowRef = null;

export function registerEngagementBridge(ref) {
  engagementRef = ref ?? null;
}

export function unregisterEngagementBridge() {
  engagementRef = null;
}

export function registerWorkflowBridge(ref) {
  workflowRef = ref ?? null;
}

export function unregisterWorkflowBridge() {
  workflowRef = null;
}

async function callEngagement(name, fallback, ...args) {
  if (engagementRef === null) return fallback;
  try {
    return await engagementRef.invokeMethodAsync(method(name), ...args);
  } catch {
    return fallback;
  }
}

export const engagement = Object.freeze({
  trackEngagement: (eventType, messageId, targetKey, payloadJson) =>
    callEngagement('TrackEngagement', null, eventType, messageId ?? null, targetKey, payloadJson ?? null),
  fetchFigureAnnotations: (first, second) => callEngagement('FetchFigureAnnotations', null, first, second),
  openCitationInViewer: (resourceId, versionId, page, quote, title) =>
    callEngagement('OpenCitationInViewer', false, resourceId, versionId ?? null, page ?? null, quote ?? null, title ?? null),
});

export const workflow = Object.freeze({
  // Rejects with the chat's failure: the page shows that the answers were not sent.
  sendWorkflowMessage(text, answersJson) {
    if (workflowRef === null) return Promise.resolve(null);
    return workflowRef.invokeMethodAsync(method('SendWorkflowMessage'), text, answersJson ?? null);
  },
});
