// The web build's own ways in the browser: how the page starts, what it keeps in IndexedDB across a reload,
// what it does without its server, and that it never ends itself (the exit dialog's yes goes on, through
// the parents' gate, to the portal page in the same tab).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, test } = require('node:test');
const web = require('./support');

let browser;

before(async () => {
  browser = await web.launchBrowser();
});

after(async () => {
  await browser?.close();
});

// Through the splash screen to the language screen, and English chosen there with a tap.
async function chooseEnglish(game) {
  await web.waitForScene(game.page, 1, 15000);
  await game.page.waitForTimeout(1500);
  await web.tap(game, '#canvas/9/0/2');
}

async function storedSetting(page, key) {
  return web.storedValue((await web.storedFiles(page))['settings.txt'], key);
}

async function waitForStoredSetting(page, key, value) {
  for (const deadline = Date.now() + 5000; Date.now() < deadline; await page.waitForTimeout(20))
    if ((await storedSetting(page, key)) === value) return;
  assert.fail(`IndexedDB never held ${key} = ${value}`);
}

test('the page shows the splash screen, and says how long after the navigation its first frame came', async (t) => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser);
  try {
    await web.openGame(game);
    const firstFrame = await game.page.waitForFunction(() => {
      const mark = performance.getEntriesByName('first-frame')[0];
      return mark && mark.startTime;
    }, null, { timeout: 30000 });
    assert.equal(await web.scene(game.page), 0);
    await game.page.waitForTimeout(1000);
    await web.screenshot(game.page, 'splash');
    t.diagnostic(`first frame ${Math.round(await firstFrame.jsonValue())} ms after the navigation began`);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

// The page checks a layout only when its screen first opens: a broken one shipped in the packed data still
// stops the game there, with a message naming the file and the member, and never shows.
test('a broken layout of a later screen stops the game when that screen opens, naming the file and the member', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser);
  const warnings = [];
  game.page.on('console', (message) => { if (message.type() === 'warning') warnings.push(message.text()); });
  try {
    const pack = fs.readdirSync(web.pageFolder).find((name) => /^bubblequiz\.[0-9a-f]{16}\.data$/.test(name));
    const bytes = fs.readFileSync(path.join(web.pageFolder, pack));
    const binding = Buffer.from('"heading": "Canvas/Heading"');
    const at = bytes.indexOf(binding);
    assert.notEqual(at, -1, 'the level screen binds its heading');
    Buffer.from('"heading": "Canvas/Headin_"').copy(bytes, at);
    await game.context.route(`**/${pack}`, (route) => route.fulfill({ body: bytes, contentType: 'application/octet-stream' }));
    await web.openGame(game);
    await chooseEnglish(game);
    const stopped = () => warnings.find((text) => text.includes('broken layout'));
    for (const deadline = Date.now() + 10000; !stopped() && Date.now() < deadline;) await game.page.waitForTimeout(100);
    assert.ok(stopped(), `no message of the broken layout among: ${warnings.join(' | ')}`);
    assert.match(stopped(), /scenes\/level\.json/);
    assert.match(stopped(), /LevelScreen\.heading: no object at "Canvas\/Headin_"/);
    // The frames stopped on the language screen.
    const frames = await game.page.evaluate(() => Module.frameMilliseconds.length);
    await game.page.waitForTimeout(500);
    assert.equal(await game.page.evaluate(() => Module.frameMilliseconds.length), frames);
    assert.equal(await web.scene(game.page), 1);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('a language chosen with a touch is in IndexedDB at once and survives a reload; sound starts with that touch', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser, { touch: true });
  const { page } = game;
  try {
    await web.openGame(game);
    await web.waitForScene(page, 1, 15000);
    // Browsers let a page make sound only after a tap.
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');
    await chooseEnglish(game);
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', null, { timeout: 2000 });
    // The reload comes as soon as IndexedDB has the choice, before the language screen has moved on.
    await waitForStoredSetting(page, 'selectedLang', '1');
    assert.equal(await web.scene(page), 1);
    await page.reload();
    await web.waitForHook(page);
    await web.waitForScene(page, 2, 15000);
    await web.waitFor(page, '#canvas/Heading', 'text', 'Levels');
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('the exit dialog opens with Escape and with the back gesture, and its yes goes through the parents\' gate on to the portal page in the same tab', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser);
  const { page } = game;
  // The portal is a page of the internet: the test answers for it.
  await page.route(`${web.portalUrl}**`, (route) => route.fulfill({ contentType: 'text/html', body: '<title>portal</title>' }));
  try {
    await web.openGame(game);
    await chooseEnglish(game);
    await web.waitForScene(page, 2, 10000);
    await page.waitForTimeout(500);
    await page.keyboard.press('Escape');
    await web.waitFor(page, '#exitDialog', 'position', '0,0', 5000);
    await web.screenshot(page, 'exit-dialog');
    await web.tap(game, '#exitDialog/No');
    await page.waitForFunction(() => engineTestHook.property('#exitDialog', 'position') !== '0,0', null, { timeout: 5000 });
    await page.goBack();
    await web.waitFor(page, '#exitDialog', 'position', '0,0', 5000);
    assert.equal(await web.scene(page), 2, 'the back gesture leaves the page where it is');
    await web.tap(game, '#exitDialog/Yes');
    // A link out waits behind the parents' gate: the test types the sum's answer on its keypad.
    const gate = 'GateLayer/ParentsGateDialog/Panel/Gate';
    await web.waitFor(page, gate, 'active', 'true', 5000);
    const sum = await page.evaluate((s) => engineTestHook.property(s, 'text'), `${gate}/Sum`);
    const [first, second] = sum.match(/\d+/g).map(Number);
    for (const digit of String(first + second)) await web.tap(game, `${gate}/Key${digit}`);
    await page.waitForURL(web.portalUrl, { timeout: 10000 });
    assert.equal(await page.title(), 'portal');
    assert.equal(page.isClosed(), false);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('the catalogue comes from the local server, and with the server stopped a reload plays on the shipped one', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser);
  const { page } = game;
  try {
    await web.openGame(game);
    await chooseEnglish(game);
    assert.ok(server.requests.some((line) => line.startsWith('GET /VESKO001_Zubrik_JSON/ListLanguages ')), server.requests.join('\n'));
    assert.ok('categories_2.txt' in (await web.storedFiles(page)), 'the served catalogue is stored under its version');
    await web.waitForScene(page, 2, 10000);
    await server.stop();

    // The page itself still comes (as from the browser's cache), its media packs too, also when the worker
    // has taken the page over by now and fetches them (so the context's routing, not the page's); every
    // request of the game fails.
    const pageFolder = path.join(__dirname, '..', '..', 'build', 'web', 'bin');
    await game.context.route((url) => url.href.startsWith(web.pageUrl) && /^\/(index\.html|[\w-]+\.[0-9a-f]{16}\.[a-z]+)?$/.test(url.pathname), (route) => {
      const name = new URL(route.request().url()).pathname.slice(1) || 'index.html';
      route.fulfill({ path: path.join(pageFolder, name) });
    });
    await page.reload();
    await web.waitForHook(page);
    await web.waitForScene(page, 2, 15000);
    await web.tap(game, '#canvas/Level1');
    await web.waitForScene(page, 3);
    await web.waitFor(page, '#levelName', 'text', 'First steps');
    await web.tap(game, '#quizButton1');
    // The game screen opens once the quiz's packs are unpacked, which a loaded machine may take a while for.
    await web.waitForScene(page, 4, 20000);
    await web.waitFor(page, '#quizName', 'text', 'Animals', 10000);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});
