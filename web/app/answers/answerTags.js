// The tags of answer text (docs/component-protocol.md, "Tags inside answer text"), swapped for
// placeholders before the Markdown is rendered and rebuilt afterwards as elements made with DOM
// calls, so that nothing of a tag ever reaches the page as markup.

const CITATION = /<(citation|cite|ref|reference|source)\b([^>]*)>([\s\S]*?)<\/\1\s*>/gi;
const DRUG = /<drug\b([^>]*)>([\s\S]*?)<\/drug\s*>/gi;
const FIGURE = /<figure-ref\b([^>]*)>/gi;
const ATTRIBUTE = /([a-z-]+)\s*=\s*"([^"]*)"/gi;

// Private-use characters mark a placeholder: U+E000 index U+E001. Any that the text brings along
// are dropped first, so a placeholder is always ours.
const OPEN = '\uE000';
const CLOSE = '\uE001';
const STRAY = /[\uE000\uE001]/g;
export const PLACEHOLDER = /\uE000(\d+)\uE001/;

export function readAttributes(text) {
  const attributes = Object.create(null);
  for (const [, name, value] of text.matchAll(ATTRIBUTE)) attributes[name.toLowerCase()] = value.replaceAll('&amp;', '&');
  return attributes;
}

function toInt(text) {
  if (typeof text !== 'string' || !/^\s*[+-]?\d+\s*$/.test(text)) return null;
  const value = Number.parseInt(text, 10);
  return value >= -2147483648 && value <= 2147483647 ? value : null;
}

export function citationOf(attributes, quote) {
  return {
    kind: 'citation',
    title: attributes.title ?? '',
    resourceId: toInt(attributes.resource),
    pageNumber: toInt(attributes.page),
    versionId: toInt(attributes.version),
    quote,
  };
}

export function sourceKey(citation) {
  return `${citation.title}|${citation.resourceId ?? ''}|${citation.pageNumber ?? ''}`;
}

// The text with every tag replaced by a placeholder, and the tags by index.
export function extractTags(text) {
  const tags = [];
  const hold = (tag) => `${OPEN}${tags.push(tag) - 1}${CLOSE}`;
  const result = text
    .replace(STRAY, '')
    .replace(CITATION, (_, __, attributes, quote) => hold(citationOf(readAttributes(attributes), quote)))
    .replace(DRUG, (_, attributes, label) => hold({ kind: 'drug', name: readAttributes(attributes).name ?? label, label }))
    .replace(FIGURE, (_, attributes) => {
      const read = readAttributes(attributes);
      return hold({ kind: 'figure', resourceId: toInt(read.resource), pageNumber: toInt(read.page) });
    });
  return { text: result, tags };
}
