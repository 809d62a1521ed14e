// A new build of the web game reaching a phone that keeps an older one: published over the site a real
// loopback server sends (as a deployment does), found by the browser on a later visit, kept beside the old
// build while a page of that one is open (which plays on, its files answered from its own cache), and
// taking over, with the old cache removed, once no page of the old build is left.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, before, test } = require('node:test');
const web = require('./support');

let browser;
let work;

before(async () => {
  browser = await web.launchBrowser();
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'bubblequiz-update-'));
});

after(async () => {
  await browser?.close();
  fs.rmSync(work, { recursive: true, force: true });
});

// The built files of a site (hashed names, as the worker keeps them), each with a hash of its bytes. The
// packs fetched on demand are not among them: a worker keeps only those the child played.
function builtFiles(site) {
  const files = {};
  for (const name of fs.readdirSync(site).filter((n) => /\.[0-9a-f]{16}\.[a-z]+$/.test(n) && !n.endsWith('.pack')))
    files[name] = crypto.createHash('sha256').update(fs.readFileSync(path.join(site, name))).digest('hex');
  return files;
}

const versionOf = (html) => /name="bubblequiz-version" content="([0-9a-f]+)"/.exec(html)?.[1];

// The version of the build whose page is open.
const pageVersion = (page) => page.evaluate(() => document.querySelector('meta[name="bubblequiz-version"]').content);

// The worker's side of a page: whether a worker controls it, the state of a new one waiting beside it, the
// caches the origin holds, and the version of the page that `./` answers with.
async function keptBuilds(page) {
  const state = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return {
      controlled: navigator.serviceWorker.controller !== null,
      waiting: registration?.waiting?.state ?? null,
      caches: (await caches.keys()).sort(),
      page: await (await fetch('./')).text(),
    };
  });
  return { ...state, page: versionOf(state.page) };
}

async function waitForKeptBuilds(page, wanted, what) {
  let state;
  for (const deadline = Date.now() + 30000; Date.now() < deadline; await page.waitForTimeout(200)) {
    state = await keptBuilds(page);
    if (Object.entries(wanted).every(([key, value]) => JSON.stringify(state[key]) === JSON.stringify(value))) return;
  }
  assert.deepEqual(state, { ...state, ...wanted }, what);
}

// Waits until the worker of the build `wanted` is the active one: with no page open, only the worker can
// say so.
async function waitForActiveWorker(context, wanted) {
  const pause = () => new Promise((done) => setTimeout(done, 100));
  for (const deadline = Date.now() + 30000; Date.now() < deadline; await pause()) {
    for (const worker of context.serviceWorkers()) {
      // `version` is the worker's own, as its build wrote it in.
      const [build, state] = await worker.evaluate(() => [version, self.serviceWorker.state]).catch(() => []);
      if (build === wanted && state === 'activated') return;
    }
  }
  assert.fail(`the worker of build ${wanted} never took over`);
}

// A visit: the game opened in a new tab at the server's own address (the worker's update check goes there,
// past the tests' routing), its errors kept with the game's.
async function visit(game, origin) {
  const page = await game.context.newPage();
  page.on('pageerror', (error) => game.errors.push(error.message));
  await page.goto(`${origin}/`);
  await web.waitForHook(page);
  return { ...game, page };
}

