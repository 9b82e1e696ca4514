// A shared replay, end to end in the browser: the bot wins two levels, SHARE on the second's win
// screen copies the link (the clipboard allowed), and a fresh profile that already holds its own
// progress opens it: the shot plays with the trace lines the level traced, the opener's stored
// files stay exactly as they were, and PLAY starts the opener's own level.

'use strict';
const assert = require('node:assert/strict');
const { test } = require('node:test');

const { servedBuild } = require('./served-build');
const { open, firstFrame, tap, trace, storeWritten } = require('./page');

const site = servedBuild();
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// SHARE on a portrait win screen: 295 reference units above the bottom of a 1080x1920 canvas
// scaled by matching width and height half each (app/web/ShareButton).
async function shareButton(page) {
  return page.evaluate(() => {
    const w = Module.canvas.width, h = Module.canvas.height;
    const scale = Math.pow(2, (Math.log2(w / 1080) + Math.log2(h / 1920)) / 2);
    return { x: 0.5, y: 1 - (295 * scale) / h };
  });
}

// Every file IDBFS keeps for the page, with its time and bytes.
function storedFiles(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/data');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve({}); return; }
      const out = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); resolve(out); return; }
        const bytes = c.value.contents ? Array.from(c.value.contents) : [];
        out[c.key] = `${Number(c.value.timestamp)} ${c.value.mode} ${bytes.length} ${bytes.reduce((a, b) => (a * 31 + b) >>> 0, 7)}`;
        c.continue();
      };
    };
  }));
}

// What a replay shares with its level (as tests/app/KeptReplayTest reads traces): no bot, ad,
// log or start-up lines, no analytics session, and the scene's load count left out.
function sharedLines(lines, before) {
  const out = [];
  let on = false;
  for (const line of lines) {
    if (line.type === 'replay' && line.event === 'level_start') { out.length = 0; on = true; continue; }
    if (!on || (before !== undefined && line.frame >= before)) continue;
    if (['bot', 'ad', 'startup', 'share', 'pause', 'log', 'replay'].includes(line.type)) continue;
    if (line.type === 'analytics' && /^(\$|session_|banner_|interstitial_|rewarded_)/.test(line.event || '')) continue;
    if (line.type === 'prefs' && line.key === 'FirstSession') continue;
    const copy = { ...line };
    if (copy.type === 'scene') { delete copy.event; delete copy.loads; }
    out.push(JSON.stringify(copy));
  }
  return out;
}

