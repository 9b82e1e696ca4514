// The page on a phone's network: what it costs on the wire at the first visit and the next, how
// it is served, play offline, installing it, a new build replacing an old one, and what a player
// reads when something goes wrong. Bytes are counted at the server (headers and bodies).
//
//   node --test web/test/network.test.js        (scripts/check-web runs it)

'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { test, before, after } = require('node:test');

const { serve } = require('../serve');
const { launch, PHONE } = require('./chromium');
const { firstFrame, storeWritten } = require('./page');

const BUILD = process.env.SLOWSHOT_WEB_BUILD || path.join(__dirname, '..', '..', 'build', 'web');
const APP_DIR = path.join(__dirname, '..', '..', 'build', 'web-cmake', 'app');
const MiB = 1024 * 1024;

// The server's root is a link, so a test can put a new build where the old one was.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'slowshot-network-'));
const root = path.join(work, 'root');
let server, chromium, base, served = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(BUILD, 'index.html')), `no web build in ${BUILD}: run scripts/build-web`);
  fs.symlinkSync(path.resolve(BUILD), root);
  server = await serve(root, 0, { onResponse: (r) => served.push(r) });
  base = `http://127.0.0.1:${server.address().port}/`;
  chromium = await launch();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

function files(dir = BUILD) {
  return JSON.parse(/<script id="slowshot-files" type="application\/json">(.*?)<\/script>/
    .exec(fs.readFileSync(path.join(dir, 'index.html'), 'utf8'))[1]);
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(base + url, { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

async function phonePage(context, { beforeLoad } = {}) {
  const page = await context.newPage();
  await page.setViewport({ ...PHONE, deviceScaleFactor: 3 });
  const problems = [];
  await page.evaluateOnNewDocument(() => {
    window.cspViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.cspViolations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  if (beforeLoad) await beforeLoad(page);
  page.on('pageerror', (e) => problems.push(e.message));
  return { page, problems };
}

// Resolves when the page's service worker runs and has the whole build in its cache.
function workerReady(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    const build = JSON.parse(document.getElementById('slowshot-files').textContent).build;
    for (let i = 0; i < 200; i++) {
      // A worker still installing has its cache filled before it takes over from the one active.
      const settled = !registration.installing && !registration.waiting;
      if (settled && registration.active && registration.active.state === 'activated' &&
          (await caches.has('slowshot-' + build))) {
        const cache = await caches.open('slowshot-' + build);
        if ((await cache.keys()).length > 5) return (await caches.keys());
      }
      await new Promise((r) => setTimeout(r, 100));
    }
    throw new Error(`the service worker did not cache build ${build} (active: ${registration.active && registration.active.scriptURL} ${registration.active && registration.active.state}, waiting: ${!!registration.waiting}, installing: ${!!registration.installing}, caches: ${await caches.keys()})`);
  });
}

function bytesSince(mark) {
  return served.slice(mark).reduce((n, r) => n + r.bytes, 0);
}

test('every file is served as a static host serves it: types, encodings, validators, caching', async () => {
  const table = files();
  const index = await get('', { 'accept-encoding': 'br, gzip' });
  assert.equal(index.status, 200);
  assert.equal(index.headers['content-type'], 'text/html; charset=utf-8');
  assert.equal(index.headers['content-encoding'], 'br');
  assert.equal(index.headers['cache-control'], 'no-cache');
  assert.match(index.headers['content-security-policy'], /script-src 'self' 'wasm-unsafe-eval'/);
  assert.doesNotMatch(index.headers['content-security-policy'], /'unsafe-eval'|'unsafe-inline'/);
  assert.ok(index.headers.etag && index.headers['last-modified']);
  assert.equal(index.headers.vary, 'Accept-Encoding');

  // Revalidation: by ETag, and by date when the browser sends no ETag.
  assert.equal((await get('', { 'accept-encoding': 'br', 'if-none-match': index.headers.etag })).status, 304);
  assert.equal((await get('', { 'accept-encoding': 'br', 'if-modified-since': index.headers['last-modified'] })).status, 304);
  assert.equal((await get('', { 'accept-encoding': 'br', 'if-none-match': '"other"' })).status, 200);

  const cases = [
    { url: table.wasm.url, type: 'application/wasm', cache: /immutable/ },
    { url: table.data.url, type: 'application/octet-stream', cache: /immutable/ },
    { url: table.js.url, type: 'text/javascript; charset=utf-8', cache: /immutable/ },
    { url: 'sw.js', type: 'text/javascript; charset=utf-8', cache: /^no-cache$/ },
  ];
  for (const c of cases) {
    const br = await get(c.url, { 'accept-encoding': 'gzip, deflate, br' });
    assert.equal(br.headers['content-type'], c.type, c.url);
    assert.match(br.headers['cache-control'], c.cache, c.url);
    assert.equal(br.headers['content-encoding'], 'br', c.url);
    const gz = await get(c.url, { 'accept-encoding': 'gzip' });
    assert.equal(gz.headers['content-encoding'], 'gzip', c.url);
    assert.notEqual(gz.headers.etag, br.headers.etag, 'each form has its own validator');
    const plain = await get(c.url, { 'accept-encoding': 'br;q=0, identity' });
    assert.equal(plain.headers['content-encoding'], undefined, c.url);
    assert.equal(plain.body.length, fs.statSync(path.join(BUILD, c.url)).size, c.url);
  }
  const manifest = (await get('', {})).body.toString().match(/href="(manifest\.[0-9a-f]{10}\.webmanifest)"/)[1];
  assert.equal((await get(manifest)).headers['content-type'], 'application/manifest+json');
  assert.equal((await get('../../etc/passwd')).status, 404, 'nothing outside the folder');
});

test('first visit within 1.2 MiB on the wire with no CSP violation; a return visit within 20 KB; then offline it plays and keeps the level', async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    let mark = served.length;
    const { page, problems } = await phonePage(context);
    await page.goto(base);
    const ms = await firstFrame(page);
    const toFirstFrame = bytesSince(mark);
    await workerReady(page);
    const first = bytesSince(mark);
    console.log(`first visit: ${toFirstFrame} bytes to the first frame (${Math.round(ms)} ms here), ${first} with the service worker's`);
    assert.ok(first <= 1.2 * MiB, `the first visit took ${first} bytes`);
    const heavy = served.slice(mark).filter((r) => /\.(wasm|data|js)$/.test(r.url.split('?')[0]) && r.status === 200);
    assert.ok(heavy.every((r) => r.encoding === 'br'), `every script and data file came with brotli (${JSON.stringify(heavy)})`);
    assert.deepEqual(await page.evaluate(() => window.cspViolations), []);

    mark = served.length;
    await page.reload();
    await firstFrame(page);
    const again = bytesSince(mark);
    console.log(`return visit: ${again} bytes (${served.slice(mark).map((r) => `${r.status} ${r.url}`).join(', ')})`);
    assert.ok(again <= 20 * 1000, `the return visit took ${again} bytes`);
    assert.equal(await page.title(), 'Slowshot · Level 1');

    // No network at all: the bot wins level 1, and the game opened again still knows it.
    await page.setOfflineMode(true);
    await page.goto(base + '?autoplay=clear&levels=1');
    await firstFrame(page);
    await page.waitForFunction(() => document.title === 'Slowshot · Level 2', { timeout: 180000, polling: 250 });
    await storeWritten(page);
    await page.goto(base);
    await firstFrame(page);
    assert.equal(await page.title(), 'Slowshot · Level 2', 'offline, the game opens at the stored level');
    assert.equal(await page.evaluate(() => document.getElementById('problem').hidden), true);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('the page is installable and the icons of its manifest load', async () => {
  // A fresh browser context always reports "in-incognito"; the default one is a profile.
  const context = chromium.browser.defaultBrowserContext();
  const { page } = await phonePage(context);
  try {
    await page.goto(base);
    await firstFrame(page);
    await workerReady(page);
    const cdp = await page.target().createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const icons = await page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const out = [];
      const apple = document.querySelector('link[rel=apple-touch-icon]').href;
      for (const icon of [...manifest.icons, { src: apple, sizes: '180x180', purpose: 'apple' }]) {
        const response = await fetch(new URL(icon.src, location.href));
        const image = await createImageBitmap(await response.blob());
        out.push({ purpose: icon.purpose, sizes: icon.sizes, status: response.status, drawn: `${image.width}x${image.height}` });
      }
      return { manifest, icons: out };
    });
    assert.equal(icons.manifest.display, 'standalone');
    assert.equal(icons.manifest.orientation, 'portrait');
    assert.deepEqual(icons.icons.map((i) => i.purpose).sort(), ['any', 'any', 'apple', 'maskable']);
    for (const icon of icons.icons) {
      assert.equal(icon.status, 200, JSON.stringify(icon));
      assert.equal(icon.drawn, icon.sizes, JSON.stringify(icon));
    }
  } finally {
    await page.close();
  }
});

test('a new build served over an old visit: the next visit runs the new build entirely', async () => {
  // Build B is build A with one visible text of the page changed (the loading screen's title).
  const pageB = path.join(work, 'page-b');
  const web = path.join(__dirname, '..');
  fs.mkdirSync(pageB);
  for (const name of fs.readdirSync(web)) {
    if (fs.statSync(path.join(web, name)).isFile()) fs.copyFileSync(path.join(web, name), path.join(pageB, name));
  }
  const indexB = path.join(pageB, 'index.html');
  fs.writeFileSync(indexB, fs.readFileSync(indexB, 'utf8').replace('>SLOWSHOT<', '>SLOWSHOT B<'));
  const buildB = path.join(work, 'build-b');
  execFileSync(fs.existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3',
    [path.join(web, 'package.py'), APP_DIR, buildB, '--page', pageB, '--icons', path.join(work, 'icons')]);
  const a = files(), b = files(buildB);
  assert.notEqual(a.build, b.build);

  const context = await chromium.browser.createBrowserContext();
  try {
    const { page, problems } = await phonePage(context);
    await page.goto(base);
    await firstFrame(page);
    await workerReady(page);

    fs.unlinkSync(root);
    fs.symlinkSync(buildB, root);
    const requested = [];
    page.on('request', (r) => requested.push(new URL(r.url()).pathname.slice(1)));
    await page.goto(base);
    await firstFrame(page);
    assert.equal(await page.evaluate(() => document.querySelector('.title').textContent), 'SLOWSHOT B');
    const namesB = new Set(fs.readdirSync(buildB));
    const foreign = requested.filter((name) => name && name !== 'sw.js' && !namesB.has(name));
    assert.deepEqual(foreign, [], 'every file the page loaded is of build B');
    assert.equal(await page.evaluate(() => JSON.parse(document.getElementById('slowshot-files').textContent).build), b.build);
    // Once B's worker runs, only B's cache is left.
    const caches = await workerReady(page);
    assert.deepEqual(caches.filter((n) => n.startsWith('slowshot-')), ['slowshot-' + b.build]);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
    fs.unlinkSync(root);
    fs.symlinkSync(path.resolve(BUILD), root);
  }

  // The host moves on while a worker caches its build: A's worker finds B's index.html and
  // keeps nothing, rather than a cache whose page names files it does not hold.
  const mixed = path.join(work, 'mixed');
  fs.mkdirSync(mixed);
  for (const dir of [buildB, BUILD]) {
    for (const name of fs.readdirSync(dir)) fs.copyFileSync(path.join(dir, name), path.join(mixed, name));
  }
  fs.unlinkSync(root);
  fs.symlinkSync(mixed, root);
  const racing = await chromium.browser.createBrowserContext();
  try {
    const { page } = await phonePage(racing);
    const fromB = fs.readFileSync(path.join(buildB, 'index.html'));
    for (const ext of ['', '.br', '.gz']) fs.writeFileSync(path.join(mixed, 'index.html' + ext), ext ? zipped(fromB, ext) : fromB);
    await page.goto(base);
    await firstFrame(page);
    await new Promise((r) => setTimeout(r, 3000));
    const state = await page.evaluate(async () => ({
      caches: await caches.keys(),
      active: !!(await navigator.serviceWorker.getRegistration())?.active,
    }));
    assert.deepEqual(state, { caches: [], active: false });
  } finally {
    await racing.close();
    fs.unlinkSync(root);
    fs.symlinkSync(path.resolve(BUILD), root);
  }
});

function zipped(data, ext) {
  const zlib = require('node:zlib');
  return ext === '.br' ? zlib.brotliCompressSync(data) : zlib.gzipSync(data);
}

test('a player reads what went wrong: a failed download with RETRY, no WebGL 2, a crash with RELOAD', async () => {
  const problemOf = (page) => page.evaluate(() => {
    const box = document.getElementById('problem');
    return { hidden: box.hidden, kind: box.dataset.kind, text: box.querySelector('.problem-text').textContent,
             button: box.querySelector('.button').hidden ? '' : box.querySelector('.button').textContent };
  });
  const context = await chromium.browser.createBrowserContext();
  try {
    // The wasm or the data file cannot be fetched: a sentence and RETRY, which loads the game
    // once it can.
    const { page } = await phonePage(context);
    await page.setRequestInterception(true);
    let block = '.wasm';
    page.on('request', (r) => (block && r.url().endsWith(block) ? r.abort() : r.continue()));
    for (const missing of ['.wasm', '.data']) {
      block = missing;
      await page.goto(base);
      await page.waitForFunction(() => !document.getElementById('problem').hidden, { timeout: 30000 });
      assert.deepEqual(await problemOf(page), { hidden: false, kind: 'download', text: 'Slowshot could not be downloaded.', button: 'RETRY' }, missing);
      assert.doesNotMatch(await page.evaluate(() => document.body.innerText), /wasm|Aborted|http|Network/i, 'no developer text on the page');
    }
    block = '';
    await page.click('#problem .button');
    await firstFrame(page);
    assert.equal((await problemOf(page)).hidden, true);

    // Another script's error is not the game's: it plays on.
    await page.evaluate(() => { setTimeout(() => { throw new Error('a script of the host'); }, 0); });
    await new Promise((r) => setTimeout(r, 500));
    assert.equal((await problemOf(page)).hidden, true);

    // The game stops: RELOAD, the store left as it was, and the next visit plays on.
    await storeWritten(page);
    await page.evaluate(() => { setTimeout(() => abort('a test of the crash screen'), 0); });
    await page.waitForFunction(() => !document.getElementById('problem').hidden, { timeout: 10000 });
    assert.deepEqual(await problemOf(page), { hidden: false, kind: 'crash', text: 'Slowshot stopped because of an error.', button: 'RELOAD' });
    await Promise.all([page.waitForNavigation(), page.click('#problem .button')]);
    await firstFrame(page);
    assert.equal(await page.title(), 'Slowshot · Level 1');
    await page.close();

    // No WebGL 2: the sentence and what to try, no button, nothing downloaded for nothing.
    const mark = served.length;
    const { page: noGl } = await phonePage(context, {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
        };
      }),
    });
    await noGl.goto(base);
    await noGl.waitForFunction(() => !document.getElementById('problem').hidden, { timeout: 30000 });
    const shown = await problemOf(noGl);
    assert.equal(shown.text, 'This browser cannot run Slowshot: WebGL 2 is off or missing.');
    assert.equal(shown.button, '');
    assert.match(await noGl.evaluate(() => document.querySelector('.problem-hint').textContent), /hardware acceleration/);
    assert.ok(!served.slice(mark).some((r) => r.url.includes('.wasm') && r.status === 200) ||
              served.slice(mark).every((r) => r.status === 304), 'the game is not downloaded for nothing');
  } finally {
    await context.close();
  }
});
