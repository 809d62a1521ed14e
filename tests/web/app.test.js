// The web game as a phone app, on a phone's screen (390 x 844) with touch: what makes it installable (the
// manifest, its icons, the service worker that controls the page), offline play from the worker's cache,
// the market and a whole round by touch, the page on a slow phone network and after a failed download, and
// black bars with nothing of the game in them.
'use strict';

const assert = require('node:assert/strict');
const path = require('node:path');
const { after, before, test } = require('node:test');
const web = require('./support');

const root = path.resolve(__dirname, '..', '..');
let browser;

before(async () => {
  browser = await web.launchBrowser();
});

after(async () => {
  await browser?.close();
});

// Waits until the service worker controls the page and keeps every file of the build.
async function waitUntilKeptForOffline(page) {
  await page.waitForFunction(async () => {
    if (navigator.serviceWorker.controller?.state !== 'activated') return false;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length >= 8;
  }, null, { timeout: 30000, polling: 200 });
}

// Waits until the worker keeps the media packs of these names (the page fetches them when the game asks).
async function waitUntilPacksKept(page, names) {
  await page.waitForFunction(async (wanted) => {
    const [name] = await caches.keys();
    const kept = (await (await caches.open(name)).keys()).map((request) => new URL(request.url).pathname);
    return wanted.every((pack) => kept.some((address) => new RegExp(`^/${pack}\\.[0-9a-f]{16}\\.pack$`).test(address)));
  }, names, { timeout: 30000, polling: 200 });
}

// Every pixel of the screenshot's rows above and below the game's canvas (its bars) is black.
async function expectBlackBars(page, name) {
  const png = await page.screenshot({ path: path.join(root, 'build', 'web', 'screenshots', `web-${name}.png`) });
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right };
  });
  const stray = await page.evaluate(async ([data, canvasBox]) => {
    const picture = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const drawing = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
    drawing.drawImage(picture, 0, 0);
    const { data: pixels } = drawing.getImageData(0, 0, picture.width, picture.height);
    let count = 0;
    for (let y = 0; y < picture.height; ++y) {
      for (let x = 0; x < picture.width; ++x) {
        const inCanvas = y >= Math.ceil(canvasBox.top) && y < Math.floor(canvasBox.bottom) &&
          x >= Math.ceil(canvasBox.left) && x < Math.floor(canvasBox.right);
        const at = 4 * (y * picture.width + x);
        if (!inCanvas && (pixels[at] > 8 || pixels[at + 1] > 8 || pixels[at + 2] > 8)) ++count;
      }
    }
    return count;
  }, [png.toString('base64'), box]);
  assert.ok(box.top > 50, `the canvas leaves bars on a phone's screen (its top at ${box.top})`);
  assert.equal(stray, 0, `${stray} pixels of the bars are not black (${name})`);
}