test('a won level shared by link plays in a fresh profile, leaves its store alone, and PLAY starts its own level', async () => {
  const sharer = await site.chromium.browser.createBrowserContext();
  const opener = await site.chromium.browser.createBrowserContext();
  try {
    await sharer.overridePermissions(site.base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const played = await open(sharer, site.base + '?autoplay=clear&levels=2&trace');
    await played.page.waitForFunction(() => document.title === 'Slowshot · Level 3', { timeout: 240000, polling: 250 });
    // NEXT and SHARE come in once the ribbon has slid in.
    await sleep(2500);
    await tap(played.page, await shareButton(played.page));
    await played.page.waitForFunction(() => Module.lastShareLink, { timeout: 15000 });
    const link = await played.page.evaluate(() => navigator.clipboard.readText());
    assert.equal(link, await played.page.evaluate(() => Module.lastShareLink), 'the link is on the clipboard');
    assert.match(link, /^http:\/\/127\.0\.0\.1:\d+\/#replay=d\.[A-Za-z0-9_-]+$/);
    const original = await trace(played.page);
    const share = original.filter((l) => l.type === 'share').pop();
    assert.equal(share.level, 2);
    console.log(`link: ${link.length} characters for ${share.frames} frames and ${share.events} events (${share.bytes} bytes before deflating)`);
    assert.deepEqual(played.errors, []);

    // The opener has progress of their own: a first visit that stored its keys.
    const own = await open(opener, site.base);
    await storeWritten(own.page);
    const before = await storedFiles(own.page);
    await own.page.close();
    // Another phone than the sharer's: the replay keeps its recorded pixels, fitted to this screen.
    const page = await opener.newPage();
    await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    assert.ok(Object.keys(before).some((k) => k.endsWith('prefs.sqlite3')), JSON.stringify(Object.keys(before)));

    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    const url = new URL(link);
    url.search = '?trace';  // the replay's trace, to lay beside the level's
    await page.goto(url.toString());
    await firstFrame(page);
    assert.deepEqual(await page.evaluate(() => [Module.canvas.width, Module.canvas.height]), [390 * 2, 844 * 2],
      'the replay draws on the pixels it was recorded on');
    await page.waitForFunction(() => document.getElementById('replay-end'), { timeout: 180000, polling: 250 });
    const replayed = await trace(page);
    const a = sharedLines(original, share.ends_before_frame), b = sharedLines(replayed);
    assert.ok(a.length > 10, `the level traced ${a.length} lines`);
    assert.deepEqual(b, a, 'the replay traces the lines the level traced');
    assert.ok(replayed.some((l) => l.type === 'killcam' && l.event === 'start'), 'the kill-cam played');
    assert.deepEqual(await storedFiles(page), before, 'the opener\'s stored files are as they were');

    // PLAY: the page again without the link, on the opener's own store and level.
    const clicked = Date.now();
    await Promise.all([page.waitForNavigation(), page.click('#replay-end .play')]);
    await firstFrame(page);
    console.log(`PLAY to the opener's first interactive frame: ${Date.now() - clicked} ms`);
    assert.equal(new URL(page.url()).hash, '');
    assert.equal(await page.title(), 'Slowshot · Level 1');
    assert.deepEqual(errors, []);

    // The same link from another build: one line on the page, and the opener's own game.
    const zlib = require('node:zlib');
    const bytes = zlib.inflateRawSync(Buffer.from(link.split('#replay=d.')[1], 'base64url'));
    const build = bytes.indexOf(Buffer.from('0.1.0'));
    assert.ok(build > 0 && build < 8);
    bytes.write('9.9.9', build);
    const other = site.base + '?trace=1#replay=d.' + zlib.deflateRawSync(bytes).toString('base64url');
    await page.goto(other);
    await firstFrame(page);
    assert.match(await page.$eval('#share-notice', (n) => n.textContent), /was played by build 9\.9\.9/);
    assert.equal(await page.title(), 'Slowshot · Level 1');
    assert.ok(!(await trace(page)).some((l) => l.type === 'replay' && l.event === 'level_start' && l.t > 0));
  } finally {
    await sharer.close();
    await opener.close();
  }
});

test('a link this build cannot read is one line on the page and the game starts as usual', async () => {
  const context = await site.chromium.browser.createBrowserContext();
  try {
    for (const fragment of ['#replay=d.' + 'A'.repeat(40), '#replay=x.abc', '#replay=d.%%%']) {
      const { page, errors, log } = await open(context, site.base + fragment);
      await page.waitForFunction(() => document.getElementById('share-notice') && !document.getElementById('share-notice').hidden,
        { timeout: 10000 });
      assert.match(await page.$eval('#share-notice', (n) => n.textContent), /cannot be played here/);
      assert.equal(await page.title(), 'Slowshot · Level 1');
      assert.equal(log.filter((l) => /shared replay in the link is refused/.test(l)).length, 1, fragment);
      assert.deepEqual(errors, []);
      await page.close();
    }
  } finally {
    await context.close();
  }
});

test("SHARE hands the link to the phone's share sheet where there is one, and to the clipboard when it fails", async () => {
  const context = await site.chromium.browser.createBrowserContext();
  try {
    await context.overridePermissions(site.base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    const { page, errors } = await open(context, site.base, {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.shared = [];
        navigator.share = (data) => {
          window.shared.push(data);
          return window.shared.length === 1 ? Promise.resolve() : Promise.reject(new DOMException('no', 'NotAllowedError'));
        };
      }),
    });
    const bytes = [83, 82, 1, 0, 255, 7];
    // What the game's bridge hands over (app/web/ShareBridge), straight to the page's side.
    await page.evaluate((b) => Module.shareReplayLink(new Uint8Array(b), 4), bytes);
    await page.waitForFunction(() => window.shared.length === 1, { timeout: 5000 });
    const data = (await page.evaluate(() => window.shared))[0];
    assert.equal(data.title, 'Slowshot · Level 4');
    const zlib = require('node:zlib');
    assert.deepEqual([...zlib.inflateRawSync(Buffer.from(data.url.split('#replay=d.')[1], 'base64url'))], bytes);
    // A sheet that fails (not a player closing it) leaves the link on the clipboard.
    await page.evaluate((b) => Module.shareReplayLink(new Uint8Array(b), 4), bytes);
    await page.waitForFunction(() => !document.getElementById('share-notice')?.hidden, { timeout: 5000 });
    assert.equal(await page.$eval('#share-notice', (n) => n.textContent), 'Link copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), data.url);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
