// <velmora-markdown text tail streaming message-id>: renders answer Markdown. While the answer
// streams, `text` only grows (the part the message item will not change any more) and `tail` is
// the cleaned rest; finished blocks of `text` are rendered once and kept, only the open block is
// parsed and sanitised again, at most once per animation frame. A finished answer is rendered
// whole. The patch applier hands appends to `text` to the element (its attribute-append hook)
// instead of setting the whole attribute again: the `text` property is the element's text, the
// attribute only the value last set (docs/component-protocol.md). Tags become elements made
// with DOM calls: citations open the viewer through the chat's bridge, drug mentions open the
// drug dialog, figures show their annotations as text, workflow blocks send their answers as the
// next message.
import { AttributeAppendHook } from '../../framework/protocol.js';
import { nameOf } from '../names.js';
import { PLACEHOLDER, sourceKey } from './answerTags.js';
import { drugSummary } from './drugSummary.js';
import { renderMarkdown } from './markdownRenderer.js';
import { StreamedText } from './streamedText.js';

export const TAG = nameOf('AnswerMarkdown', 'Element');
const TEXT = nameOf('AnswerMarkdown', 'TextAttribute');
const TAIL = nameOf('AnswerMarkdown', 'TailAttribute');
const STREAMING = nameOf('AnswerMarkdown', 'StreamingAttribute');
const MESSAGE_ID = nameOf('AnswerMarkdown', 'MessageIdAttribute');
const STREAMING_TRUE = nameOf('AnswerMarkdown', 'StreamingTrue');
const MARKER = nameOf('AnswerMarkdown', 'StreamingMarker');

// The chat's bridges, looked up when used (the chat registers them after its first render).
function chat(global) {
  return global.velmora?.chat ?? {};
}

