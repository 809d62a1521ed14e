// Figures of the web build in headless Chromium (software WebGL), as the browser tests drive it:
//   - the page's download: each file as built, and gzip- and brotli-compressed (as a compressing web server
//     sends it), the files fetched on demand apart, and what the local server sent for one load;
//   - the first visit's download up to its first round;
//   - navigation to the first drawn frame, over several loads: a first visit in a fresh profile and a
//     second one from the service worker's cache;
//   - the frames of one quiz round answered by taps: the time between animation frames and the game's own
//     time in each;
//   - the tab's memory after the round: the renderer's and the GPU process's resident memory, the
//     WebAssembly memory and the JavaScript heap.
// usage: bash scripts/web.sh bench [LOADS]
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require('../tests/web/support');

const loads = Number(process.argv[2] || 5);
const pageFolder = path.join(__dirname, '..', 'build', 'web', 'bin');

const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
const mib = (bytes) => `${(bytes / 1048576).toFixed(1)} MiB`;

// "median (min-max)" of a list of numbers, with a unit.
function summary(values, unit) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length % 2 ? sorted[(sorted.length - 1) / 2] : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  return `${middle.toFixed(0)} ${unit} (${sorted[0].toFixed(0)}-${sorted[sorted.length - 1].toFixed(0)})`;
}

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

function frameFigures(values) {
  return `median ${percentile(values, 0.5).toFixed(2)} ms, 95th ${percentile(values, 0.95).toFixed(2)} ms, ` +
    `99th ${percentile(values, 0.99).toFixed(2)} ms, longest ${Math.max(...values).toFixed(2)} ms`;
}

// The packs the page fetches only when the game needs one of their files (publish.js lists them in the
// page), by name.
function filesOnDemand() {
  const page = fs.readFileSync(path.join(pageFolder, 'index.html'), 'utf8');
  return new Set(JSON.parse(/packIndex: (\[.*\]),/.exec(page)?.[1] ?? '[]').map((pack) => pack.file));
}

function reportDownload() {
  const total = { built: 0, gzip: 0, brotli: 0 };
  const onDemand = filesOnDemand();
  for (const name of fs.readdirSync(pageFolder).filter((n) => !/\.(br|gz)$/.test(n)).sort()) {
    const bytes = fs.readFileSync(path.join(pageFolder, name));
    const sizes = {
      built: bytes.length,
      gzip: zlib.gzipSync(bytes, { level: 9 }).length,
      brotli: zlib.brotliCompressSync(bytes).length,
    };
    if (!onDemand.has(name)) for (const key of Object.keys(total)) total[key] += sizes[key];
    console.log(`  ${name.padEnd(40)} ${kib(sizes.built).padStart(10)}  gzip ${kib(sizes.gzip).padStart(10)}  ` +
      `brotli ${kib(sizes.brotli).padStart(10)}${onDemand.has(name) ? '  (on demand)' : ''}`);
  }
  console.log(`download: ${mib(total.built)} as built, ${mib(total.gzip)} gzip-compressed, ` +
    `${mib(total.brotli)} brotli-compressed, without the files on demand`);
}

async function firstFrameOf(page) {
  const mark = await page.waitForFunction(() => performance.getEntriesByName('first-frame')[0]?.startTime,
    null, { timeout: 30000 });
  return mark.jsonValue();
}

// Navigation to the first-frame mark, in milliseconds, on a first visit (in a fresh profile) and on a second
// one (from the service worker's cache), and the bytes the first visit's load took off the wire.
async function loadOnce(browser, origin) {
  const game = await web.newGamePage(browser);
  try {
    const session = await game.context.newCDPSession(game.page);
    await session.send('Network.enable');
    let received = 0;
    session.on('Network.loadingFinished', (event) => { received += event.encodedDataLength; });
    // Straight from the server's own port, so that what comes off the wire is what the server sent.
    await game.page.goto(origin);
    const firstVisit = await firstFrameOf(game.page);
    await game.page.waitForFunction(async () => navigator.serviceWorker.controller &&
      (await caches.keys()).length === 1, null, { timeout: 30000, polling: 100 });
    await game.page.close();
    // The browser stores the worker's registration a moment after it took over; a child comes back later.
    await new Promise((resolve) => setTimeout(resolve, 5000));
    const second = await game.context.newPage();
    await second.goto(origin);
    const secondVisit = await firstFrameOf(second);
    const fromWorker = await second.evaluate(() => performance.getEntriesByType('navigation')[0].workerStart > 0);
    return { firstVisit, secondVisit, fromWorker, received };
  } finally {
    await game.context.close();
  }
}

