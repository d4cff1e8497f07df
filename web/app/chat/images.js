// Images attached to a chat question: the page decodes the chosen file, scales it down to the
// largest size the server takes and re-encodes it as JPEG, keeping the copy as a blob address
// until C++ reads it for the upload and releases it.
import { bytesToBase64 } from './base64.js';

const MaxEdgePx = 2048;
const PreviewEdgePx = 256;
const ContentType = 'image/jpeg';
const Quality = 0.85;

const processedCopies = new Map();

function scaled(width, height, maxEdge) {
  const factor = Math.min(1, maxEdge / Math.max(width, height));
  return { width: Math.max(1, Math.round(width * factor)), height: Math.max(1, Math.round(height * factor)) };
}

function canvasWith(bitmap, size, documentRef) {
  const canvas = documentRef.createElement('canvas');
  canvas.width = size.width;
  canvas.height = size.height;
  const context = canvas.getContext('2d');
  context.fillStyle = '#fff';  // JPEG has no transparency: transparent parts become white
  context.fillRect(0, 0, size.width, size.height);
  context.drawImage(bitmap, 0, 0, size.width, size.height);
  return canvas;
}

function encoded(canvas) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => (blob ? resolve(blob) : reject(new Error('The image could not be encoded.'))), ContentType, Quality);
  });
}

// The image as a blob: bytes handed over as binary data (a large file never crosses as text),
// or a Base64 data address, read here: the page's policy lets fetch reach only the app and the
// server, not data: addresses.
function blobOf(dataUrl) {
  if (dataUrl instanceof Uint8Array) return new Blob([dataUrl]);
  const match = typeof dataUrl === 'string' ? /^data:(image\/[\w.+-]+);base64,/.exec(dataUrl) : null;
  if (!match) throw new TypeError('processImage takes an image as bytes or a Base64 data address');
  const binary = atob(dataUrl.slice(match[0].length));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return new Blob([bytes], { type: match[1] });
}

function decode(dataUrl) {
  const blob = blobOf(dataUrl);
  return createImageBitmap(blob);
}

// ProcessedImageResult: processedBlobUrl, previewDataUrl, width, height, fileSize, contentType.
export async function processImage(dataUrl, fileName, documentRef = globalThis.document) {
  const bitmap = await decode(dataUrl);
  try {
    const size = scaled(bitmap.width, bitmap.height, MaxEdgePx);
    const blob = await encoded(canvasWith(bitmap, size, documentRef));
    const preview = canvasWith(bitmap, scaled(bitmap.width, bitmap.height, PreviewEdgePx), documentRef).toDataURL(ContentType, 0.7);
    const processedBlobUrl = URL.createObjectURL(blob);
    processedCopies.set(processedBlobUrl, { blob, fileName: String(fileName ?? '') });
    return { processedBlobUrl, previewDataUrl: preview, width: size.width, height: size.height, fileSize: blob.size, contentType: ContentType };
  } finally {
    bitmap.close?.();
  }
}

// A processor object with the same processing, for callers that hold one.
export function createImageProcessor() {
  return { process: (dataUrl, fileName) => processImage(dataUrl, fileName) };
}

// Keeps a blob as a processed copy (for callers that made it elsewhere); its address.
export function keepProcessedCopy(blob, fileName = '') {
  const address = URL.createObjectURL(blob);
  processedCopies.set(address, { blob, fileName });
  return address;
}

// The processed copy's bytes in plain Base64; null when the address names no live copy.
export async function readProcessedImage(address) {
  const copy = processedCopies.get(address);
  if (!copy) return null;
  return bytesToBase64(new Uint8Array(await copy.blob.arrayBuffer()));
}

export function releaseProcessedImage(address) {
  if (!processedCopies.delete(address)) return false;
  URL.revokeObjectURL(address);
  return true;
}

// Opens the file chooser of the hidden file input with this id.
export function openFileChooser(id, documentRef = globalThis.document) {
  const input = documentRef.getElementById(id);
  if (!input || input.type !== 'file') throw new Error(`No file input #${id}.`);
  input.click();
}
