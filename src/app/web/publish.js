// Writes the web game's site (build/web/bin) from what the linker made: every built file under a name that
// carries a hash of its content (so a server may let browsers keep it for a year), brotli- and
// gzip-compressed copies beside each file that shrinks (so a server sends them as they are, never
// compressing on a request), and the page, the web app manifest and the service worker filled in with
// those names and with the build's version. The page, the manifest and the worker keep fixed names: they
// are what a browser asks for again to find a new build. A new build is written over the earlier one, which
// goes once the new one is whole.
//
// The linker leaves the larger media out of its packed data (the files matching HELD_BACK, globs over the
// media folder's paths); they go into packs of their own that the page fetches when the game first asks
// for one of their files (engine/io/files_on_demand.h): each level's pictures, and each language's speech
// level by level, as the shipped CATALOGUE names them, so that a first visit downloads its first level's
// media only. Each of FONTS_ON_DEMAND (paths split by ":"; the colour emoji font, which only a name with an
// emoji needs) is a pack of its own, at its own path. A pack is its files' bytes one after another; the
// page's index says which files, how long, and where in the page's file system they go (MEDIA_FOLDER's
// place there, PAGE_MEDIA_FOLDER).
//   node publish.js LINKED_FOLDER PAGE_SOURCES ICON_FOLDER SITE_FOLDER MEDIA_FOLDER PAGE_MEDIA_FOLDER CATALOGUE
//     FONTS_ON_DEMAND HELD_BACK...
'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const [linkedFolder, pageSources, iconFolder, siteFolder, mediaFolder, pageMediaFolder, catalogueFile, fontsOnDemand,
  ...heldBack] = process.argv.slice(2);
if (heldBack.length === 0) {
  console.error('usage: node publish.js LINKED_FOLDER PAGE_SOURCES ICON_FOLDER SITE_FOLDER MEDIA_FOLDER ' +
    'PAGE_MEDIA_FOLDER CATALOGUE FONTS_ON_DEMAND HELD_BACK...');
  process.exit(2);
}

// The linker's files and the icons, by the name the page's sources use for them.
const builtFiles = {
  'bubblequiz.js': path.join(linkedFolder, 'bubblequiz.js'),
  'bubblequiz.wasm': path.join(linkedFolder, 'bubblequiz.wasm'),
  'bubblequiz.data': path.join(linkedFolder, 'bubblequiz.data'),
  'icon-192.png': path.join(iconFolder, 'any', '192x192.png'),
  'icon-512.png': path.join(iconFolder, 'any', '512x512.png'),
  'icon-maskable-512.png': path.join(iconFolder, 'maskable', '512x512.png'),
};
// Already compressed: a second compression would only cost the server and the browser time.
const compressedAlready = new Set(['.png']);

const hashOf = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 16);

// emscripten's packager writes a random package_uuid into the script on every link (it names the packed
// data for an IndexedDB cache of it that the page does not use), which alone gave an unchanged build a new
// script name. It is made from the script's own content instead.
function withStablePackageIds(script) {
  const packageId = /"package_uuid":\s*"[0-9a-f-]+"/g;
  const digest = crypto.createHash('sha256').update(script.replace(packageId, '')).digest('hex');
  const id = digest.slice(0, 32).replace(/^(.{8})(.{4})(.{4})(.{4})(.{12})$/, '$1-$2-$3-$4-$5');
  return Buffer.from(script.replace(packageId, `"package_uuid":"${id}"`));
}

function hashedName(name, bytes) {
  const extension = path.extname(name);
  return `${path.basename(name, extension)}.${hashOf(bytes)}${extension}`;
}

// Fills {{name}} in a source with its value; a placeholder without a value is a broken source.
function fillIn(sourceName, values) {
  const source = fs.readFileSync(path.join(pageSources, sourceName), 'utf8');
  return source.replace(/\{\{(\w+)\}\}/g, (_, key) => {
    if (!(key in values)) throw new Error(`${sourceName}: nothing to fill in for {{${key}}}`);
    return values[key];
  });
}

