// The road of a first start in the browser, as a child walks it with taps on the page: the splash screen,
// a language, a level, a quiz, and every question of its round answered by tapping the bubble that shows
// the spoken word. The perfect round's wheel slot is then in IndexedDB. Each screen is saved as a picture
// (build/web/screenshots/web-road-*.png) for a person to look at.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const web = require('./support');

let server;
let browser;

before(async () => {
  server = await web.startServer();
  browser = await web.launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.stop();
});

// The picture (its file's base name) of the concept whose word the round shows, in the chosen quiz.
function pictureOfWord(languageIndex, level, quiz, word) {
  const concepts = web.catalogue.languages[languageIndex].levels[level - 1].mainCategories[quiz].subCategories;
  const concept = concepts.find((c) => c.name === word);
  assert.ok(concept, `the quiz has no concept "${word}"`);
  return concept.imageFileName.split('.')[0];
}

// The tap target of an answer bubble that shows the picture and stands on the screen, or null.
async function bubbleShowing(page, picture) {
  const count = Number(await web.property(page, '#canvas/Bubbles', 'child-count'));
  for (let i = 0; i < count; ++i) {
    const bubble = `#canvas/Bubbles/${i}`;
    if ((await web.property(page, `${bubble}/Body/Picture`, 'picture')) !== picture) continue;
    const [, y] = (await web.property(page, `${bubble}/Body/Tap`, 'middle')).split(',').map(Number);
    if (Math.abs(y) < 800) return `${bubble}/Body/Tap`;
  }
  return null;
}

// Answers the question on the screen right: taps the bubble with the word's picture until the score moves.
// The word is read again each time, since the next question's word follows the last answer by a while (and
// the first one the round's start): until it comes the label is empty.
async function answerRight(game, languageIndex, level, quiz) {
  const { page } = game;
  const score = await web.property(page, '#scoreText', 'text');
  const deadline = Date.now() + 30000;
  while ((await web.property(page, '#scoreText', 'text')) === score) {
    const word = await web.property(page, '#conceptWord', 'text');
    if (Date.now() >= deadline) {
      await web.screenshot(page, 'road-stuck');
      assert.fail(`no bubble showing the word "${word}" could be popped`);
    }
    const target = word && (await bubbleShowing(page, pictureOfWord(languageIndex, level, quiz, word)));
    if (target) await web.tap(game, target);
    await page.waitForTimeout(150);
  }
}

test('a first start leads by taps through a language, a level and a quiz to a perfect round, whose wheel slot is stored', async () => {
  const game = await web.newGamePage(browser);
  const { page } = game;
  await web.openGame(game);
  await web.waitForScene(page, 0);
  await page.waitForTimeout(1000);
  await web.screenshot(page, 'road-0-splash');

  await web.waitForScene(page, 1, 15000);
  await page.waitForTimeout(1500);
  await web.screenshot(page, 'road-1-language');
  // The second flag: English.
  await web.tap(game, '#canvas/9/0/2');
  await web.waitForScene(page, 2, 10000);
  await web.waitFor(page, '#canvas/Heading', 'text', 'Levels');
  await page.waitForTimeout(1000);
  await web.screenshot(page, 'road-2-level');

  await web.tap(game, '#canvas/Level1');
  await web.waitForScene(page, 3);
  await web.waitFor(page, '#levelName', 'text', 'First steps');
  await page.waitForTimeout(3000);
  await web.screenshot(page, 'road-3-category');
  await web.tap(game, '#quizButton1');
  await web.waitForScene(page, 4, 10000);

  const concepts = web.catalogue.languages[1].levels[0].mainCategories[0].subCategories.length;
  for (let question = 1; question <= concepts; ++question) {
    await answerRight(game, 1, 1, 0);
    if (question === 1) await web.screenshot(page, 'road-4-game');
  }
  assert.equal(await web.property(page, '#scoreText', 'text'), `${concepts}/${concepts}`);
  await web.waitFor(page, '@ResultDialog', 'active', 'true', 20000);
  await page.waitForTimeout(1500);
  await web.screenshot(page, 'road-5-result');

  // The first quiz of the first level is slot 0 of the chosen language's wheel.
  let stored;
  for (const deadline = Date.now() + 5000; Date.now() < deadline; await page.waitForTimeout(100)) {
    stored = (await web.storedFiles(page))['settings.txt'];
    if (web.storedValue(stored, 'lang1pizzaPart0') === '1') break;
  }
  assert.equal(web.storedValue(stored, 'lang1pizzaPart0'), '1', stored);
  assert.equal(web.storedValue(stored, 'selectedLang'), '1', stored);
  assert.deepEqual(game.errors, []);
  await game.context.close();
});
