// Frame times of the game's page in slow motion against the bare page (scripts/bench-web runs it):
//   node web/test/frame-bench.js BARE_BUILD DPR ROUNDS GAME_BUILD...
// Each round opens every game build and the bare page in turn at 390x844 CSS pixels and the given pixel ratio and times
// animation-frame intervals for a few seconds: on the game's page from the moment the bot's first
// bullet leaves the gun (slow motion; the bot keeps steering), on the bare page from its first frame.

'use strict';
const { serve } = require('../serve');
const { launch } = require('./chromium');

const [bareDir, dprText = '3', roundsText = '3', ...gameDirs] = process.argv.slice(2);
const DPR = Number(dprText);
const ROUNDS = Number(roundsText);
const SECONDS = 2.5;
const VIEW = { width: 390, height: 844, deviceScaleFactor: DPR, isMobile: true, hasTouch: true };

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// Intervals between animation frames over `seconds`, timed inside the page.
function frameIntervals(page, seconds) {
  return page.evaluate((ms) => new Promise((resolve) => {
    const times = [];
    const step = (t) => {
      times.push(t);
      if (t - times[0] < ms) requestAnimationFrame(step);
      else resolve(times.slice(1).map((v, i) => v - times[i]));
    };
    requestAnimationFrame(step);
  }), seconds * 1000);
}

async function measure(browser, url, waitForSlowMotion) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(VIEW);
    await page.goto(url);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.gameFrames > 10, { timeout: 120000 });
    if (waitForSlowMotion) {
      await page.waitForFunction(() => /"type":"shot"[^\n]*"event":"fired"/.test(
        Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' })), { timeout: 120000, polling: 100 });
      await new Promise((r) => setTimeout(r, 400));  // past the first, faster stage
    } else {
      await new Promise((r) => setTimeout(r, 1000));
    }
    const canvas = await page.evaluate(() => `${Module.canvas.width}x${Module.canvas.height}`);
    return { intervals: await frameIntervals(page, SECONDS), canvas };
  } finally {
    await context.close();
  }
}

(async () => {
  const games = await Promise.all(gameDirs.map((dir) => serve(dir, 0)));
  const bare = await serve(bareDir, 0);
  const chromium = await launch();
  const bareUrl = `http://127.0.0.1:${bare.address().port}/`;
  const medians = gameDirs.map(() => []);
  const bareMedians = [];
  try {
    for (let round = 0; round < ROUNDS; round++) {
      const parts = [];
      for (let g = 0; g < games.length; g++) {
        const url = `http://127.0.0.1:${games[g].address().port}/?autoplay=clear&levels=1&trace`;
        const m = await measure(chromium.browser, url, true);
        medians[g].push(median(m.intervals));
        parts.push(`${gameDirs[g]} ${median(m.intervals).toFixed(1)} ms (canvas ${m.canvas}, ${m.intervals.length} frames)`);
      }
      const b = await measure(chromium.browser, bareUrl, false);
      bareMedians.push(median(b.intervals));
      console.log(`round ${round + 1}: ${parts.join(', ')}, bare ${median(b.intervals).toFixed(1)} ms (canvas ${b.canvas})`);
    }
    const r = median(bareMedians);
    gameDirs.forEach((dir, g) => {
      const m = median(medians[g]);
      console.log(`${dir}: frame in slow motion at dpr ${DPR}, median ${m.toFixed(1)} ms; bare page ${r.toFixed(1)} ms; ` +
                  `ratio ${(m / r).toFixed(2)}x`);
    });
  } finally {
    await chromium.close();
    games.forEach((s) => s.close());
    bare.close();
  }
})().catch((e) => {
  console.error(`bench-web: ${e.message}`);
  process.exit(1);
});
