// The service worker: keeps one build of the page for the next visit and for play offline.
// scripts/build-web fills in the build's hash and the list of every file it wrote.
//
// Every file but index.html carries its content's hash in its name, so a page can only ever load
// the files of its own build: index.html is asked of the network first (a new build is picked up
// at the next visit) and taken from this build's cache when the network is gone or too slow;
// the hashed files come from the cache. A new worker caches its whole build before it takes
// over, then deletes the caches of older builds.

'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'slowshot-' + BUILD;
// A navigation waits this long for the network before the cached page is shown.
const NETWORK_WAIT_MS = 4000;

// The host may have moved on to a newer build while this one was being cached: an index.html
// of another build would name files this cache does not hold, so the install fails and the
// worker already running stays (the next visit tries again).
function install() {
  return caches.open(CACHE)
    .then((cache) => cache.addAll(FILES).then(() => cache.match('index.html')))
    .then((page) => page.text())
    .then((text) => {
      if (text.includes('"build": "' + BUILD + '"')) return self.skipWaiting();
      return caches.delete(CACHE).then(() => { throw new Error('index.html is of another build than ' + BUILD); });
    });
}

self.addEventListener('install', (event) => event.waitUntil(install()));

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('slowshot-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

function cachedPage() {
  return caches.open(CACHE).then((cache) => cache.match('index.html'));
}

function navigation(request) {
  return new Promise((resolve) => {
    let settled = false;
    const fallback = () => cachedPage().then((page) => {
      if (page && !settled) { settled = true; resolve(page); }
      return page;
    });
    const timer = setTimeout(fallback, NETWORK_WAIT_MS);
    fetch(request).then((response) => {
      clearTimeout(timer);
      if (!settled) { settled = true; resolve(response); }
    }, () => {
      clearTimeout(timer);
      fallback().then((page) => {
        if (!settled) { settled = true; resolve(page || Response.error()); }
      });
    });
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(navigation(request));
    return;
  }
  event.respondWith(caches.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request)));
});
