// The arguments of a DOM event as the C++ event-argument classes read them. Fields are picked by
// what the event has (not by its class), so events of any window or realm read the same.

function pick(target, event, names) {
  for (const name of names) {
    if (name in event) target[name] = event[name];
  }
}

const mouseFields = ['clientX', 'clientY', 'screenX', 'screenY', 'offsetX', 'offsetY', 'pageX', 'pageY',
  'detail', 'button', 'buttons', 'ctrlKey', 'shiftKey', 'altKey', 'metaKey'];
const pointerFields = ['pointerId', 'width', 'height', 'pressure', 'tiltX', 'tiltY', 'pointerType', 'isPrimary'];
const wheelFields = ['deltaX', 'deltaY', 'deltaZ', 'deltaMode'];
const keyboardFields = ['key', 'code', 'location', 'repeat', 'ctrlKey', 'shiftKey', 'altKey', 'metaKey'];
const progressFields = ['lengthComputable', 'loaded', 'total'];
const scrollFields = ['scrollTop', 'scrollLeft', 'scrollHeight', 'scrollWidth', 'clientHeight', 'clientWidth'];

function fieldValue(element) {
  if (element.type === 'checkbox' || element.type === 'radio') return element.checked;
  return element.value ?? '';
}

function fileList(element) {
  if (element.type !== 'file' || !element.files) return undefined;
  return Array.from(element.files, (file) => ({
    name: file.name,
    size: file.size,
    type: file.type,
    lastModified: file.lastModified,
  }));
}

export function readEventArgs(event) {
  const args = { type: event.type };
  if ('clientX' in event) pick(args, event, mouseFields);
  if ('pointerType' in event) pick(args, event, pointerFields);
  if ('deltaY' in event) pick(args, event, wheelFields);
  if ('key' in event) pick(args, event, keyboardFields);
  if ('loaded' in event && 'total' in event) pick(args, event, progressFields);
  const target = event.target;
  if ((event.type === 'input' || event.type === 'change') && target && 'value' in target) {
    args.value = fieldValue(target);
    const files = fileList(target);
    if (files) args.files = files;
  }
  if (event.type === 'scroll' && target && 'scrollTop' in target) pick(args, target, scrollFields);
  return args;
}
