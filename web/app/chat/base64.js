// Bytes as plain Base64 text (no data-address prefix), in pieces small enough for the spread.
export function bytesToBase64(bytes) {
  let binary = '';
  const piece = 0x8000;
  for (let i = 0; i < bytes.length; i += piece) binary += String.fromCharCode(...bytes.subarray(i, i + piece));
  return btoa(binary);
}
