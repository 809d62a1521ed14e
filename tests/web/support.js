// What the browser tests share: the local server with the built page, Debian's Chromium driven by
// playwright-core, and a page of the game with the engine's test hook (window.engineTestHook).
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
// The service worker's own requests (it fetches the build it keeps) go through each context's routes, as
// the page's do, so that they reach the test's server: playwright-core does this only when asked so.
process.env.PW_EXPERIMENTAL_SERVICE_WORKER_NETWORK_EVENTS = '1';
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const pageFolder = path.join(root, 'build', 'web', 'bin');
const serverBinary = path.join(root, 'build', 'release', 'bin', 'bubblequiz-server');
const screenshotFolder = path.join(root, 'build', 'web', 'screenshots');
const deployment = JSON.parse(fs.readFileSync(path.join(root, 'assets', 'deployment.json'), 'utf8'));
// The page's requests go where the shipped deployment settings point (its own address among them). The
// server takes a free port instead, and each page's context forwards that address to it, so a game or a
// server already on the shipped port leaves the tests alone.
const shippedOrigin = new URL(deployment.contentServerUrl).origin;
const pageUrl = `${shippedOrigin}/`;
const portalUrl = deployment.portalUrl;
const catalogue = JSON.parse(fs.readFileSync(path.join(root, 'assets', 'resources', 'categories.json'), 'utf8'));
let serverOrigin = null;

// The local server with the built page (or another build's site) beside its answers, on a free port, with
// more of its options (`args`: a catalogue of the test's own); resolves once it listens.
async function startServer({ site = pageFolder, args = [] } = {}) {
  const child = spawn(serverBinary, ['--port', '0', '--web-root', site, ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const requests = [];
  child.stderr.on('data', (chunk) => requests.push(...chunk.toString().split('\n').filter(Boolean)));
  const address = await new Promise((resolve, reject) => {
    child.stdout.once('data', (line) => {
      const listening = /^listening (\S+)/.exec(line.toString());
      if (listening) resolve(listening[1]);
      else reject(new Error(`server: ${line}`));
    });
    child.once('exit', (code) => reject(new Error(`the server ended at once (${code})`)));
  });
  serverOrigin = `http://${address}`;
  return {
    origin: `http://${address}`,
    requests,
    async stop() {
      if (serverOrigin === `http://${address}`) serverOrigin = null;
      if (child.exitCode !== null) return;
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    },
  };
}

// A request to the shipped address, answered by the running server; refused, as the shipped port would
// refuse it, when there is none.
async function forwardToServer(route) {
  const request = route.request();
  if (!serverOrigin) return route.abort('connectionrefused');
  try {
    const response = await route.fetch({ url: serverOrigin + request.url().slice(shippedOrigin.length), maxRedirects: 0 });
    await route.fulfill({ response });
  } catch {
    // Also when the page went away meanwhile: then the route is gone too, and there is nothing to refuse.
    await route.abort('connectionrefused').catch(() => {});
  }
}

async function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    // WebGL on the processor: the test machines have no graphics card.
    args: ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox'],
  });
}

// A phone's screen in portrait, in CSS pixels: taller than the game's canvas, which leaves black bars.
const phoneScreen = { width: 390, height: 844 };

// A fresh browser profile (its own IndexedDB and service worker) with the page on a phone's screen;
// `touch` makes taps touches; `testHook` false leaves the page as the published one, without the hook.
async function newGamePage(browser, { touch = false, testHook = true } = {}) {
  const context = await browser.newContext({ viewport: phoneScreen, isMobile: true, hasTouch: touch });
  await context.route((url) => url.origin === shippedOrigin, forwardToServer);
  // The published page offers no test hook; a test asks for it before the page's scripts run.
  if (testHook) await context.addInitScript(() => { window.engineTestHookWanted = true; });
  // Headless Chromium lets any page make sound at once; a child's browser holds it back until a tap, and
  // so does this page's.
  await context.addInitScript(() => {
    const BrowserAudioContext = window.AudioContext;
    window.AudioContext = class extends BrowserAudioContext {
      constructor(...options) {
        super(...options);
        this.suspend();
      }
    };
  });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  return { context, page, errors, touch };
}

async function openGame(game) {
  await game.page.goto(pageUrl);
  await waitForHook(game.page);
}

async function waitForHook(page) {
  await page.waitForFunction(() => window.Module && Module.calledRun && window.engineTestHook, null, { timeout: 30000 });
}

async function property(page, selector, name) {
  return page.evaluate(([s, p]) => engineTestHook.property(s, p), [selector, name]);
}

async function scene(page) {
  return Number(await property(page, '-', 'scene'));
}

// Waits (in real time: the page's clock is the wall clock) until the property reads `value`.
async function waitFor(page, selector, name, value, timeout = 30000) {
  await page.waitForFunction(([s, p, v]) => engineTestHook.property(s, p) === v, [selector, name, String(value)],
    { timeout, polling: 50 });
}

async function waitForScene(page, index, timeout = 30000) {
  await waitFor(page, '-', 'scene', index, timeout);
}

// A tap where the child would tap: on the page, at the middle of the object as the canvas shows it.
async function tap(game, selector) {
  const at = await game.page.evaluate((s) => engineTestHook.pagePointOf(s), selector);
  if (!at) throw new Error(`nothing on the screen matches ${selector}`);
  await tapAt(game, at);
}