// The compressed copies beside a file, each at its best ratio, and how a copy is read back.
const codings = [
  {
    suffix: '.br',
    compress: (bytes) => zlib.brotliCompressSync(bytes, {
      params: {
        [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
        [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
    decompress: zlib.brotliDecompressSync,
  },
  {
    suffix: '.gz',
    compress: (bytes) => zlib.gzipSync(bytes, { level: zlib.constants.Z_BEST_COMPRESSION }),
    decompress: zlib.gunzipSync,
  },
];

// What this build wrote into the site; anything else there is an earlier build's, removed at the end.
const published = new Set();

// A new build is published over the one a server may be sending: each file is written beside its place and
// renamed into it, so that no request ever gets half a file, and the earlier build's files stay whole until
// this one's are all there.
function writeInPlace(name, bytes) {
  const file = path.join(siteFolder, name);
  fs.writeFileSync(`${file}.writing`, bytes);
  fs.renameSync(`${file}.writing`, file);
  published.add(name);
}

// Compressing the packed data takes a minute: a copy the site already holds that unpacks to these very
// bytes (an unchanged file of the earlier build) is kept.
function compressedCopy(name, bytes, coding) {
  try {
    const earlier = fs.readFileSync(path.join(siteFolder, name));
    if (coding.decompress(earlier).equals(bytes)) return earlier;
  } catch {
    // None there, or not a copy of these bytes: it is made anew.
  }
  return coding.compress(bytes);
}

function writeSiteFile(name, content) {
  const bytes = Buffer.from(content);
  if (!compressedAlready.has(path.extname(name))) {
    for (const coding of codings) {
      const copy = compressedCopy(name + coding.suffix, bytes, coding);
      if (copy.length < bytes.length) writeInPlace(name + coding.suffix, copy);
    }
  }
  writeInPlace(name, bytes);
}

// The media files the linker left out, by resource path (the path in the media folder without its
// extension, as the game names a resource).
function heldBackMedia() {
  // The linker's globs: "*" stands for any text, "/" included; every other letter for itself.
  const escaped = (text) => text.replace(/[.+?^$(){}|[\]\\]/g, '\\$&');
  const globs = heldBack.map((glob) => new RegExp(`^${glob.split('*').map(escaped).join('.*')}$`));
  const media = new Map();
  const walk = (folder) => {
    for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
      const file = path.join(folder, entry.name);
      if (entry.isDirectory()) walk(file);
      else if (globs.some((glob) => glob.test(file))) {
        const relative = path.relative(mediaFolder, file);
        media.set(relative.slice(0, relative.length - path.extname(relative).length), relative);
      }
    }
  };
  walk(mediaFolder);
  return media;
}

// Which held-back file goes into which pack: a level's pictures (a picture two levels show comes with the
// first), a language's speech level by level (its quizzes' names and its concepts' words). Every file left
// out must come in a pack, or the page would never have it.
function packContents() {
  const media = heldBackMedia();
  const packs = new Map();
  const put = (pack, resource) => {
    const file = media.get(resource);
    if (file === undefined) return;  // served, or in the page's data
    media.delete(resource);
    if (!packs.has(pack)) packs.set(pack, []);
    packs.get(pack).push(file);
  };
  const base = (fileName) => fileName.split('.')[0];
  const { languages } = JSON.parse(fs.readFileSync(catalogueFile, 'utf8'));
  languages.forEach((language, languageIndex) => language.levels.forEach((level, levelIndex) => {
    for (const quiz of level.mainCategories) {
      for (const item of quiz.subCategories) put(`level${levelIndex + 1}-pictures`, `Sprites/categoryImages/${base(item.imageFileName)}`);
    }
    const speech = `language${languageIndex + 1}-level${levelIndex + 1}-speech`;
    for (const quiz of level.mainCategories) {
      put(speech, `Sounds/AnaKavramlar/${base(quiz.soundFileName)}`);
      for (const item of quiz.subCategories) put(speech, `Sounds/${base(item.soundFileName)}`);
    }
  }));
  if (media.size > 0) throw new Error(`no pack holds ${[...media.values()].join(', ')}, left out of the page's data`);
  return packs;
}

// Every pack: the media's, whose files come from MEDIA_FOLDER and go to PAGE_MEDIA_FOLDER, and one for each
// font on demand, at the path the game reads it from.
function allPacks() {
  const packs = [...packContents()].map(([name, files]) => ({ name, from: mediaFolder, to: pageMediaFolder, files }));
  for (const font of fontsOnDemand.split(':').filter(Boolean)) {
    const file = path.basename(font);
    packs.push({ name: `font-${path.basename(file, path.extname(file))}`, from: path.dirname(font), to: path.dirname(font), files: [file] });
  }
  return packs;
}

// Writes each pack under a hashed name; returns the page's index of them.
function writePacks() {
  const index = [];
  for (const { name, from, to, files } of allPacks()) {
    const contents = files.map((file) => fs.readFileSync(path.join(from, file)));
    const bytes = Buffer.concat(contents);
    const file = hashedName(`${name}.pack`, bytes);
    writeSiteFile(file, bytes);
    index.push({ name, file, folder: `${to}/`, files: files.map((f, i) => [f, contents[i].length]) });
  }
  return index;
}

function publish() {
  fs.mkdirSync(siteFolder, { recursive: true });

  const names = {};
  for (const [name, file] of Object.entries(builtFiles)) {
    const bytes = name.endsWith('.js') ? withStablePackageIds(fs.readFileSync(file, 'utf8')) : fs.readFileSync(file);
    names[name] = hashedName(name, bytes);
    writeSiteFile(names[name], bytes);
  }
  const packs = writePacks();
  const packNames = packs.map((pack) => pack.file).sort();
  const hashedNames = Object.values(names).sort();
  // Whatever the worker keeps or is changes the version, so a new manifest or worker is a new build too.
  const sources = ['index.html', 'manifest.webmanifest', 'service-worker.js'].map((name) =>
    fs.readFileSync(path.join(pageSources, name), 'utf8'));
  const version = hashOf([...hashedNames, ...packNames, ...sources].join('\n'));

  const manifest = fillIn('manifest.webmanifest', {
    icon192: names['icon-192.png'],
    icon512: names['icon-512.png'],
    iconMaskable512: names['icon-maskable-512.png'],
  });
  JSON.parse(manifest);
  writeSiteFile('manifest.webmanifest', manifest);
  writeSiteFile('index.html', fillIn('index.html', {
    version,
    builtFiles: JSON.stringify(names),
    packs: JSON.stringify(packs),
  }));
  writeSiteFile('service-worker.js', fillIn('service-worker.js', {
    version,
    files: JSON.stringify(['./', 'manifest.webmanifest', ...hashedNames]),
    packs: JSON.stringify(packNames),
  }));
  for (const name of fs.readdirSync(siteFolder))
    if (!published.has(name)) fs.rmSync(path.join(siteFolder, name), { recursive: true, force: true });
  console.log(`publish: ${siteFolder}, version ${version}`);
}

try {
  publish();
} catch (error) {
  console.error(`publish: ${error.message}`);
  process.exit(1);
}