test('the page meets the install criteria: a manifest with its icons, and a worker that controls the page', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser, { touch: true });
  const { page } = game;
  try {
    await web.openGame(game);
    const manifest = await page.evaluate(async () => {
      const address = new URL(document.querySelector('link[rel="manifest"]').href);
      const answer = await fetch(address);
      const body = await answer.json();
      const icons = [];
      for (const icon of body.icons) {
        const picture = new Image();
        picture.src = new URL(icon.src, address).href;
        await picture.decode();
        icons.push({ ...icon, width: picture.naturalWidth, height: picture.naturalHeight });
      }
      return { type: answer.headers.get('content-type'), body, icons };
    });
    assert.equal(manifest.type, 'application/manifest+json');
    assert.equal(manifest.body.display, 'standalone');
    assert.equal(manifest.body.orientation, 'portrait');
    assert.equal(manifest.body.start_url, './');
    assert.match(manifest.body.theme_color, /^#[0-9a-f]{6}$/);
    assert.ok(manifest.body.name);
    const icon = (size, purpose) => manifest.icons.find((i) => i.sizes === `${size}x${size}` && i.purpose === purpose);
    for (const [size, purpose] of [[192, 'any'], [512, 'any'], [512, 'maskable']]) {
      const found = icon(size, purpose);
      assert.ok(found, `an icon of ${size} pixels for ${purpose}`);
      assert.deepEqual([found.width, found.height], [size, size], found.src);
    }
    await waitUntilKeptForOffline(page);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('the published page offers no test hook', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser, { touch: true, testHook: false });
  try {
    await game.page.goto(web.pageUrl);
    await game.page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 30000 });
    assert.equal(await game.page.evaluate(() => typeof window.engineTestHook), 'undefined');
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('a second visit with the server stopped comes from the worker and plays a whole round by touch', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser, { touch: true });
  // What the page asks of the browser: to keep its storage, to keep the screen on.
  await game.context.addInitScript(() => {
    window.askedFor = [];
    const ask = (what, call) => function (...args) {
      window.askedFor.push(what);
      return call.apply(this, args);
    };
    navigator.storage.persist = ask('persistent storage', navigator.storage.persist);
    if (navigator.wakeLock) navigator.wakeLock.request = ask('wake lock', navigator.wakeLock.request);
  });
  try {
    await web.openGame(game);
    await waitUntilKeptForOffline(game.page);
    await web.waitForScene(game.page, 1, 15000);
    assert.deepEqual(await game.page.evaluate(() => window.askedFor), []);
    await web.chooseEnglish(game);
    await game.page.waitForFunction(() => window.askedFor.includes('persistent storage'));
    // The level screen fetched the first level's pictures and English words, which the worker keeps.
    const firstLevel = ['language2-level1-speech', 'level1-pictures'];
    await waitUntilPacksKept(game.page, firstLevel);
    await game.page.close();
    await server.stop();

    const page = await game.context.newPage();
    const second = { ...game, page };
    page.on('pageerror', (error) => game.errors.push(error.message));
    const packsFromTheWorker = [];
    page.on('response', (answer) => {
      const pack = /\/([\w-]+)\.[0-9a-f]{16}\.pack$/.exec(answer.url());
      if (pack && answer.fromServiceWorker()) packsFromTheWorker.push(pack[1]);
    });
    await web.openGame(second);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    await web.waitForScene(page, 2, 15000);
    await web.waitFor(page, '#canvas/Heading', 'text', 'Levels');
    await expectBlackBars(page, 'app-level');
    await web.tap(second, '#canvas/Level1');
    await web.waitForScene(page, 3);
    await page.waitForTimeout(3000);
    await web.tap(second, '#quizButton1');
    await web.waitForScene(page, 4, 10000);
    const concepts = web.catalogue.languages[1].levels[0].mainCategories[0].subCategories.length;
    for (let question = 1; question <= concepts; ++question) {
      await web.answerRight(second, 1, 1, 0, `${question}/${concepts}`);
      if (question === 1) await expectBlackBars(page, 'app-round');
    }
    assert.equal(await web.property(page, '#scoreText', 'text'), `${concepts}/${concepts}`);
    assert.deepEqual([...new Set(packsFromTheWorker)].sort(), firstLevel);
    const askedFor = await page.evaluate(() => window.askedFor);
    if (await page.evaluate(() => 'wakeLock' in navigator)) assert.ok(askedFor.includes('wake lock'), askedFor.join());
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('the market opens, changes tab and closes by touch', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser, { touch: true });
  const { page } = game;
  try {
    await web.openGame(game);
    await web.chooseEnglish(game);
    await page.waitForTimeout(1000);
    await web.tap(game, '#canvas/MarketButton');
    await web.waitFor(page, '#canvas/Market', 'active', 'true', 5000);
    await page.waitForTimeout(1000);
    await web.tap(game, '#canvas/Market/Panel/ShowcaseTabs/Tab2');
    await page.waitForTimeout(1000);
    await expectBlackBars(page, 'app-market');
    await web.tap(game, '#canvas/Market/Panel/CloseButton');
    await page.waitForFunction(() => engineTestHook.property('#canvas/Market', 'active') !== 'true', null, { timeout: 5000 });
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('on a slow phone network (1.6 Mbit/s, 150 ms) the page shows its loading bubble and reaches its first frame', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser, { touch: true });
  const { page } = game;
  try {
    const session = await game.context.newCDPSession(page);
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', {
      offline: false, latency: 150, downloadThroughput: (1.6 * 1e6) / 8, uploadThroughput: (0.75 * 1e6) / 8,
    });
    // Straight from the server's own port: only a real connection is throttled.
    await page.goto(server.origin, { waitUntil: 'commit' });
    await page.waitForFunction(() => {
      const water = document.querySelector('#loading .water');
      return water && !document.getElementById('loading').hidden && parseFloat(water.style.height) > 0;
    }, null, { timeout: 60000, polling: 100 });
    await page.waitForFunction(() => performance.getEntriesByName('first-frame').length > 0, null,
      { timeout: 240000, polling: 500 });
    assert.equal(await page.evaluate(() => document.getElementById('loading').hidden), true);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});

test('a download that fails shows the retry button, which loads the page again', async () => {
  const server = await web.startServer();
  const game = await web.newGamePage(browser, { touch: true });
  const { page } = game;
  try {
    await page.route(/bubblequiz\.[0-9a-f]+\.data$/, (route) => route.abort('connectionreset'));
    await page.goto(web.pageUrl);
    await page.waitForSelector('#retry:not([hidden])', { timeout: 30000 });
    await page.unroute(/bubblequiz\.[0-9a-f]+\.data$/);
    await page.touchscreen.tap(web.phoneScreen.width / 2, web.phoneScreen.height / 2);
    await web.waitForHook(page);
    await web.waitForScene(page, 0, 15000);
  } finally {
    await game.context.close();
    await server.stop();
  }
});
