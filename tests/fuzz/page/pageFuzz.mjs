// Shared by the page-side fuzz runs. Deterministic corpora: texts joined from random fragments and
// separators by a small seeded generator, so that a failing text can be found again by its number.
function generator(seed) {
  let state = seed >>> 0;
  return (limit) => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state % limit;
  };
}

export function generatedCorpus({ fragments, separators, count, seed }) {
  const next = generator(seed);
  const texts = [];
  for (let i = 0; i < count; ++i) {
    let text = '';
    for (let parts = 1 + next(10); parts > 0; --parts) {
      text += fragments[next(fragments.length)] + separators[next(separators.length)];
    }
    texts.push(text);
  }
  return texts;
}

// The start of a page script that renders one batch (`first` is the batch's first text number):
// `hits` collects payloads that ran (they call `window.__escaped`), `errors` the page's uncaught
// errors, `findings` what the run finds; texts render inside `host`. The script ends with
// PAGE_WATCH_END.
export const PAGE_WATCH = `
  const hits = [];
  window.__escaped = () => hits.push('batch from ' + first);
  const findings = [];
  const host = document.createElement('div');
  document.body.append(host);
  const errors = [];
  const onError = (event) => errors.push('batch from ' + first + ': ' + (event.message ?? event.reason));
  window.addEventListener('error', onError);
  window.addEventListener('unhandledrejection', onError);`;

// The end of such a script, inside its async function: gives failed resource loads time to run
// their handlers, cleans up and answers the findings and hits.
export const PAGE_WATCH_END = `
    await new Promise((resolve) => setTimeout(resolve, 200));
    host.remove();
    window.removeEventListener('error', onError);
    window.removeEventListener('unhandledrejection', onError);
    return { findings: [...findings, ...errors].slice(0, 20), hits: [...new Set(hits)].slice(0, 20) };`;