export function defineMarkdownElement(global = globalThis) {
  if (!global.customElements || global.customElements.get(TAG)) return;

  class VelmoraMarkdown extends global.HTMLElement {
    static get observedAttributes() {
      return [TEXT, TAIL, STREAMING, MESSAGE_ID];
    }

    constructor() {
      super();
      this.content = new StreamedText(MARKER);
      this.streamedView = false;  // whether the children are the streamed view of `content`
      this.scheduled = false;
      this.figureCache = new Map();
      this.addEventListener('click', (event) => this.onClick(event));
    }

    // The whole text: the attribute's last value and every piece appended since.
    get text() {
      return this.content.value;
    }

    // Called by the patch applier with a piece appended to an attribute; answers whether it
    // took it (only `text`; others are set on the attribute as usual).
    [AttributeAppendHook](name, piece) {
      if (name !== TEXT) return false;
      this.content.append(piece);
      this.schedule();
      return true;
    }

    attributeChangedCallback(name, oldValue, value) {
      if (name === TEXT) this.content.set(value ?? '');
      this.schedule();
    }

    schedule() {
      if (this.scheduled) return;
      this.scheduled = true;
      global.requestAnimationFrame(() => {
        this.scheduled = false;
        this.render();
      });
    }

    // Empties the element; the next streamed render starts from the text's first block.
    reset() {
      this.content.restart();
      this.numbers = new Map();
      this.replaceChildren();
      this.finished = this.ownerDocument.createElement('div');
      this.open = this.ownerDocument.createElement('div');
      this.append(this.finished, this.open);
    }

    get messageId() {
      const value = Number.parseInt(this.getAttribute(MESSAGE_ID) ?? '', 10);
      return Number.isSafeInteger(value) ? value : null;
    }

    render() {
      const tail = (this.getAttribute(TAIL) ?? '').replaceAll(MARKER, '');
      const streaming = this.getAttribute(STREAMING) === STREAMING_TRUE;
      // Children are made at the first render, never in the constructor.
      if (!streaming || !this.streamedView || this.content.replaced) this.reset();
      this.streamedView = streaming;
      if (!streaming) {
        this.open.replaceChildren(this.build(this.content.value.replaceAll(MARKER, '') + tail, true));
      } else {
        const finished = this.content.takeFinished();
        if (finished !== '') this.finished.append(this.build(finished, true));
        this.open.replaceChildren(this.build(this.content.open + tail, false));
      }
      this.dispatchEvent(new global.CustomEvent('velmora-rendered'));
    }

    build(source, complete) {
      const { fragment, tags, workflows } = renderMarkdown(source, global);
      for (const marker of fragment.querySelectorAll('[data-workflow]')) {
        marker.replaceWith(this.workflowForm(workflows[Number(marker.getAttribute('data-workflow'))]));
      }
      this.replacePlaceholders(fragment, tags, complete);
      return fragment;
    }

    replacePlaceholders(fragment, tags, complete) {
      const walker = this.ownerDocument.createTreeWalker(fragment, global.NodeFilter.SHOW_TEXT);
      const nodes = [];
      for (let node = walker.nextNode(); node; node = walker.nextNode()) if (PLACEHOLDER.test(node.data)) nodes.push(node);
      for (const node of nodes) {
        const parts = node.data.split(PLACEHOLDER);
        const replacement = parts.map((part, index) =>
          index % 2 === 0 ? this.ownerDocument.createTextNode(part) : this.tagElement(tags[Number(part)], complete));
        node.replaceWith(...replacement);
      }
    }

    tagElement(tag, complete) {
      const document = this.ownerDocument;
      if (tag.kind === 'citation') {
        const key = sourceKey(tag);
        if (!this.numbers.has(key)) this.numbers.set(key, this.numbers.size + 1);
        const span = document.createElement('span');
        span.className = 'md-citation';
        const chip = document.createElement('button');
        chip.type = 'button';
        chip.className = 'md-citation__number';
        chip.textContent = String(this.numbers.get(key));
        chip.title = tag.title;
        chip.addEventListener('click', () =>
          chat(global).engagement?.openCitationInViewer(tag.resourceId, tag.versionId, tag.pageNumber, tag.quote, tag.title));
        span.append(document.createTextNode(tag.quote), chip);
        return span;
      }
      if (tag.kind === 'drug') {
        const button = document.createElement('button');
        button.type = 'button';
        button.className = 'md-drug';
        button.textContent = tag.label;
        button.addEventListener('click', () => drugSummary.show(tag.name));
        return button;
      }
      const figure = document.createElement('div');
      figure.className = 'md-figure';
      if (complete) this.fillFigure(figure, tag);
      return figure;
    }

    async fillFigure(figure, tag) {
      const key = `${tag.resourceId}|${tag.pageNumber}`;
      if (!this.figureCache.has(key)) {
        const bridge = chat(global).engagement;
        this.figureCache.set(key, bridge ? bridge.fetchFigureAnnotations(tag.resourceId, tag.pageNumber).catch(() => null) : Promise.resolve(null));
      }
      let callouts = [];
      try {
        callouts = JSON.parse((await this.figureCache.get(key)) ?? 'null')?.callouts ?? [];
      } catch {
        callouts = [];
      }
      const list = this.ownerDocument.createElement('ol');
      list.className = 'md-figure__callouts';
      for (const callout of Array.isArray(callouts) ? callouts : []) {
        const item = this.ownerDocument.createElement('li');
        item.textContent = [callout?.label, callout?.explanation].filter((part) => typeof part === 'string' && part).join(': ');
        list.append(item);
      }
      figure.replaceChildren(list);
    }

    workflowForm(json) {
      const document = this.ownerDocument;
      const form = document.createElement('form');
      form.className = 'md-workflow';
      let workflow = null;
      try {
        workflow = JSON.parse(json);
      } catch {
        workflow = null;
      }
      if (!workflow || typeof workflow !== 'object' || !Array.isArray(workflow.questions)) return form;
      const title = document.createElement('p');
      title.className = 'md-workflow__title';
      title.textContent = String(workflow.title ?? '');
      form.append(title);
      for (const question of workflow.questions) {
        const label = document.createElement('label');
        label.textContent = String(question?.label ?? '');
        const select = document.createElement('select');
        select.name = String(question?.key ?? '');
        for (const option of Array.isArray(question?.options) ? question.options : []) {
          const element = document.createElement('option');
          element.value = element.textContent = String(option);
          select.append(element);
        }
        label.append(select);
        form.append(label);
      }
      const submit = document.createElement('button');
      submit.type = 'submit';
      submit.textContent = String(workflow.submit ?? '→');
      form.append(submit);
      form.addEventListener('submit', (event) => {
        event.preventDefault();
        const answers = {};
        for (const select of form.querySelectorAll('select')) answers[select.name] = select.value;
        chat(global).workflow?.sendWorkflowMessage(String(workflow.message ?? workflow.title ?? ''), JSON.stringify(answers));
      });
      return form;
    }

    // The click itself opens the link: the host sends the member's click on an https link to
    // the browser and keeps the page where it is.
    onClick(event) {
      const link = event.target.closest?.('a[href]');
      if (!link || !this.contains(link)) return;
      const href = link.getAttribute('href');
      chat(global).engagement?.trackEngagement('answer_link_open', this.messageId, href, null);
    }
  }

  global.customElements.define(TAG, VelmoraMarkdown);
}
