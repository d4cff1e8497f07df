// Page functions of the chat screens. Exported here they appear as velmora.chat.* and under
// /app/chat.js (also the module the chat input imports for its text area, images and
// recorder); every name the C++ side calls is in web/names.json.
export { abortAnswerStream, startAnswerStream } from './answerStream.js';
export { hideBubble, showBubble, toggleBubble } from './bubble.js';
export {
  engagement,
  registerEngagementBridge,
  registerWorkflowBridge,
  unregisterEngagementBridge,
  unregisterWorkflowBridge,
  workflow,
} from './bridges.js';
export { scrollToEnd, startChat } from './chatView.js';
export { createImageProcessor, openFileChooser, processImage, readProcessedImage, releaseProcessedImage } from './images.js';
export { cancelRecording, cancelRecordingFallback, startRecording, startRecordingFallback, stopRecording, stopRecordingFallback } from './recorder.js';
export { setupTextArea, setupTextAreaFallback } from './textArea.js';
