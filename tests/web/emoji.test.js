// Emoji in the browser: the colour emoji font (11 MB) is no part of the first download. The first text with
// an emoji fetches it; meanwhile the emoji shows as the box it showed before, and once the font has come the
// text draws in colour.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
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

const emojiHeading = '😀😀😀';
const emojiFont = /\/font-NotoColorEmoji\.[0-9a-f]{16}\.pack$/;

// The shipped catalogue, with the level screen's heading in English all emoji, served as a newer version.
function catalogueWithEmoji() {
  const catalogue = structuredClone(web.catalogue);
  catalogue.languages[1].levelTitle = emojiHeading;
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'bq-web-emoji-')), 'categories.json');
  fs.writeFileSync(file, JSON.stringify(catalogue));
  return file;
}

// How many pixels of the middle of the heading (half its width, where its text is and the star beside it is
// not), as the page shows it, have the yellow of the smiling face.
async function yellowPixelsOfHeading(page) {
  const clip = await page.evaluate(() => {
    const [x, y] = engineTestHook.property('@Heading', 'middle').split(',').map(Number);
    const [width, height] = engineTestHook.property('@Heading', 'size').split(',').map(Number);
    const topLeft = engineTestHook.pagePoint(x - width / 4, y + height / 2);
    const bottomRight = engineTestHook.pagePoint(x + width / 4, y - height / 2);
    return { x: topLeft.x, y: topLeft.y, width: bottomRight.x - topLeft.x, height: bottomRight.y - topLeft.y };
  });
  const png = await page.screenshot({ clip });
  return page.evaluate(async (data) => {
    const picture = await createImageBitmap(await (await fetch(`data:image/png;base64,${data}`)).blob());
    const drawing = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
    drawing.drawImage(picture, 0, 0);
    const { data: pixels } = drawing.getImageData(0, 0, picture.width, picture.height);
    let yellow = 0;
    for (let at = 0; at < pixels.length; at += 4)
      if (pixels[at] > 200 && pixels[at + 1] > 140 && pixels[at + 2] < 90) ++yellow;
    return yellow;
  }, png.toString('base64'));
}

// Waits until the condition holds; `what` says what went wrong (a text, or a function that gives one).
async function eventually(condition, what, timeout = 15000) {
  for (const deadline = Date.now() + timeout; Date.now() < deadline; await new Promise((r) => setTimeout(r, 100)))
    if (await condition()) return;
  assert.fail(typeof what === 'function' ? what() : what);
}

test('a served name with emoji fetches the emoji font, shows boxes meanwhile, then draws in colour', async () => {
  const server = await web.startServer({ args: ['--catalogue', catalogueWithEmoji(), '--content-version', '3'] });
  const game = await web.newGamePage(browser);
  const { page } = game;
  // The font's download waits until the test has seen what shows meanwhile.
  let letTheFontCome;
  const fontMayCome = new Promise((resolve) => { letTheFontCome = resolve; });
  let fontAskedFor = false;
  await game.context.route(emojiFont, async (route) => {
    fontAskedFor = true;
    await fontMayCome;
    await route.fallback();
  });
  try {
    await web.openGame(game);
    await web.waitForScene(page, 1, 15000);
    await page.waitForTimeout(1500);
    assert.equal(fontAskedFor, false, 'the emoji font is fetched with no emoji to show');
    await web.tap(game, '#canvas/9/0/2');
    await web.waitForScene(page, 2, 10000);
    await web.waitFor(page, '@Heading', 'text', emojiHeading, 10000);
    await eventually(() => fontAskedFor, 'the heading with emoji never asked for the emoji font');
    await page.waitForTimeout(500);
    await web.screenshot(page, 'emoji-meanwhile');
    assert.equal(await yellowPixelsOfHeading(page), 0, 'the emoji are drawn before their font has come');

    letTheFontCome();
    let yellow = 0;
    await eventually(async () => (yellow = await yellowPixelsOfHeading(page)) > 300,
      () => `the heading never drew its emoji in colour (${yellow} yellow pixels)`);
    await web.screenshot(page, 'emoji-drawn');
    assert.ok(server.requests.some((line) => /^GET \/font-NotoColorEmoji\.[0-9a-f]{16}\.pack /.test(line)),
      server.requests.join('\n'));
    assert.deepEqual(game.errors, []);
  } finally {
    letTheFontCome();
    await game.context.close();
    await server.stop();
  }
});
