// The player's service worker: keeps the site's files (offline.json lists them) in a
// cache of this version, answers from it first, and keeps the whole fonts as the page
// fetches them, so that a second visit loads from the cache and the game plays
// offline. Anything else (a game another address names) comes from the network.
// --export-web stamps the version; a new one replaces the cache.
const VERSION = 'player';
const CACHE = 'quorel-' + VERSION + '-' + new URL(self.registration.scope).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const listed = await fetch('offline.json', { cache: 'no-cache' }).then((r) => (r.ok ? r.json() : []), () => []);
    await cache.addAll(['./', ...listed.map((n) => n.split('/').map(encodeURIComponent).join('/'))]);
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    const scope = new URL(self.registration.scope).pathname;
    for (const name of await caches.keys())
      if (name !== CACHE && name.startsWith('quorel-') && name.endsWith('-' + scope)) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(request, { ignoreSearch: request.mode === 'navigate' });
    if (kept) return kept;
    const response = await fetch(request);
    if (response.ok && response.type === 'basic' && new URL(request.url).pathname.includes('/fonts/full/'))
      cache.put(request, response.clone());
    return response;
  })());
});