// The resident memory (bytes) of this program's browser processes of one type ("renderer",
// "gpu-process"): the largest of them, which for a renderer is the game's tab.
function residentMemory(type) {
  const children = new Map();
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1]);
      children.set(parent, [...(children.get(parent) || []), Number(pid)]);
    } catch { /* the process ended meanwhile */ }
  }
  let largest = 0;
  for (const queue = [process.pid]; queue.length;) {
    const pid = queue.shift();
    queue.push(...(children.get(pid) || []));
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes(`--type=${type}`)) continue;
      const rss = Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]) * 1024;
      largest = Math.max(largest, rss);
    } catch { /* the process ended meanwhile */ }
  }
  return largest;
}

// Plays the first quiz of the first level in English by taps; reports its frames and the tab's memory.
async function reportRound(browser, origin) {
  const game = await web.newGamePage(browser);
  const { page } = game;
  try {
    const network = await game.context.newCDPSession(page);
    await network.send('Network.enable');
    let received = 0;
    network.on('Network.loadingFinished', (event) => { received += event.encodedDataLength; });
    await page.goto(origin);
    await web.waitForHook(page);
    await web.waitForScene(page, 1, 15000);
    await page.waitForTimeout(1500);
    await web.tap(game, '#canvas/9/0/2');
    await web.waitForScene(page, 2, 10000);
    await web.tap(game, '#canvas/Level1');
    await web.waitForScene(page, 3);
    await page.waitForTimeout(3000);
    await web.tap(game, '#quizButton1');
    await web.waitForScene(page, 4, 10000);
    console.log(`first visit's download to its first round (English, level 1): ${mib(received)} off the wire`);
    await page.evaluate(() => {
      Module.frameMilliseconds.splice(0);
      window.frameIntervals = [];
      let last = performance.now();
      const note = (now) => {
        window.frameIntervals.push(now - last);
        last = now;
        requestAnimationFrame(note);
      };
      requestAnimationFrame(note);
    });
    const questions = web.catalogue.languages[1].levels[0].mainCategories[0].subCategories.length;
    for (let question = 1; question <= questions; ++question) {
      await web.answerRight(game, 1, 1, 0, `${question}/${questions}`);
    }
    const { intervals, gameTimes } = await page.evaluate(() => ({
      intervals: window.frameIntervals.slice(1),
      gameTimes: Module.frameMilliseconds.slice(),
    }));
    const seconds = intervals.reduce((sum, value) => sum + value, 0) / 1000;
    console.log(`round: ${questions} questions in ${seconds.toFixed(1)} s, ${intervals.length} frames ` +
      `(${(intervals.length / seconds).toFixed(1)} a second)`);
    console.log(`  between frames: ${frameFigures(intervals)}; ` +
      `${intervals.filter((value) => value > 1000 / 30).length} over 33 ms`);
    console.log(`  the game's own time in a frame: ${frameFigures(gameTimes)}`);

    const session = await game.context.newCDPSession(page);
    await session.send('HeapProfiler.collectGarbage');
    await session.send('Performance.enable');
    const { metrics } = await session.send('Performance.getMetrics');
    const metric = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
    const wasmBytes = await page.evaluate(() => Module.HEAP8.buffer.byteLength);
    console.log(`memory after the round: tab (renderer) ${mib(residentMemory('renderer'))} resident, ` +
      `GPU process ${mib(residentMemory('gpu-process'))}, WebAssembly memory ${mib(wasmBytes)}, ` +
      `JavaScript heap ${mib(metric('JSHeapUsedSize'))} used of ${mib(metric('JSHeapTotalSize'))}`);
  } finally {
    await game.context.close();
  }
}

async function main() {
  reportDownload();
  const server = await web.startServer();
  const browser = await web.launchBrowser();
  try {
    const firstVisits = [];
    const secondVisits = [];
    let fromWorker = 0;
    let received = 0;
    for (let load = 0; load < loads; ++load) {
      const result = await loadOnce(browser, server.origin);
      firstVisits.push(result.firstVisit);
      secondVisits.push(result.secondVisit);
      if (result.fromWorker) ++fromWorker;
      received = result.received;
    }
    console.log(`the local server sent ${mib(received)} for a first visit's load (the build's brotli copies)`);
    console.log(`navigation to the first drawn frame: first visit ${summary(firstVisits, 'ms')}, ` +
      `second visit ${summary(secondVisits, 'ms')} (${fromWorker} of them answered by the service worker), ` +
      `over ${loads} loads`);
    await reportRound(browser, server.origin);
  } finally {
    await browser.close();
    await server.stop();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
