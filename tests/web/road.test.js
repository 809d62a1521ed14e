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
    await web.answerRight(game, 1, 1, 0, `${question}/${concepts}`);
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
