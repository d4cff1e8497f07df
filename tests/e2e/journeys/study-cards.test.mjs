// Study mode in the real client: an answer turned into a deck of study cards with one transform
// request, every card graded, the review pass, and back to the full answer and to study again.
import assert from 'node:assert/strict';
import { afterEach, beforeEach, describe, it } from 'node:test';

import { answerJourney, devServer } from './answerSteps.mjs';

const TRANSFORM = 'POST /api/v1/responses/{messageId:int}/transform';
const { session, count, waitForCount, click, textOf, waitForText, clickTab, revealAndGrade, ask } =
  answerJourney({ beforeEach, afterEach });

describe('study mode', () => {
  it('makes cards with one transform request, grades them, reviews, and comes back without asking again', async () => {
    const cards = '**Q1:** What comes first?\n**A1:** Lifestyle changes.\n\n' +
      '**Q2:** When is the next review?\n**A2:** Within *four* weeks.\n\n' +
      '**Q3:** What is added next?\n**A3:** One first-line medicine.';
    await devServer.force(TRANSFORM, {
      status: 200, contentType: 'application/json',
      body: JSON.stringify({ mode: 'study', text: cards, cached: false }),
    });
    await ask('Teach me the first-line treatment.');
    await waitForCount('velmora-markdown[streaming="false"]', 1);

    await clickTab('Study');
    await waitForText('.study-deck__progress', 'Card 1 of 3');
    for (const grade of ['review', 'known', 'review']) await revealAndGrade(grade);
    await waitForText('.study-deck__summary-counts', 'Known: 1 · To review: 2');

    await click('.study-deck__review-again');
    await waitForText('.study-deck__progress', 'Card 1 of 2');
    assert.equal(await textOf('.study-deck__review-badge'), 'Review pass');
    await revealAndGrade('known');
    await waitForText('.study-deck__progress', 'Card 2 of 2');
    await revealAndGrade('known');
    await waitForText('.study-deck__summary-counts', 'Known: 3 · To review: 0');
    assert.equal(await count('.study-deck__review-again'), 0);

    await clickTab('Full answer');
    await waitForCount('.study-deck', 0);
    await session().waitFor('the full answer', async () =>
      /reference library says/.test(await textOf('.answer velmora-markdown')));
    await clickTab('Study');
    await waitForText('.study-deck__progress', 'Card 1 of 3');

    assert.equal((await devServer.requests())[TRANSFORM], 1);
    // Engagement reports are sent without waiting: the last ones may still be on their way.
    let events = [];
    await session().waitFor('the grade reports', async () => {
      events = (await devServer.engagement()).flatMap((body) => JSON.parse(body).events);
      return events.filter((event) => event.eventType === 'study_card_grade').length === 5;
    });
    const grades = events.filter((event) => event.eventType === 'study_card_grade');
    assert.deepEqual(grades.map((event) => JSON.parse(event.payloadJson)), [
      { Card: 0, ReviewPass: false }, { Card: 1, ReviewPass: false }, { Card: 2, ReviewPass: false },
      { Card: 0, ReviewPass: true }, { Card: 2, ReviewPass: true },
    ]);
    assert.equal(events.filter((event) => event.eventType === 'study_card_reveal').length, 5);
  });
});
