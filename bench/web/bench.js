// The page's figures against the bare page (bench/web/bare_page.cpp: the same emcc and SDL2, a
// WebGL 2 context cleared each frame, inside the game's own page), in Debian's headless Chromium
// at 390x844 CSS pixels with touch. Every figure runs in rounds, game and bare page alternating
// which goes first, each visit in a fresh profile; printed as medians with the reference and the
// ratio, and written as JSON. scripts/bench-web builds the pages and runs it.
//
//   node bench/web/bench.js BARE_DIR [--floor FLOOR_DIR] GAME_DIR... [--rounds N] [--only a,b] [--json FILE]
//
// The floor (bench/web/floor_page.cpp: the bare page that also links the game's first-frame
// programs and draws one such frame) takes its turn in the start figures, a second reference
// printed beside the bare page with its own ratio and the game's against it.
//
// More than one game build (one from before a change and one after) are timed in the same rounds,
// each beside the same bare page.
//
// Figures: start (navigation to the first interactive frame, localhost), start-cpu4 (the same at
// 4x CPU slowdown, a mid phone), slowmo (animation-frame interval while the bot's first bullet
// flies, dpr 3), title (the start screen's frame interval, dpr 3), memory (the wasm heap,
// HEAP8.length, at its peak over levels 1-5; the bare page's after its start), network (Slow 4G,
// first and return visit). Times are never gated.

'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../web/serve');
const { launch } = require('../../web/test/chromium');

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const [bareDir, ...gameDirs] = args.filter((a, i) => !a.startsWith('--') && !(i > 0 && args[i - 1].startsWith('--')));
const ROUNDS = Number(option('--rounds', 3));
const ALL = ['start', 'start-cpu4', 'slowmo', 'title', 'memory', 'network'];
const ONLY = option('--only', ALL.join(',')).split(',');
const JSON_OUT = option('--json', '');
const FLOOR_DIR = option('--floor', '');
const VIEW = (dpr) => ({ width: 390, height: 844, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
const FRAME_SECONDS = 2.5;
const MiB = 1024 * 1024;

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  const mid = s.length >> 1;
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
}

// A fresh profile with one page at the phone's view; `prepare` gets the page and its CDP session
// before the page is opened.
async function withPage(browser, dpr, prepare, body) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport(VIEW(dpr));
    const cdp = await page.target().createCDPSession();
    if (prepare) await prepare(page, cdp);
    return await body(page, cdp);
  } finally {
    await context.close();
  }
}

const firstFrame = (page) => page.waitForFunction(() => window.Module && Module.firstFrameMs,
  { timeout: 180000, polling: 20 }).then(() => page.evaluate(() => Module.firstFrameMs));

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

// Each figure: how to take one sample from a page (game or bare), its unit, and its goal.
const FIGURES = {
  start: {
    title: 'navigation to the first interactive frame, localhost', unit: 'ms', goal: '<= 2.0x', floor: true,
    sample: (browser, url) => withPage(browser, 3, null, async (page) => {
      await page.goto(url);
      return firstFrame(page);
    }),
  },
  'start-cpu4': {
    title: 'the same at 4x CPU slowdown', unit: 'ms', goal: '<= 2.5x', floor: true,
    sample: (browser, url) => withPage(browser, 3, (page, cdp) => cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 }),
      async (page) => {
        await page.goto(url);
        return firstFrame(page);
      }),
  },
  slowmo: {
    title: 'frame in slow motion, level 1, dpr 3', unit: 'ms', goal: '<= 1.3x',
    sample: (browser, url, isGame) => withPage(browser, 3, null, async (page) => {
      await page.goto(isGame ? url + '?autoplay=clear&levels=1&trace' : url);
      await page.waitForFunction(() => window.Module && Module.gameFrames > 10, { timeout: 120000 });
      if (isGame) {
        await page.waitForFunction(() => /"type":"shot"[^\n]*"event":"fired"/.test(
          Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' })), { timeout: 120000, polling: 100 });
        await new Promise((r) => setTimeout(r, 400));  // past the first, faster stage
      } else {
        await new Promise((r) => setTimeout(r, 1000));
      }
      return median(await frameIntervals(page, FRAME_SECONDS));
    }),
  },
  title: {
    title: 'start screen frame, dpr 3', unit: 'ms', goal: '<= 1.3x',
    sample: (browser, url) => withPage(browser, 3, null, async (page) => {
      await page.goto(url);
      await page.waitForFunction(() => window.Module && Module.gameFrames > 10, { timeout: 120000 });
      await new Promise((r) => setTimeout(r, 1000));
      return median(await frameIntervals(page, FRAME_SECONDS));
    }),
  },
  memory: {
    title: 'wasm memory, peak over levels 1-5 (HEAP8.length)', unit: 'MiB', goal: '<= 32 MiB', once: true,
    sample: (browser, url, isGame) => withPage(browser, 2, null, async (page) => {
      await page.goto(isGame ? url + '?autoplay=clear&levels=5' : url);
      await firstFrame(page);
      const heap = () => page.evaluate(() => Module.HEAP8.length);
      let peak = await heap();
      if (isGame) {
        // The title names the level to play next: level 6 once the bot has cleared five.
        for (let waited = 0; waited < 600000; waited += 250) {
          peak = Math.max(peak, await heap());
          if (await page.evaluate(() => document.title === 'Slowshot · Level 6')) break;
          await new Promise((r) => setTimeout(r, 250));
        }
        if (!(await page.evaluate(() => document.title === 'Slowshot · Level 6'))) throw new Error('the bot did not clear levels 1-5');
      }
      return Math.max(peak, await heap()) / MiB;
    }),
  },
  network: {
    title: 'Slow 4G: first visit, first interactive frame', unit: 'ms', goal: '<= 2.0x',
    extra: 'Slow 4G: return visit, first interactive frame',
    sample: (browser, url) => withPage(browser, 3, async (page, cdp) => {
      await cdp.send('Network.enable');
      await cdp.send('Network.emulateNetworkConditions', SLOW_4G);
    }, async (page) => {
      await page.goto(url);
      const first = await firstFrame(page);
      // The page's worker (the bare page is laid out with one too) keeps the build once the
      // program runs: the return visit waits for it.
      await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.ready;
        while (!registration.active || registration.active.state !== 'activated') await new Promise((r) => setTimeout(r, 100));
      });
      await page.reload();
      return [first, await firstFrame(page)];
    }),
  },
};

