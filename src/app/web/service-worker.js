// The web game's service worker: it keeps one build's page, script, WebAssembly, data and icons for
// offline use, and answers the page's requests for them from there. The build writes its version and its
// files in below (publish.js), so every new build is a new worker, which the browser finds on a later
// visit: it fetches the new build into a cache of its own while the old one goes on serving, and takes over
// only once no page of the old build is open, so a running game never sees its files change. Taking over removes the older builds' caches. The game's requests to its servers pass by untouched: the game keeps
// what it needs of those in its own storage.
'use strict';

const version = '{{version}}';
const cacheName = `bubblequiz-${version}`;
const files = {{files}};
// The packs of the larger media, which the page fetches only when the game asks for them: each is kept the
// first time it comes, so that an offline visit has what the child played before.
const packs = {{packs}};
const cachePrefix = 'bubblequiz-';

const addressOf = (name) => new URL(name, self.registration.scope).href;
// The build's files, as absolute addresses under the worker's scope.
const kept = new Set(files.map(addressOf));
const packAddresses = new Set(packs.map(addressOf));

// The packs that an older build kept and this one still has (a hashed name never names other bytes) move
// into this build's cache, so that an update downloads none of them again.
async function takeOverKeptPacks(cache) {
  for (const name of await caches.keys()) {
    if (!name.startsWith(cachePrefix) || name === cacheName) continue;
    const older = await caches.open(name);
    for (const request of await older.keys())
      if (packAddresses.has(request.url)) await cache.put(request, await older.match(request));
  }
}

self.addEventListener('install', (event) => {
  // A hashed name never names other bytes, so the browser's HTTP cache may give what the page has just
  // downloaded (the page registers the worker after its first frame); the page and the manifest are
  // asked for again all the same (no-cache).
  event.waitUntil(caches.open(cacheName).then(async (cache) => {
    await cache.addAll(files);
    await takeOverKeptPacks(cache);
  }));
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
  if (packAddresses.has(address)) {
    event.respondWith((async () => {
      const cache = await caches.open(cacheName);
      const cached = await cache.match(address);
      if (cached) return cached;
      const answer = await fetch(request);
      if (answer.ok) await cache.put(address, answer.clone());
      return answer;
    })());
    return;
  }
  if (!kept.has(address)) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    return (await cache.match(address)) || fetch(request);
  })());
});
