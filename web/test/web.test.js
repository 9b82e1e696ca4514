// The web build in a real browser: Debian's headless Chromium on a phone-sized touch viewport,
// loading the build served from build/web (scripts/build-web makes it).
//
//   node --test web/test/        (scripts/check-web runs it)

'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { test, before, after } = require('node:test');

const { serve } = require('../serve');
const { launch } = require('./chromium');
const { open, firstFrame, canvasStats, tap, trace, storeWritten, PLAY } = require('./page');

const BUILD = process.env.SLOWSHOT_WEB_BUILD || path.join(__dirname, '..', '..', 'build', 'web');
const MiB = 1024 * 1024;

let server, chromium, base;

before(async () => {
  assert.ok(fs.existsSync(path.join(BUILD, 'index.html')), `no web build in ${BUILD}: run scripts/build-web`);
  server = await serve(BUILD, 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  chromium = await launch();
});

after(async () => {
  if (chromium) await chromium.close();
  if (server) server.close();
});

// A browser context is a fresh profile: its own IndexedDB, kept across reloads of its pages.
async function freshContext() {
  return chromium.browser.createBrowserContext();
}

function statusChanges(lines) {
  return lines.filter((l) => l.type === 'status').map((l) => `${l.from}->${l.to}`);
}

test('everything the page downloads fits in 8 MiB', () => {
  let bytes = 0, gzipped = 0;
  for (const name of fs.readdirSync(BUILD)) {
    const data = fs.readFileSync(path.join(BUILD, name));
    bytes += data.length;
    gzipped += zlib.gzipSync(data, { level: 9 }).length;
  }
  console.log(`web build: ${(bytes / MiB).toFixed(2)} MiB, ${(gzipped / MiB).toFixed(2)} MiB gzipped`);
  assert.ok(bytes <= 8 * MiB, `the page downloads ${bytes} bytes`);
});

test('a phone opens the game at level 1 and a touch on PLAY starts it', async () => {
  const context = await freshContext();
  try {
    const { page, errors } = await open(context, base + '?trace');
    const ms = await page.evaluate(() => Module.firstFrameMs);
    console.log(`first interactive frame: ${Math.round(ms)} ms after navigation`);
    assert.equal(await page.title(), 'Slowshot · Level 1');

    const shot = await canvasStats(page);
    assert.equal(shot.width, 390 * 2, 'the canvas is drawn at the device pixel ratio');
    assert.equal(shot.height, 844 * 2);
    assert.ok(shot.colours > 20 && shot.litShare > 0.5, `the canvas is not blank (${JSON.stringify(shot)})`);

    assert.deepEqual(statusChanges(await trace(page)).filter((s) => s.endsWith('->Play')), []);
    await tap(page, PLAY);
    await page.waitForFunction(() => {
      const text = Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' });
      return /"type":"status"[^\n]*"to":"Play"/.test(text);
    }, { timeout: 10000 });
    assert.ok(statusChanges(await trace(page)).includes('Start->Play'));
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the bot clears level 1 in the page; the title follows and a reload keeps level 2', async () => {
  const context = await freshContext();
  try {
    // Hits shake the phone: count what reaches the browser's vibration.
    const { page, errors } = await open(context, base + '?autoplay=clear&levels=1', {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.vibrations = [];
        navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };
      }),
    });
    assert.equal(await page.title(), 'Slowshot · Level 1');
    await page.waitForFunction(() => document.title === 'Slowshot · Level 2', { timeout: 180000, polling: 250 });
    await storeWritten(page);
    assert.ok((await page.evaluate(() => window.vibrations.length)) > 0, 'the level vibrated through navigator.vibrate');

    await page.goto(base);  // the same profile, no bot this time
    await firstFrame(page);
    assert.equal(await page.title(), 'Slowshot · Level 2');
    const shot = await canvasStats(page);
    assert.ok(shot.colours > 20, 'the reloaded page draws');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a hidden page pauses: no frames, no game time, the store written; shown again it goes on', async () => {
  const context = await freshContext();
  try {
    const { page, errors } = await open(context, base);
    await tap(page, PLAY);
    await new Promise((r) => setTimeout(r, 1000));
    const clock = () => page.evaluate(() => ({ frames: Module.gameFrames, seconds: Module.gameClock }));
    const before = await clock();

    const other = await context.newPage();
    await other.bringToFront();  // the game's tab goes to the background
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    await new Promise((r) => setTimeout(r, 2000));
    const hidden = await clock();
    assert.ok(hidden.frames - before.frames <= 2, `frames ran while hidden (${before.frames} -> ${hidden.frames})`);
    assert.ok(await page.evaluate(() => Module.slowshotStore.idle()), 'the store was written when the page hid');

    await page.bringToFront();
    await new Promise((r) => setTimeout(r, 1000));
    const after = await clock();
    assert.ok(after.frames > hidden.frames + 5, 'frames go on once shown');
    // About a second shown before and a second after: the two hidden seconds are not game time.
    const elapsed = after.seconds - before.seconds;
    assert.ok(elapsed < 1.8, `the game clock ran while hidden (${elapsed.toFixed(2)} s)`);
    await other.close();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