(async () => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'slowshot-bench-web-'));
  const references = FLOOR_DIR ? ['bare', 'floor'] : ['bare'];
  const allPages = [...references, ...gameDirs.map((d, i) => `game${i}`)];
  [bareDir, ...(FLOOR_DIR ? [FLOOR_DIR] : []), ...gameDirs]
    .forEach((d, i) => fs.symlinkSync(path.resolve(d), path.join(root, allPages[i])));
  const label = (p) => (p.startsWith('game') ? gameDirs[Number(p.slice(4))] : p);
  const server = await serve(root, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const chromium = await launch();
  const rows = [];
  try {
    for (const name of ALL.filter((f) => ONLY.includes(f))) {
      const figure = FIGURES[name];
      const pages = allPages.filter((p) => p !== 'floor' || figure.floor);
      const samples = Object.fromEntries(pages.map((p) => [p, []]));
      const rounds = figure.once ? 1 : ROUNDS;
      for (let r = 0; r < rounds; r++) {
        // Each round starts one page further along, so that no page always goes first.
        const order = pages.map((p, i) => pages[(i + r) % pages.length]);
        for (const who of order) samples[who].push(await figure.sample(chromium.browser, base + who + '/', who.startsWith('game')));
        const show = (v) => [].concat(v).map((x) => x.toFixed(1)).join('/');
        console.log(`${name} round ${r + 1}: ` + pages.map((p) => `${label(p)} ${show(samples[p][r])} ${figure.unit}`).join(', '));
      }
      const titles = [figure.title].concat(figure.extra ? [figure.extra] : []);
      titles.forEach((title, i) => {
        const at = (who) => median(samples[who].map((s) => [].concat(s)[i]));
        const bare = at('bare');
        const floor = pages.includes('floor') ? at('floor') : null;
        gameDirs.forEach((dir, g) => {
          const game = at(`game${g}`);
          rows.push({ figure: name + (i ? '-return' : ''), build: dir, title, unit: figure.unit, game, bare,
                      ratio: game / bare, goal: i ? '<= 1.5x' : figure.goal, rounds,
                      ...(floor === null ? {} : { floor, floorRatio: floor / bare, overFloor: game / floor }),
                      samples: { game: samples[`game${g}`], bare: samples.bare,
                                 ...(floor === null ? {} : { floor: samples.floor }) } });
        });
      });
    }
  } finally {
    await chromium.close();
    server.close();
    fs.rmSync(root, { recursive: true, force: true });
  }
  console.log(`\nmedians, headless Chromium (SwiftShader), 390x844; reference: the bare page, same rounds`);
  console.log('floor: the bare page with the game\'s first-frame programs and one such frame (start figures only)');
  console.log('| figure | build | slowshot | bare page | ratio | goal | floor | floor / bare | slowshot / floor |');
  console.log('| --- | --- | --- | --- | --- | --- | --- | --- | --- |');
  for (const r of rows) {
    const floor = r.floor === undefined ? '- | - | -'
      : `${r.floor.toFixed(1)} ${r.unit} | ${r.floorRatio.toFixed(2)}x | ${r.overFloor.toFixed(2)}x`;
    console.log(`| ${r.title} | ${r.build} | ${r.game.toFixed(1)} ${r.unit} | ${r.bare.toFixed(1)} ${r.unit} | ` +
                `${r.ratio.toFixed(2)}x | ${r.goal} | ${floor} |`);
  }
  if (JSON_OUT) {
    fs.mkdirSync(path.dirname(JSON_OUT), { recursive: true });
    fs.writeFileSync(JSON_OUT, JSON.stringify({ when: new Date().toISOString(), view: '390x844', rows }, null, 2) + '\n');
    console.log(`written: ${JSON_OUT}`);
  }
})().catch((e) => {
  console.error('bench-web: ' + (e && e.stack || e));
  process.exit(1);
});
