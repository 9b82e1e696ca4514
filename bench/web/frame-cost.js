// What a frame of play costs the page's main thread, for two builds side by side (for example
// -O2 against -Oz): the time inside the game's animation-frame callback, median and 95th
// percentile, while the bot plays levels 1 and 2 in headless Chromium at 390x844. Rounds
// alternate which build goes first; each round is a fresh profile.
//
//   node bench/web/frame-cost.js DIR_A DIR_B [--rounds N] [--seconds S] [--dpr D]

'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../web/serve');
const { launch, PHONE } = require('../../web/test/chromium');

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? Number(args[args.indexOf(name) + 1]) : fallback);
const dirs = args.filter((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--')));
const rounds = option('--rounds', 2), seconds = option('--seconds', 15), dpr = option('--dpr', 1);

function quantile(values, q) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
}

async function measure(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ ...PHONE, deviceScaleFactor: dpr });
    await page.evaluateOnNewDocument(() => {
      window.frameCosts = [];
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (callback) => raf((t) => {
        const start = performance.now();
        callback(t);
        window.frameCosts.push(performance.now() - start);
      });
    });
    await page.goto(url + '?autoplay=clear&levels=2');
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, { timeout: 120000 });
    await page.evaluate(() => { window.frameCosts.length = 0; });
    await new Promise((r) => setTimeout(r, seconds * 1000));
    return page.evaluate(() => window.frameCosts.slice());
  } finally {
    await context.close();
  }
}

(async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'slowshot-frames-'));
  dirs.forEach((d, i) => fs.symlinkSync(path.resolve(d), path.join(root, String(i))));
  const server = await serve(root, 0);
  const chromium = await launch();
  const costs = dirs.map(() => []);
  try {
    for (let r = 0; r < rounds; r++) {
      const order = r % 2 ? [...dirs.keys()].reverse() : [...dirs.keys()];
      for (const i of order) costs[i].push(...(await measure(chromium.browser, `http://127.0.0.1:${server.address().port}/${i}/`)));
    }
  } finally {
    await chromium.close();
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
  dirs.forEach((d, i) => console.log(`${d}: ${costs[i].length} frames, main-thread cost median ` +
    `${quantile(costs[i], 0.5).toFixed(2)} ms, p95 ${quantile(costs[i], 0.95).toFixed(2)} ms`));
})().catch((e) => {
  console.error('frame-cost: ' + (e && e.stack || e));
  process.exit(1);
});
