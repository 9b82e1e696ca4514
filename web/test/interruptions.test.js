// What a phone does to the page and the page survives: a lost WebGL context (taken back through
// WEBGL_lose_context, as a browser under memory pressure does), the page left or frozen, the sound
// suspended behind the game's back. Run by scripts/check-web beside web.test.js.

'use strict';
const assert = require('node:assert/strict');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const { servedBuild } = require('./served-build');
const { open, tap, trace, PLAY } = require('./page');


const site = servedBuild();

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function clock(page) {
  return page.evaluate(() => ({ frames: Module.gameFrames, seconds: Module.gameClock, paused: !!Module.gamePaused }));
}

// The frame the game just drew, shrunk to 90x160 RGB (read in the next animation frame, while
// the drawing buffer still holds it).
function thumbnail(page) {
  return page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => {
      const copy = document.createElement('canvas');
      copy.width = 90;
      copy.height = 160;
      const ctx = copy.getContext('2d');
      ctx.drawImage(Module.canvas, 0, 0, copy.width, copy.height);
      resolve(Array.from(ctx.getImageData(0, 0, copy.width, copy.height).data));
    });
  }));
}

// Share of thumbnail pixels whose colour moved by more than a little.
function changedShare(a, b) {
  let changed = 0;
  for (let i = 0; i < a.length; i += 4) {
    const d = Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
    if (d > 48) changed++;
  }
  return changed / (a.length / 4);
}

function pauseLine(page) {
  return page.evaluate(() => {
    const line = document.getElementById('slowshot-pause-line');
    return line && line.style.display !== 'none' ? line.textContent : '';
  });
}

test('a lost WebGL context pauses the game with a line on screen; restored, the same scene is drawn and play goes on', async () => {
  const context = await site.chromium.browser.createBrowserContext();
  try {
    const { page, errors, log } = await open(context, site.base + '?trace');
    await sleep(1500);
    const before = await thumbnail(page);
    await page.evaluate(() => {
      window.loseContext = Module.canvas.getContext('webgl2').getExtension('WEBGL_lose_context');
      window.loseContext.loseContext();
    });
    await page.waitForFunction(() => Module.gamePaused === true, { timeout: 10000 });
    assert.match(await pauseLine(page), /graphics/i, 'a line says what is going on');
    const lost = await clock(page);
    await tap(page, PLAY);  // a touch on the black screen aims at nothing
    await sleep(1500);
    const still = await clock(page);
    assert.ok(still.frames - lost.frames <= 1, `frames ran while the context was lost (${lost.frames} -> ${still.frames})`);
    assert.ok(Math.abs(still.seconds - lost.seconds) < 0.05, 'game time stood still');

    await page.evaluate(() => window.loseContext.restoreContext());
    await page.waitForFunction((n) => !Module.gamePaused && Module.gameFrames > n + 5, { timeout: 15000 }, still.frames);
    assert.equal(await pauseLine(page), '', 'the line is gone');
    const again = await clock(page);
    assert.ok(again.seconds - still.seconds < 2.0, `the clock did not jump over the loss (${still.seconds} -> ${again.seconds})`);
    assert.ok(!(await trace(page)).some((l) => l.type === 'status' && l.to === 'Play'),
      'a touch made while the picture was gone started the level');
    const restored = await thumbnail(page);
    const share = changedShare(before, restored);
    assert.ok(share < 0.05, `the start screen is drawn as before the loss (${(share * 100).toFixed(1)}% of it changed)`);
    const shot = path.join(os.tmpdir(), 'slowshot-web-context-restored.png');
    await page.screenshot({ path: shot });
    console.log(`after the restore: ${shot} (${(share * 100).toFixed(1)}% of the picture changed)`);

    // And the game plays on: PLAY by touch.
    await tap(page, PLAY);
    await page.waitForFunction(() => /"type":"status"[^\n]*"to":"Play"/.test(
      Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' })), { timeout: 10000 });
    const glErrors = log.filter((l) => /OpenGL reported error/.test(l));
    assert.deepEqual(glErrors, [], 'no GL error after the restore');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('the page pauses when left (pagehide) and when the browser freezes it, and goes on after', async () => {
  const context = await site.chromium.browser.createBrowserContext();
  try {
    const { page, errors } = await open(context, site.base + '?trace');
    await tap(page, PLAY);
    await sleep(500);

    // A page kept in the back-forward cache gets pagehide, then pageshow when it comes back.
    await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: true })));
    assert.equal((await clock(page)).paused, true);
    const left = await clock(page);
    await sleep(1000);
    const stillLeft = await clock(page);
    assert.ok(stillLeft.frames - left.frames <= 1, `frames ran after pagehide (${left.frames} -> ${stillLeft.frames})`);
    assert.ok(await page.evaluate(() => Module.slowshotStore.idle()), 'the store was written when the page was left');
    await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pageshow', { persisted: true })));
    await page.waitForFunction((n) => Module.gameFrames > n + 3, { timeout: 15000 }, stillLeft.frames);

    // Frozen by the browser (a background tab on a phone), then resumed. The events stand in for
    // the browser's own: DevTools' frozen state leaves a headless page hidden for good.
    await page.evaluate(() => document.dispatchEvent(new Event('freeze')));
    const frozen = await clock(page);
    assert.equal(frozen.paused, true);
    await sleep(1000);
    assert.ok((await clock(page)).frames - frozen.frames <= 1, 'frames ran while frozen');
    await page.evaluate(() => document.dispatchEvent(new Event('resume')));
    await page.waitForFunction((n) => Module.gameFrames > n + 3, { timeout: 15000 }, frozen.frames);

    const pauses = (await trace(page)).filter((l) => l.type === 'pause').map((l) => `${l.reason}:${l.paused}`);
    assert.deepEqual(pauses, ['left:true', 'left:false', 'frozen:true', 'frozen:false']);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('sound the browser suspended comes back on the next touch', async () => {
  const context = await site.chromium.browser.createBrowserContext();
  try {
    const { page, errors } = await open(context, site.base);
    await tap(page, PLAY);
    await page.waitForFunction(() => Module.SDL2 && Module.SDL2.audioContext &&
      Module.SDL2.audioContext.state === 'running', { timeout: 10000 });
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'suspended');
    await tap(page, { x: 0.5, y: 0.3 });
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', { timeout: 5000 });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
