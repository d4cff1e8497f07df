// The chat input's text area: grows with its text up to a limit, and Enter sends (Shift+Enter
// breaks the line). Before the form is submitted the text area reports its text with a change
// event, so the component never sends a stale text.
const MaxHeightPx = 200;
const SetUpMarker = 'velmoraTextArea';

function grow(textArea) {
  textArea.style.height = 'auto';
  textArea.style.height = `${Math.min(textArea.scrollHeight, MaxHeightPx)}px`;
}

export function setupTextArea(textArea) {
  if (!textArea || typeof textArea.addEventListener !== 'function') throw new TypeError('setupTextArea needs the text area');
  if (textArea.dataset[SetUpMarker]) return false;
  textArea.dataset[SetUpMarker] = 'ready';
  textArea.addEventListener('input', () => grow(textArea));
  textArea.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' || event.shiftKey || event.isComposing) return;
    event.preventDefault();
    textArea.dispatchEvent(new Event('change', { bubbles: true }));
    textArea.form?.requestSubmit();
  });
  grow(textArea);
  return true;
}

// The page-global name of the same set-up, for a caller whose module import failed.
export const setupTextAreaFallback = setupTextArea;
