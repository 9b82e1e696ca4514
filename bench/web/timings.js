// The page's times and bytes on a phone's network, paired with a bare page (bench/web/bare.c:
// the same emcc and SDL2, a WebGL 2 context cleared each frame), both served by web/serve.js.
// Headless Chromium at 390x844, pixel ratio 3, touch, with the "Slow 4G" profile (150 ms, 1.6
// Mbit/s down, 750 kbit/s up). Each round opens each page in a fresh profile (the first visit),
// then again (a return visit), game and bare alternating which goes first. Prints the medians,
// the bare page's beside them, the ratio and the goal. scripts/web-timings builds and runs it.
//
//   node bench/web/timings.js GAME_DIR BARE_DIR [--rounds N]

'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../web/serve');
const { launch, PHONE } = require('../../web/test/chromium');

const [gameDir, bareDir] = process.argv.slice(2);
const rounds = Number(process.argv.includes('--rounds') ? process.argv[process.argv.indexOf('--rounds') + 1] : 3);
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
}

async function visits(browser, url, served, isGame) {
  const context = await browser.createBrowserContext();
  const out = {};
  try {
    const page = await context.newPage();
    await page.setViewport({ ...PHONE, deviceScaleFactor: 3 });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
    for (const visit of ['first', 'return']) {
      const mark = served.length;
      if (visit === 'first') await page.goto(url);
      else await page.reload();
      await page.waitForFunction(() => window.Module && Module.firstFrameMs, { timeout: 180000, polling: 50 });
      const ms = await page.evaluate(() => Module.firstFrameMs);
      const bytes = served.slice(mark).reduce((n, r) => n + r.bytes, 0);
      out[visit] = { ms, bytes };
      // The game's worker caches the build once the game runs: wait for it before the return visit.
      if (visit === 'first' && isGame) {
        await page.evaluate(async () => {
          if (!document.getElementById('slowshot-files')) return;  // an older build: no worker
          const registration = await navigator.serviceWorker.ready;
          while (!registration.active || registration.active.state !== 'activated') await new Promise((r) => setTimeout(r, 100));
        });
        out.first.withWorker = served.slice(mark).reduce((n, r) => n + r.bytes, 0);
      }
    }
  } finally {
    await context.close();
  }
  return out;
}

(async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'slowshot-timings-'));
  fs.symlinkSync(path.resolve(gameDir), path.join(root, 'game'));
  fs.symlinkSync(path.resolve(bareDir), path.join(root, 'bare'));
  const served = [];
  const server = await serve(root, 0, { onResponse: (r) => served.push(r) });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const chromium = await launch();
  const samples = { game: [], bare: [] };
  try {
    for (let i = 0; i < rounds; i++) {
      const order = i % 2 ? ['bare', 'game'] : ['game', 'bare'];
      for (const name of order) {
        const url = base + (name === 'game' ? 'game/' : 'bare/bare.html');
        const result = await visits(chromium.browser, url, served, name === 'game');
        samples[name].push(result);
        console.log(`round ${i + 1} ${name}: first ${Math.round(result.first.ms)} ms ${result.first.bytes} B, ` +
                    `return ${Math.round(result.return.ms)} ms ${result.return.bytes} B`);
      }
    }
  } finally {
    await chromium.close();
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
  const m = (name, visit, key) => median(samples[name].map((s) => s[visit][key]));
  const rows = [
    ['first visit, first interactive frame', `${(m('game', 'first', 'ms') / 1000).toFixed(2)} s`,
     `${(m('bare', 'first', 'ms') / 1000).toFixed(2)} s`, m('game', 'first', 'ms') / m('bare', 'first', 'ms'), '<= 2.0x'],
    ['first visit, bytes on the wire (to the first frame)', `${m('game', 'first', 'bytes')} B`,
     `${m('bare', 'first', 'bytes')} B`, m('game', 'first', 'bytes') / m('bare', 'first', 'bytes'), '<= 1.2 MiB'],
    ['return visit, first interactive frame', `${(m('game', 'return', 'ms') / 1000).toFixed(2)} s`,
     `${(m('bare', 'return', 'ms') / 1000).toFixed(2)} s`, m('game', 'return', 'ms') / m('bare', 'return', 'ms'), '<= 1.5x'],
    ['return visit, bytes on the wire', `${m('game', 'return', 'bytes')} B`, `${m('bare', 'return', 'bytes')} B`,
     m('game', 'return', 'bytes') / m('bare', 'return', 'bytes'), '<= 20 KB'],
  ];
  console.log(`\nmedians of ${rounds} rounds, Slow 4G, 390x844 dpr 3 (reference: the bare page, same rounds)`);
  console.log('| figure | slowshot | bare page | ratio | goal |');
  console.log('| --- | --- | --- | --- | --- |');
  for (const [name, game, bare, ratio, goal] of rows) console.log(`| ${name} | ${game} | ${bare} | ${ratio.toFixed(2)}x | ${goal} |`);
  console.log(`first visit with the service worker's downloads: ${median(samples.game.map((s) => s.first.withWorker))} B`);
})().catch((e) => {
  console.error('timings: ' + (e && e.stack || e));
  process.exit(1);
});