// Each of `names` as the page gets it (status and a hash of the bytes), one after another: a hundred
// requests at once through the worker sometimes lose one on a busy machine ("Failed to fetch").
async function answersOf(page, names) {
  return page.evaluate(async (wanted) => {
    const answers = [];
    for (const name of wanted) {
      const answer = await fetch(name);
      const digest = await crypto.subtle.digest('SHA-256', await answer.arrayBuffer());
      answers.push([name, answer.status, [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('')]);
    }
    return answers;
  }, names);
}

test('a new build takes over once no page of the old one is open, and a running game of the old one plays on', async () => {
  const site = path.join(work, 'site');
  fs.cpSync(web.pageFolder, site, { recursive: true });
  const versionA = versionOf(fs.readFileSync(path.join(site, 'index.html'), 'utf8'));
  const filesA = builtFiles(site);
  // Build B: the same game with a changed script, so that it has files of its own beside the shared ones.
  const linkedB = path.join(work, 'linked-b');
  fs.cpSync(path.join(web.root, 'build', 'web', 'linked'), linkedB, { recursive: true });
  fs.appendFileSync(path.join(linkedB, 'bubblequiz.js'), '\n// build B\n');

  const server = await web.startServer({ site });
  const game = await web.newGamePage(browser, { touch: true });
  try {
    // The first visit: A's worker keeps A and controls the page, where the child goes into a round.
    await game.page.close();
    const first = await visit(game, server.origin);
    await waitForKeptBuilds(first.page,
      { controlled: true, waiting: null, caches: [`bubblequiz-${versionA}`], page: versionA }, 'the first visit keeps A');
    await web.chooseEnglish(first);
    await web.tap(first, '#canvas/Level1');
    await web.waitForScene(first.page, 3);
    await first.page.waitForTimeout(3000);
    await web.tap(first, '#quizButton1');
    await web.waitForScene(first.page, 4, 10000);
    const concepts = web.catalogue.languages[1].levels[0].mainCategories[0].subCategories.length;
    await web.answerRight(first, 1, 1, 0, `1/${concepts}`);

    // B is published over A while A's round is on: A's own files are no longer on the server.
    const versionB = web.publishSite(linkedB, site);
    const filesB = builtFiles(site);
    const onlyA = Object.keys(filesA).filter((name) => !(name in filesB));
    const shared = Object.keys(filesA).filter((name) => name in filesB);
    assert.notEqual(versionB, versionA);
    assert.ok(onlyA.some((name) => name.endsWith('.js')), 'build B has a script of its own');
    assert.ok(shared.some((name) => name.endsWith('.data')), 'build B shares the data pack with A');
    for (const name of onlyA) assert.equal((await fetch(`${server.origin}/${name}`)).status, 404, name);
    const requestsBefore = server.requests.length;

    // The next visit, in a second tab: A's worker still answers it, and the browser finds B, which fills its
    // own cache and waits while pages of A are open.
    const second = await visit(game, server.origin);
    assert.equal(await pageVersion(second.page), versionA);
    const caches = [`bubblequiz-${versionA}`, `bubblequiz-${versionB}`].sort();
    const bothKept = { controlled: true, waiting: 'installed', caches, page: versionA };
    await waitForKeptBuilds(second.page, bothKept, 'build B waits beside A while pages of A are open');
    // What B shares with A came from A's cache, not again over the network (the tests' routing leaves the
    // browser no HTTP cache to give it either).
    const downloaded = server.requests.slice(requestsBefore).join('\n');
    for (const name of shared) assert.ok(!downloaded.includes(`/${name} `), `${name} was downloaded again:\n${downloaded}`);
    await second.page.close();

    // A's round plays on with B waiting, and its files still answer: from A's cache, since the server has B's.
    for (let question = 2; question <= 3; ++question)
      await web.answerRight(first, 1, 1, 0, `${question}/${concepts}`);
    const namesA = Object.keys(filesA);
    assert.deepEqual(await answersOf(first.page, namesA), namesA.map((name) => [name, 200, filesA[name]]));
    assert.deepEqual(await keptBuilds(first.page), bothKept, 'build B still waits while the round of A is open');

    // No page of A is left: B takes over, and A's cache goes. The visit after, with the server gone, is all B's,
    // from B's cache.
    await first.page.close();
    await waitForActiveWorker(game.context, versionB);
    await server.stop();
    const third = await visit(game, server.origin);
    assert.equal(await pageVersion(third.page), versionB);
    assert.deepEqual(await keptBuilds(third.page),
      { controlled: true, waiting: null, caches: [`bubblequiz-${versionB}`], page: versionB });
    const namesB = Object.keys(filesB);
    assert.deepEqual(await answersOf(third.page, namesB), namesB.map((name) => [name, 200, filesB[name]]));
    await web.waitForScene(third.page, 2, 15000);
    assert.deepEqual(game.errors, []);
  } finally {
    await game.context.close();
    await server.stop();
  }
});
