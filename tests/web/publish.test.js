// Publishing the web game's site (src/app/web/publish.js) from what the linker made: the names and the
// version follow the content only, so that relinking an unchanged build publishes the same site and the
// phones' service workers keep what they hold; and a build published over an earlier one leaves the new
// build's files only, each whole. Runs on the linker's own script, with small stand-ins for the
// WebAssembly and the packed data.
'use strict';

const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const { after, before, test } = require('node:test');
const web = require('./support');

const pageSources = path.join(web.root, 'src', 'app', 'web');
const linkedScript = path.join(web.root, 'build', 'web', 'linked', 'bubblequiz.js');
const packageId = /"package_uuid":\s*"[0-9a-f-]+"/;
let work;

before(() => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'bubblequiz-publish-'));
});

after(() => {
  fs.rmSync(work, { recursive: true, force: true });
});

// A folder as the linker leaves it: its script (given, or the real one) and stand-ins for the rest.
function linkedFolder(name, { script = fs.readFileSync(linkedScript, 'utf8'), data = 'packed data' } = {}) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'bubblequiz.js'), script);
  fs.writeFileSync(path.join(folder, 'bubblequiz.wasm'), 'WebAssembly '.repeat(100));
  fs.writeFileSync(path.join(folder, 'bubblequiz.data'), data.repeat(100));
  return folder;
}

// The page's sources, one of them changed by `change` (its text -> the new text).
function pageSourceFolder(name, sourceName, change) {
  const folder = path.join(work, name);
  fs.cpSync(pageSources, folder, { recursive: true });
  const file = path.join(folder, sourceName);
  fs.writeFileSync(file, change(fs.readFileSync(file, 'utf8')));
  return folder;
}

// A catalogue of one language, level and quiz, its two media held back, and no font on demand.
function smallMedia() {
  const folder = path.join(work, 'media');
  const catalogue = path.join(work, 'categories.json');
  if (!fs.existsSync(folder)) {
    fs.mkdirSync(path.join(folder, 'Sprites', 'categoryImages'), { recursive: true });
    fs.mkdirSync(path.join(folder, 'Sounds'));
    fs.writeFileSync(path.join(folder, 'Sprites', 'categoryImages', 'cat.png'), 'a cat');
    fs.writeFileSync(path.join(folder, 'Sounds', 'en_cat.ogg'), 'miaow');
    const quiz = { soundFileName: 'en_animals.ogg', subCategories: [{ imageFileName: 'cat.png', soundFileName: 'en_cat.ogg' }] };
    fs.writeFileSync(catalogue, JSON.stringify({ languages: [{ levels: [{ mainCategories: [quiz] }] }] }));
  }
  return { folder, pageFolder: '/generated-assets/resources', catalogue, fonts: [], heldBack: ['Sprites/categoryImages/*', 'Sounds/*_*'] };
}

// Publishes into `site` (made if missing); the site's version and its files, name -> hash of the bytes.
function publish(linked, site, sources = pageSources) {
  const version = web.publishSite(linked, site, sources, smallMedia());
  const files = {};
  for (const name of fs.readdirSync(site).sort())
    files[name] = crypto.createHash('sha256').update(fs.readFileSync(path.join(site, name))).digest('hex');
  return { version, files };
}

const hashedName = (files, base, extension) =>
  Object.keys(files).find((name) => new RegExp(`^${base}\\.[0-9a-f]{16}\\.${extension}$`).test(name));

test('the same build published again, or linked again, gives the same names, version and bytes', () => {
  const script = fs.readFileSync(linkedScript, 'utf8');
  assert.match(script, packageId, 'the linker\'s script names its packed data by an id');
  const first = publish(linkedFolder('first'), path.join(work, 'first-site'));
  assert.deepEqual(publish(linkedFolder('again'), path.join(work, 'first-site')), first);
  // A relink draws a new random id for the packed data; nothing else in the script changes.
  const relinked = script.replace(packageId, `"package_uuid":"${crypto.randomUUID()}"`);
  assert.deepEqual(publish(linkedFolder('relinked', { script: relinked }), path.join(work, 'relinked-site')), first);
});

test('a changed script, data, page, manifest or worker is a new version, and only a changed file a new name', () => {
  const before = publish(linkedFolder('unchanged'), path.join(work, 'unchanged-site'));
  const cases = [
    { what: 'script', linked: { script: `${fs.readFileSync(linkedScript, 'utf8')}\n;` }, renamed: ['bubblequiz', 'js'] },
    { what: 'data', linked: { data: 'other packed data' }, renamed: ['bubblequiz', 'data'] },
    { what: 'page', source: ['index.html', (text) => text.replace('<title>', '<title>new ')] },
    { what: 'manifest', source: ['manifest.webmanifest', (text) => text.replace('#4ea6ee', '#4ea6ef')] },
    { what: 'worker', source: ['service-worker.js', (text) => `${text}\n// another build\n`] },
  ];
  for (const { what, linked, source, renamed } of cases) {
    const sources = source ? pageSourceFolder(`${what}-sources`, ...source) : pageSources;
    const after = publish(linkedFolder(what, linked), path.join(work, `${what}-site`), sources);
    assert.notEqual(after.version, before.version, `a changed ${what} is a new version`);
    for (const [base, extension] of [['bubblequiz', 'js'], ['bubblequiz', 'wasm'], ['bubblequiz', 'data'], ['icon-192', 'png']]) {
      const changed = renamed && renamed[0] === base && renamed[1] === extension;
      const [earlier, now] = [hashedName(before.files, base, extension), hashedName(after.files, base, extension)];
      if (changed) assert.notEqual(now, earlier, `a changed ${what} renames ${base}.${extension}`);
      else assert.equal(now, earlier, `a changed ${what} keeps the name of ${base}.${extension}`);
    }
  }
});

test('a build published over an earlier one leaves only its own files, with copies that unpack to them', () => {
  const site = path.join(work, 'served-site');
  const earlier = publish(linkedFolder('earlier', { data: 'earlier data' }), site);
  // Left by a publishing that was cut off, or by hand: a stray file and a copy of other bytes.
  fs.writeFileSync(path.join(site, 'stray.txt'), 'stray');
  const data = hashedName(earlier.files, 'bubblequiz', 'data');
  fs.writeFileSync(path.join(site, `${data}.br`), zlib.brotliCompressSync('other bytes'));
  const newer = linkedFolder('newer', { script: `${fs.readFileSync(linkedScript, 'utf8')}\n;`, data: 'earlier data' });
  const over = publish(newer, site);
  assert.deepEqual(over, publish(newer, path.join(work, 'fresh-site')));
  assert.equal(over.files[data], earlier.files[data]);
  assert.notEqual(hashedName(over.files, 'bubblequiz', 'js'), hashedName(earlier.files, 'bubblequiz', 'js'));
});
