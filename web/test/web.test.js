// The web build in a real browser: Debian's headless Chromium on a phone-sized touch viewport,
// loading the build served from build/web (scripts/build-web makes it).
//
//   node --test web/test/        (scripts/check-web runs it)

'use strict';
const assert = require('node:assert/strict');
const { test } = require('node:test');

const { servedBuild } = require('./served-build');
const { PHONE } = require('./chromium');
const { open, firstFrame, canvasStats, tap, trace, storeWritten, PLAY } = require('./page');


const site = servedBuild();

// A browser context is a fresh profile: its own IndexedDB, kept across reloads of its pages.
async function freshContext() {
  return site.chromium.browser.createBrowserContext();
}

function statusChanges(lines) {
  return lines.filter((l) => l.type === 'status').map((l) => `${l.from}->${l.to}`);
}

test('a phone opens the game at level 1 and a touch on PLAY starts it', async () => {
  const context = await freshContext();
  try {
    const { page, errors } = await open(context, site.base + '?trace');
    const ms = await page.evaluate(() => Module.firstFrameMs);
    console.log(`first interactive frame: ${Math.round(ms)} ms after navigation`);
    assert.equal(await page.title(), 'Slowshot · Level 1');

    const shot = await canvasStats(page);
    assert.equal(shot.width, 390 * 2, 'the canvas is drawn at the device pixel ratio');
    assert.equal(shot.height, 844 * 2);
    assert.ok(shot.colours > 20 && shot.litShare > 0.5, `the canvas is not blank (${JSON.stringify(shot)})`);

    // Turned sideways and back: the canvas follows at the pixel ratio.
    await page.setViewport({ ...PHONE, width: 844, height: 390 });
    await page.waitForFunction(() => Module.canvas.width === 844 * 2 && Module.canvas.height === 390 * 2, { timeout: 10000 });
    await page.setViewport(PHONE);
    await page.waitForFunction(() => Module.canvas.width === 390 * 2 && Module.canvas.height === 844 * 2, { timeout: 10000 });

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

test('the mouse is the finger too: a click on PLAY starts the level', async () => {
  const context = await freshContext();
  try {
    const { page, errors } = await open(context, site.base + '?trace');
    await page.setViewport({ width: 480, height: 854, deviceScaleFactor: 1 });  // a desktop window
    await page.waitForFunction(() => Module.canvas.width === 480, { timeout: 10000 });
    const box = await page.evaluate(() => {
      const r = Module.canvas.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    await page.mouse.click(box.x + box.width * PLAY.x, box.y + box.height * PLAY.y, { delay: 80 });
    await page.waitForFunction(() => /"to":"Play"/.test(Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' })),
      { timeout: 10000 });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A player's finger on one level: PLAY, then at each stop a touch held until the gun fires and
// a little longer (slow motion), straight ahead, until the title names the next level.
async function clearByTouch(page, level) {
  await tap(page, PLAY);
  const shots = async () => (await trace(page)).filter((l) => l.type === 'shot' && l.event === 'fired').length;
  const box = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height * 0.6 };
  });
  const next = `Slowshot · Level ${level + 1}`;
  const deadline = Date.now() + 60000;
  let fired = await shots();
  while ((await page.title()) !== next && Date.now() < deadline) {
    // The gun answers once the runner has reached a stop: touch until it fires.
    await page.touchscreen.touchStart(box.x, box.y);
    await new Promise((r) => setTimeout(r, 300));
    const now = await shots();
    if (now > fired) await new Promise((r) => setTimeout(r, 1200));  // the finger stays on
    await page.touchscreen.touchEnd();
    if (now === fired) await new Promise((r) => setTimeout(r, 300));
    fired = now;
  }
  assert.equal(await page.title(), next, `level ${level} was cleared by touch`);
}

test("a player's touches clear levels 1 to 3, the game reopened between them", async () => {
  const context = await freshContext();
  try {
    for (const level of [1, 2, 3]) {
      const { page, errors } = await open(context, site.base + '?trace');
      assert.equal(await page.title(), `Slowshot · Level ${level}`);
      await clearByTouch(page, level);
      assert.ok(statusChanges(await trace(page)).includes('Play->Win'), `level ${level} was won`);
      await storeWritten(page);
      assert.deepEqual(errors, []);
      await page.close();
    }
  } finally {
    await context.close();
  }
});

test('the bot clears level 1 in the page; the title follows and a reload keeps level 2', async () => {
  const context = await freshContext();
  try {
    // Hits shake the phone: count what reaches the browser's vibration.
    const { page, errors } = await open(context, site.base + '?autoplay=clear&levels=1', {
      beforeLoad: (p) => p.evaluateOnNewDocument(() => {
        window.vibrations = [];
        navigator.vibrate = (ms) => { window.vibrations.push(ms); return true; };
      }),
    });
    assert.equal(await page.title(), 'Slowshot · Level 1');
    await page.waitForFunction(() => document.title === 'Slowshot · Level 2', { timeout: 180000, polling: 250 });
    await storeWritten(page);
    assert.ok((await page.evaluate(() => window.vibrations.length)) > 0, 'the level vibrated through navigator.vibrate');

    await page.goto(site.base);  // a reload in the same profile, without the bot
    await firstFrame(page);
    assert.equal(await page.title(), 'Slowshot · Level 2');
    const shot = await canvasStats(page);
    assert.ok(shot.colours > 20, 'the reloaded page draws');
    assert.deepEqual(errors, []);

    // The tab closed and the game opened again.
    await storeWritten(page);
    await page.close();
    const again = await open(context, site.base);
    assert.equal(await again.page.title(), 'Slowshot · Level 2');
    assert.deepEqual(again.errors, []);
  } finally {
    await context.close();
  }
});

test('a hidden page pauses: no frames, no game time, the store written; shown again it goes on', async () => {
  const context = await freshContext();
  try {
    const { page, errors } = await open(context, site.base);
    await tap(page, PLAY);
    await new Promise((r) => setTimeout(r, 1000));
    const clock = async () => ({
      ...(await page.evaluate(() => ({ frames: Module.gameFrames, seconds: Module.gameClock }))),
      wall: Date.now() / 1000,
    });
    const before = await clock();

    const other = await context.newPage();
    await other.bringToFront();  // the game's tab goes to the background
    const hiddenAt = Date.now() / 1000;
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    await new Promise((r) => setTimeout(r, 2000));
    const hidden = await clock();
    assert.ok(hidden.frames - before.frames <= 2, `frames ran while hidden (${before.frames} -> ${hidden.frames})`);
    assert.ok(await page.evaluate(() => Module.slowshotStore.idle()), 'the store was written when the page hid');

    const shownAt = Date.now() / 1000;
    await page.bringToFront();
    await new Promise((r) => setTimeout(r, 1000));
    // Frames go on once shown (a loaded machine may draw only a few a second).
    await page.waitForFunction((n) => Module.gameFrames > n + 3, { timeout: 15000 }, hidden.frames);
    const after = await clock();
    // The game's clock covers the time the page was shown, not the two seconds it was hidden.
    const elapsed = after.seconds - before.seconds;
    const shown = (hiddenAt - before.wall) + (after.wall - shownAt);
    assert.ok(elapsed <= shown + 0.3, `the game clock ran while hidden (${elapsed.toFixed(2)} s, shown ${shown.toFixed(2)} s)`);
    await other.close();
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

// A local analytics endpoint for the page: answers each batch as told, and lets the page post
// across origins as a real service does.
async function collector(answers) {
  const http = require('node:http');
  const batches = [];
  const server = http.createServer((req, res) => {
    const cors = {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Allow-Headers': 'Content-Type, Accept',
      'Access-Control-Allow-Methods': 'POST',
    };
    if (req.method === 'OPTIONS') return res.writeHead(204, cors).end();
    let text = '';
    req.on('data', (chunk) => { text += chunk; });
    req.on('end', () => {
      const body = JSON.parse(text);
      const status = answers[batches.length] ?? 200;
      batches.push({ status, body });
      // A success confirms how many events it took, as the service's does.
      const answer = status === 200 ? { code: 200, events_ingested: body.events.length } : {};
      res.writeHead(status, { ...cors, 'Content-Type': 'application/json' }).end(JSON.stringify(answer));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { batches, url: `http://127.0.0.1:${server.address().port}/batch`, close: () => server.close() };
}

test('analytics leave the page through fetch: a 503 is retried with the same events, then they are delivered, and once confirmed not sent again', async () => {
  const endpoint = await collector([503]);
  const context = await freshContext();
  try {
    const { page, errors, log } = await open(context, site.base, {
      beforeLoad: (p) => p.evaluateOnNewDocument((url) => {
        window.slowshotEnv = { SLOWSHOT_ANALYTICS_API_KEY: '0123456789abcdef0123456789abcdef', SLOWSHOT_ANALYTICS_ENDPOINT: url };
      }, endpoint.url),
    });
    await tap(page, PLAY);
    const deadline = Date.now() + 30000;
    while (!endpoint.batches.some((b) => b.status === 200) && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 200));
    }
    assert.equal(endpoint.batches[0]?.status, 503, 'the first batch was answered 503');
    const delivered = endpoint.batches.find((b) => b.status === 200);
    assert.ok(delivered, `a batch was delivered after the 503 (${endpoint.batches.length} batches)`);
    assert.equal(delivered.body.api_key, '0123456789abcdef0123456789abcdef');
    const first = delivered.body.events[0];
    assert.ok(first.event_type && first.device_id && first.insert_id && first.time > 0, JSON.stringify(first));
    // The retried batch is the same events (the service drops repeats by insert_id).
    const ids = (b) => b.body.events.map((e) => e.insert_id);
    assert.deepEqual(ids(delivered).slice(0, ids(endpoint.batches[0]).length), ids(endpoint.batches[0]));
    // The confirmed batch is done with: the page read the answer and does not send it again.
    // (longer than the backoff after a second failed try, 2 s and its jitter)
    await new Promise((r) => setTimeout(r, 4000));
    const later = endpoint.batches.slice(endpoint.batches.indexOf(delivered) + 1);
    assert.ok(!later.some((b) => ids(b).some((id) => ids(delivered).includes(id))),
      `a confirmed event was sent again (${later.length} later batches)`);
    assert.ok(!log.some((l) => l.includes('0123456789abcdef0123456789abcdef')), 'the key is never logged');
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    endpoint.close();
  }
});
