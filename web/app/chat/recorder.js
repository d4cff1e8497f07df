// Dictation in the page when the host records nothing itself: the microphone through
// MediaRecorder, with a level meter in the element the overlay hands over. One recording at a
// time; stop hands back the audio as AudioRecordingResult (base64Data, mimeType, size).
import { bytesToBase64 } from './base64.js';

const PreferredTypes = ['audio/mp4', 'audio/webm;codecs=opus', 'audio/webm'];

let current = null;

function supportedType(recorderClass) {
  return PreferredTypes.find((type) => recorderClass.isTypeSupported?.(type)) ?? '';
}

function startMeter(stream, element, global) {
  if (!element || !global.AudioContext) return () => {};
  const audio = new global.AudioContext();
  const analyser = audio.createAnalyser();
  analyser.fftSize = 256;
  audio.createMediaStreamSource(stream).connect(analyser);
  const samples = new Uint8Array(analyser.frequencyBinCount);
  let frame = 0;
  const draw = () => {
    analyser.getByteFrequencyData(samples);
    const level = samples.reduce((sum, v) => sum + v, 0) / (samples.length * 255);
    element.style.setProperty('--velmora-level', level.toFixed(3));
    frame = global.requestAnimationFrame(draw);
  };
  frame = global.requestAnimationFrame(draw);
  return () => {
    global.cancelAnimationFrame(frame);
    audio.close().catch(() => {});
  };
}

function finish(recording) {
  recording.stopMeter();
  for (const track of recording.stream.getTracks()) track.stop();
  if (current === recording) current = null;
}

export async function startRecording(visualizer, global = globalThis) {
  if (current) throw new Error('A recording is already running.');
  const stream = await global.navigator.mediaDevices.getUserMedia({ audio: true });
  const mimeType = supportedType(global.MediaRecorder);
  const recorder = new global.MediaRecorder(stream, mimeType ? { mimeType } : undefined);
  const recording = { recorder, stream, chunks: [], stopMeter: startMeter(stream, visualizer, global) };
  recorder.addEventListener('dataavailable', (event) => {
    if (event.data?.size) recording.chunks.push(event.data);
  });
  current = recording;
  recorder.start();
}

export async function stopRecording() {
  const recording = current;
  if (!recording) return null;
  const stopped = new Promise((resolve) => recording.recorder.addEventListener('stop', resolve, { once: true }));
  recording.recorder.stop();
  await stopped;
  finish(recording);
  const mimeType = recording.recorder.mimeType || recording.chunks[0]?.type || '';
  const blob = new Blob(recording.chunks, { type: mimeType });
  const bytes = new Uint8Array(await blob.arrayBuffer());
  return { base64Data: bytesToBase64(bytes), mimeType, size: bytes.length };
}

export function cancelRecording() {
  const recording = current;
  if (!recording) return;
  if (recording.recorder.state !== 'inactive') recording.recorder.stop();
  recording.chunks.length = 0;
  finish(recording);
}

// The page-global names of the same three, for a caller whose module import failed.
export const startRecordingFallback = startRecording;
export const stopRecordingFallback = stopRecording;
export const cancelRecordingFallback = cancelRecording;
