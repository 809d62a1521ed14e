// The web game's service worker: it keeps one build's page, script, WebAssembly, data and icons for
// offline use, and answers the page's requests for them from there. The build writes its version and its
// files in below (publish.js), so every new build is a new worker, which the browser finds on a later
// visit: it fetches the new build into a cache of its own while the old one goes on serving, and takes over
// only once no page of the old build is open, so a running game never sees its files change. Taking over
// removes the older builds' caches. The game's requests to its servers pass by untouched: the game keeps
// what it needs of those in its own storage.
'use strict';

const version = '{{version}}';
const cacheName = `bubblequiz-${version}`;
const files = {{files}};
// The packs of the larger media and fonts, which the page fetches only when the game asks for them: each is
// kept the first time it comes, so that an offline visit has what the child played before.
const packs = {{packs}};
const cachePrefix = 'bubblequiz-';

const addressOf = (name) => new URL(name, self.registration.scope).href;
// The build's files, as absolute addresses under the worker's scope.
const kept = new Set(files.map(addressOf));
const packAddresses = new Set(packs.map(addressOf));

// publish.js names each built file and pack NAME.HASH.EXT, after a hash of its bytes; the page and the
// manifest keep fixed names.
const hashedName = /\.[0-9a-f]{16}\.[A-Za-z0-9]+$/;

self.addEventListener('install', (event) => {
  // A hashed name never names other bytes: one that an older build keeps (the unchanged data of a build
  // that only changed its code, the packs the child played before) is taken from there, and otherwise the
  // browser's HTTP cache may give what the page has just downloaded (the page registers the worker after
  // its first frame). The page and the manifest are asked for again all the same (no-cache). Packs are
  // only taken over: the page fetches the others when the game asks.
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await Promise.all(files.map(async (name) => {
      const older = hashedName.test(name) && (await caches.match(name));
      await (older ? cache.put(name, older) : cache.add(name));
    }));
    await Promise.all(packs.map(async (name) => {
      const older = await caches.match(name);
      if (older) await cache.put(name, older);
    }));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(cachePrefix) && name !== cacheName) await caches.delete(name);
    // The first visit's page, opened before any worker was there, is taken over at once: it has nothing
    // older to lose.
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  // The page, under any name it is opened by within the scope, is the build's page.
  const isPage = request.mode === 'navigate' && url.href.startsWith(self.registration.scope) &&
    /\/(index\.html)?$/.test(url.pathname);
  const address = isPage ? new URL('./', self.registration.scope).href : url.href;
  if (!kept.has(address) && !packAddresses.has(address)) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const cached = await cache.match(address);
    if (cached) return cached;
    const answer = await fetch(request);
    if (packAddresses.has(address) && answer.ok) event.waitUntil(cache.put(address, answer.clone()));
    return answer;
  })());
});
