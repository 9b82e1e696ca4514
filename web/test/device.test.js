// What a phone does to the page (web/device.js), in Debian's headless Chromium: notches through
// the safe-area insets, the phone held sideways, the Back button and fullscreen.
//
//   node --test web/test/device.test.js        (scripts/check-web runs it)

'use strict';
const assert = require('node:assert/strict');
const { test } = require('node:test');

const { servedBuild } = require('./served-build');
const { PHONE } = require('./chromium');
const { open, tap, PLAY } = require('./page');

const SIDEWAYS = { ...PHONE, width: 844, height: 390 };

const site = servedBuild();

async function withPage(run, { url = site.base, beforeLoad } = {}) {
  const context = await site.chromium.browser.createBrowserContext();
  try {
    const opened = await open(context, url, { beforeLoad });
    await run(opened.page);
    assert.deepEqual(opened.errors, []);
  } finally {
    await context.close();
  }
}

function insetsOverride(page, insets) {
  return page.target().createCDPSession().then((cdp) => cdp.send('Emulation.setSafeAreaInsetsOverride', { insets }));
}

// A tap at CSS pixels from the top left of the canvas.
async function tapAt(page, x, y) {
  await page.touchscreen.tap(x, y);
}

const frames = (page) => page.evaluate(() => Module.gameFrames);
const backEntries = (page) => page.evaluate(() => Module.device.backEntries());
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The gear's middle on the 390x844 portrait phone: 110 and 100 reference units from the safe
// area's top left corner, at 390 / 1080 CSS px a unit.
const UNIT = 390 / 1080;
const GEAR = { x: 110 * UNIT, y: 100 * UNIT };

test('the page hands each edge\'s safe-area inset to the game, which lays out inside them', async () => {
  for (const [edge, insets] of [['top', { top: 47 }], ['right', { right: 40 }], ['bottom', { bottom: 34 }], ['left', { left: 40 }]]) {
    await withPage(async (page) => {
      await insetsOverride(page, insets);
      await page.waitForFunction((e, v) => Module.deviceMetrics()[e] === v, { timeout: 5000 }, edge, insets[edge]);
      const metrics = await page.evaluate(() => Module.deviceMetrics());
      for (const other of ['top', 'right', 'bottom', 'left']) {
        assert.equal(metrics[other], insets[other] || 0, `${edge}: the ${other} inset`);
      }
      assert.equal(metrics.pixelRatio, PHONE.deviceScaleFactor);
      await sleep(300);
      // The gear moved with the top and left insets: a tap where it now is opens the settings
      // (one layer for Back, one history entry).
      await tapAt(page, GEAR.x + (insets.left || 0), GEAR.y + (insets.top || 0));
      await page.waitForFunction(() => Module.device.backEntries() === 1, { timeout: 10000 });
    });
  }
  // Under a 60 px notch, the place where the gear would be without it is the notch: no settings.
  await withPage(async (page) => {
    await insetsOverride(page, { top: 60 });
    await page.waitForFunction(() => Module.deviceMetrics().top === 60, { timeout: 5000 });
    await sleep(300);
    await tapAt(page, GEAR.x, 14);
    await sleep(1000);
    assert.equal(await backEntries(page), 0, 'nothing of the interface is under the notch');
  });
});

