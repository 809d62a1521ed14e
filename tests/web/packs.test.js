// The larger media come in packs that the page fetches only when the game asks for them: a first visit
// downloads its chosen language's first level and nothing else, another level or another language brings
// its own packs, and a pack whose download fails is asked for again while the screen waits for it.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const web = require('./support');

let browser;

before(async () => {
  browser = await web.launchBrowser();
});

after(async () => {
  await browser?.close();
});

// The packs the server was asked for, by name ("level1-pictures"), in the order asked.
function packsServed(server) {
  return server.requests.map((line) => /^GET \/([\w-]+)\.[0-9a-f]{16}\.pack /.exec(line)?.[1]).filter(Boolean);
}

// Waits until the server has been asked for exactly these packs, and a moment more for any other.
async function expectPacksServed(page, server, expected) {
  const wanted = [...expected].sort();
  const deadline = Date.now() + 15000;
  while (Date.now() < deadline && !wanted.every((name) => packsServed(server).includes(name))) await page.waitForTimeout(100);
  await page.waitForTimeout(1500);
  assert.deepEqual([...new Set(packsServed(server))].sort(), wanted, server.requests.join('\n'));
}

// The language screen's bubbles follow its other objects on the canvas, the catalogue's first at 8.
async function chooseLanguage(game, languageIndex) {
  await web.waitForScene(game.page, 1, 15000);
  await game.page.waitForTimeout(1500);
  await web.tap(game, `#canvas/${8 + languageIndex}/0/2`);
  await web.waitForScene(game.page, 2, 10000);
}

// The chosen language as stored (the catalogue's index).
async function chosenLanguage(page) {
  for (const deadline = Date.now() + 5000; Date.now() < deadline; await page.waitForTimeout(50)) {
    const chosen = web.storedValue((await web.storedFiles(page))['settings.txt'], 'selectedLang');
    if (chosen !== undefined) return Number(chosen);
  }
  assert.fail('no language was stored');
}

test('a first visit fetches its language\'s first level only; another level and another language fetch theirs', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser);
  const { page } = game;
  try {
    await web.openGame(game);
    await web.waitForScene(page, 0);
    assert.deepEqual(packsServed(server), [], 'the first screens draw nothing of a pack');
    await chooseLanguage(game, 1);
    const english = await chosenLanguage(page);
    // The level screen fetches the first level's media ahead of the child's tap.
    await expectPacksServed(page, server, [`language${english + 1}-level1-speech`, 'level1-pictures']);
    await web.tap(game, '#canvas/Level1');
    await web.waitForScene(page, 3);
    await web.waitFor(page, '#levelName', 'text', web.catalogue.languages[english].levels[0].name);
    await page.keyboard.press('Escape');
    await web.waitForScene(page, 2, 10000);

    await web.tap(game, '#canvas/Level2');
    await web.waitForScene(page, 3, 15000);
    await web.waitFor(page, '#levelName', 'text', web.catalogue.languages[english].levels[1].name);
    const level2 = [`language${english + 1}-level1-speech`, 'level1-pictures', `language${english + 1}-level2-speech`,
      'level2-pictures'];
    await expectPacksServed(page, server, level2);
    // Its quiz plays with its pictures and words.
    await page.waitForTimeout(3000);
    await web.tap(game, '#quizButton1');
    await web.waitForScene(page, 4, 10000);
    const quiz = web.catalogue.languages[english].levels[1].mainCategories[0];
    await web.answerRight(game, english, 2, 0, `1/${quiz.subCategories.length}`);

    await web.tap(game, '#canvas/BackButton');
    await web.waitForScene(page, 3, 10000);
    await page.keyboard.press('Escape');
    await web.waitForScene(page, 2, 10000);
    await page.waitForTimeout(500);
    await web.tap(game, '#canvas/LanguageButton');
    await chooseLanguage(game, 0);
    const other = await chosenLanguage(page);
    assert.notEqual(other, english);
    // The last level played was the second: the new language's words for it come, its pictures are here.
    await expectPacksServed(page, server, [...level2, `language${other + 1}-level2-speech`]);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('a pack whose download fails is asked for again, and the level opens once it comes', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser);
  const { page } = game;
  const warnings = [];
  page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  let refused = 0;
  await game.context.route(/level1-pictures\.[0-9a-f]+\.pack$/, (route) => {
    if (refused < 2) {
      ++refused;
      return route.abort('connectionreset');
    }
    return route.fallback();
  });
  try {
    await web.openGame(game);
    await chooseLanguage(game, 1);
    await web.tap(game, '#canvas/Level1');
    await web.waitForScene(page, 3, 20000);
    assert.equal(refused, 2);
    assert.equal(warnings.filter((line) => /the pack level1-pictures did not come/.test(line)).length, 2,
      warnings.join('\n'));
    await web.waitFor(page, '#levelName', 'text', 'First steps');
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});
