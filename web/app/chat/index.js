// Page functions of the chat screens. Export them here: they appear as velmora.chat.* and
// under /app/chat.js; add every name the C++ side calls to web/names.json.
export { startAnswerStream } from './answerStream.js';
export { hideBubble, showBubble, toggleBubble } from './bubble.js';
export {
  engagement,
  registerEngagementBridge,
  registerWorkflowBridge,
  unregisterEngagementBridge,
  unregisterWorkflowBridge,
  workflow,
} from './bridges.js';