test('a phone held sideways shows "Turn your phone upright" over a paused game; upright it goes on', async () => {
  await withPage(async (page) => {
    await tap(page, PLAY);
    await sleep(500);
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('upright')).display), 'none');

    await page.setViewport(SIDEWAYS);
    await page.waitForFunction(() => document.getElementById('upright').classList.contains('shown'), { timeout: 5000 });
    assert.equal(await page.evaluate(() => document.getElementById('upright').textContent), 'Turn your phone upright');
    await sleep(500);  // the pause reaches the game at its next frame
    const paused = { frames: await frames(page), clock: await page.evaluate(() => Module.gameClock) };
    await sleep(1500);
    assert.ok((await frames(page)) - paused.frames <= 1, 'no frames run under the screen');
    assert.ok((await page.evaluate(() => Module.gameClock)) - paused.clock < 0.05, 'game time stands still');

    await page.setViewport(PHONE);
    await page.waitForFunction(() => !document.getElementById('upright').classList.contains('shown'), { timeout: 5000 });
    await page.waitForFunction((n) => Module.gameFrames > n + 5, { timeout: 15000 }, paused.frames);
  });
  // A landscape window with a mouse (a desktop, a tablet's keyboard) is played as it is.
  await withPage(async (page) => {
    await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1 });
    await sleep(500);
    assert.equal(await page.evaluate(() => Module.device.needsUpright()), false);
    const n = await frames(page);
    await page.waitForFunction((m) => Module.gameFrames > m + 5, { timeout: 15000 }, n);
  });
});

test('Back closes the settings as the gear would, and at the start screen leaves the page', async () => {
  const context = await site.chromium.browser.createBrowserContext();
  try {
    // The page the player came from, then the game.
    const { page, errors } = await open(context, site.base + '?first');
    await page.goto(site.base + '?game');
    await page.waitForFunction(() => Module.firstFrameMs, { timeout: 60000 });
    await sleep(300);
    const length = await page.evaluate(() => history.length);

    await tapAt(page, GEAR.x, GEAR.y);
    await page.waitForFunction(() => Module.device.backEntries() === 1, { timeout: 10000 });
    assert.equal(await page.evaluate(() => history.length), length + 1, 'opening the settings pushed an entry');
    await page.goBack();
    await page.waitForFunction(() => Module.device.backEntries() === 0, { timeout: 10000 });
    await sleep(300);
    assert.match(page.url(), /\?game$/, 'Back closed the panel and stayed on the game');
    await page.waitForFunction((n) => Module.gameFrames > n + 5, { timeout: 15000 }, await frames(page));

    // Closed by its own button, its entry is taken off again: the next Back leaves.
    await tapAt(page, GEAR.x, GEAR.y);
    await page.waitForFunction(() => Module.device.backEntries() === 1, { timeout: 10000 });
    await tapAt(page, GEAR.x, GEAR.y);
    await page.waitForFunction(() => Module.device.backEntries() === 0, { timeout: 10000 });
    await sleep(500);
    assert.match(page.url(), /\?game$/);
    await page.goBack();
    await page.waitForFunction(() => /\?first$/.test(location.href), { timeout: 10000 });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a fullscreen button where the browser allows it, never on iOS', async () => {
  await withPage(async (page) => {
    assert.equal(await page.evaluate(() => Module.device.fullscreenOffered()), true, 'offered on an Android-like phone');
    const box = await page.evaluate(() => {
      const r = document.getElementById('fullscreen').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2, w: r.width, h: r.height };
    });
    assert.ok(box.w >= 48 && box.h >= 48, `the button is ${box.w}x${box.h}`);
    await tapAt(page, box.x, box.y);
    await page.waitForFunction(() => !!document.fullscreenElement, { timeout: 5000 });
    // The button goes with the fullscreenchange event, which may come a moment after the element.
    await page.waitForFunction(() => !Module.device.fullscreenOffered(), { timeout: 5000 })
      .catch(() => assert.fail('still offered while fullscreen'));
    // Left again before the page closes: headless Chromium can lose its session when a context
    // is closed while one of its pages is fullscreen.
    await page.evaluate(() => document.exitFullscreen());
    await page.waitForFunction(() => !document.fullscreenElement, { timeout: 5000 });
  });
  await withPage(async (page) => {
    await tap(page, PLAY);
    await sleep(300);
    assert.equal(await page.evaluate(() => Module.device.fullscreenOffered()), false, 'gone once the game is touched');
  });
  const iphone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1';
  await withPage(async (page) => {
    assert.equal(await page.evaluate(() => Module.device.fullscreenOffered()), false, 'never offered on iOS');
  }, { beforeLoad: (p) => p.setUserAgent(iphone) });
});
