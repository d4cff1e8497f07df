// Deterministic corpora for the page-side fuzz runs: texts joined from random fragments and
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
