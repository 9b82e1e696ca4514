// A page of the served web build on a phone-sized touch viewport, and what the tests ask of it.

'use strict';
const { PHONE } = require('./chromium');

// Where the start screen's PLAY button sits on a portrait screen, as fractions of the canvas.
const PLAY = { x: 0.5, y: 0.81 };

async function open(browser, url, { timeout = 60000, beforeLoad } = {}) {
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  if (beforeLoad) await beforeLoad(page);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('requestfailed', (r) => errors.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  await page.goto(url);
  await firstFrame(page, timeout);
  return { page, errors, log };
}

// Waits for the game's first frame (it answers touches from then on); returns the milliseconds
// from navigation to it.
async function firstFrame(page, timeout = 60000) {
  await page.waitForFunction(() => typeof Module !== 'undefined' && Module.firstFrameMs, { timeout });
  return page.evaluate(() => Module.firstFrameMs);
}

// Statistics of the frame the game just drew, read inside the next animation frame (after the
// game's own callback, while the drawing buffer still holds it).
function canvasStats(page) {
  return page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => {
      const source = Module.canvas;
      const copy = document.createElement('canvas');
      copy.width = 90;
      copy.height = 160;
      const ctx = copy.getContext('2d');
      ctx.drawImage(source, 0, 0, copy.width, copy.height);
      const data = ctx.getImageData(0, 0, copy.width, copy.height).data;
      const colours = new Set();
      let lit = 0;
      for (let i = 0; i < data.length; i += 4) {
        colours.add(`${data[i] >> 4},${data[i + 1] >> 4},${data[i + 2] >> 4}`);
        if (data[i] + data[i + 1] + data[i + 2] > 60) lit++;
      }
      resolve({ width: source.width, height: source.height, colours: colours.size, litShare: lit / (data.length / 4) });
    });
  }));
}

async function tap(page, at) {
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  });
  await page.touchscreen.tap(box.x + box.width * at.x, box.y + box.height * at.y);
}

// The run's trace (with ?trace), one object a line.
async function trace(page) {
  const text = await page.evaluate(() => {
    try { return Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; }
  });
  return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

// Resolves once every stored change is in IndexedDB.
function storeWritten(page, timeout = 10000) {
  return page.waitForFunction(() => Module.slowshotStore && Module.slowshotStore.idle(), { timeout });
}

module.exports = { open, firstFrame, canvasStats, tap, trace, storeWritten, PLAY };