// A tap at a point of the page (CSS pixels).
async function tapAt(game, at) {
  if (game.touch) await game.page.touchscreen.tap(at.x, at.y);
  else await game.page.mouse.click(at.x, at.y);
}

// Through the splash screen to the language screen, English chosen with a tap, then the level screen.
async function chooseEnglish(game) {
  await waitForScene(game.page, 1, 15000);
  await game.page.waitForTimeout(1500);
  await tap(game, '#canvas/9/0/2');
  await waitForScene(game.page, 2, 10000);
}

// Publishes the linker's files (a folder like build/web/linked) as a site, as the build does after a link,
// over whatever site the folder holds; returns the build's version.
// What the web build publishes its media and fonts from (src/app/CMakeLists.txt passes the same).
const builtMedia = {
  folder: path.join(root, 'build', 'release', 'generated-assets', 'resources'),
  pageFolder: '/generated-assets/resources',
  catalogue: path.join(root, 'assets', 'resources', 'categories.json'),
  fonts: ['/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf', '/usr/share/fonts/truetype/wqy/wqy-microhei.ttc'],
  heldBack: ['Sprites/categoryImages/*', 'Sounds/*_*'],
};

// Publishes a linked folder into a site as the web build does; returns the site's version.
function publishSite(linkedFolder, siteFolder, pageSources = path.join(root, 'src', 'app', 'web'), media = builtMedia) {
  const publisher = path.join(root, 'src', 'app', 'web', 'publish.js');
  const icons = path.join(root, 'build', 'release', 'generated-assets', 'web-icons');
  const said = execFileSync(process.execPath, [publisher, linkedFolder, pageSources, icons, siteFolder, media.folder,
    media.pageFolder, media.catalogue, media.fonts.join(':'), ...media.heldBack.map((glob) => path.join(media.folder, glob))],
  { encoding: 'utf8' });
  return /version ([0-9a-f]+)/.exec(said)[1];
}

async function screenshot(page, name) {
  fs.mkdirSync(screenshotFolder, { recursive: true });
  await page.screenshot({ path: path.join(screenshotFolder, `web-${name}.png`) });
}

// The data folder's files as IndexedDB holds them: name (in the folder) -> text.
async function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const folder = '/persistent/bubblequiz/';
    const open = indexedDB.open('/persistent');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve({});
      const files = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onerror = () => reject(cursor.error);
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return resolve(files);
        if (String(at.key).startsWith(folder) && at.value.contents)
          files[String(at.key).slice(folder.length)] = new TextDecoder().decode(at.value.contents);
        at.continue();
      };
    };
  }));
}

// One stored value from the settings file's text ("i\tkey\tvalue\tcrc" lines), or undefined.
function storedValue(settingsText, key) {
  for (const line of (settingsText || '').split('\n')) {
    const [, name, value] = line.split('\t');
    if (name === key) return value;
  }
  return undefined;
}

// The picture (its file's base name) of the concept whose word the round shows, in the chosen quiz.
function pictureOfWord(languageIndex, level, quiz, word) {
  const concepts = catalogue.languages[languageIndex].levels[level - 1].mainCategories[quiz].subCategories;
  const concept = concepts.find((c) => c.name === word);
  assert.ok(concept, `the quiz has no concept "${word}"`);
  return concept.imageFileName.split('.')[0];
}

// Where on the page an answer bubble that shows the picture and stands on the screen is, or null. One
// evaluation, so that no frame comes between finding the bubble and reading its place.
async function bubbleShowing(page, picture) {
  return page.evaluate((wanted) => {
    const count = Number(engineTestHook.property('#canvas/Bubbles', 'child-count'));
    for (let i = 0; i < count; ++i) {
      const bubble = `#canvas/Bubbles/${i}`;
      if (engineTestHook.property(`${bubble}/Body/Picture`, 'picture') !== wanted) continue;
      const [, y] = engineTestHook.property(`${bubble}/Body/Tap`, 'middle').split(',').map(Number);
      if (Math.abs(y) < 800) return engineTestHook.pagePointOf(`${bubble}/Body/Tap`);
    }
    return null;
  }, picture);
}

// Answers the question on the screen right: taps the bubble with the word's picture until the score reads
// `score` ("3/9" after the third). Not until it moves: the round's start also writes it. The word is read
// again each time, since the next question's word follows the last answer by a while (and the first one
// the round's start): until it comes the label is empty.
async function answerRight(game, languageIndex, level, quiz, score) {
  const { page } = game;
  const deadline = Date.now() + 30000;
  while ((await property(page, '#scoreText', 'text')) !== score) {
    const word = await property(page, '#conceptWord', 'text');
    if (Date.now() >= deadline) {
      await screenshot(page, 'road-stuck');
      assert.fail(`no bubble showing the word "${word}" could be popped`);
    }
    const at = word && (await bubbleShowing(page, pictureOfWord(languageIndex, level, quiz, word)));
    if (at) await tapAt(game, at);
    await page.waitForTimeout(150);
  }
}

module.exports = {
  answerRight, catalogue, chooseEnglish, launchBrowser, newGamePage, openGame, pageFolder, pageUrl, phoneScreen, portalUrl,
  property, publishSite, root, scene, screenshot, startServer, storedFiles, storedValue, tap, waitFor, waitForHook,
  waitForScene,
};
