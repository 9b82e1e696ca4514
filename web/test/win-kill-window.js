// Measures how soon after a win the page's progress survives the browser being killed: the bot
// clears level 1, and the moment the tab's title names level 2 the browser is killed (SIGKILL,
// as a crash or the system reclaiming it would) after a chosen delay; a browser started again
// on the same profile then shows which level the page stored.
//
//   node web/test/win-kill-window.js [DELAYS_MS] [TRIALS_EACH]    e.g. 0,50,100,200,400 3
//
// Needs the web build in build/web (scripts/build-web). Prints one line a trial and a summary.

'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { serve } = require('../serve');
const { launch } = require('./chromium');
const { open } = require('./page');

const BUILD = process.env.SLOWSHOT_WEB_BUILD || path.join(__dirname, '..', '..', 'build', 'web');
const delays = (process.argv[2] || '0,50,100,150,200,300,500').split(',').map(Number);
const trials = Number(process.argv[3] || 3);
const LEVEL_2 = 'Slowshot · Level 2';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function trial(base, delayMs) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'slowshot-kill-'));
  try {
    const first = await launch({ profile });
    const { page } = await open(first.browser, base + '?autoplay=clear&levels=1');
    await page.waitForFunction((t) => document.title === t, { timeout: 180000, polling: 'mutation' }, LEVEL_2);
    const seen = Date.now();
    await sleep(delayMs);
    const killedAfter = Date.now() - seen;
    const chromium = first.browser.process();
    const exited = new Promise((resolve) => chromium.once('exit', resolve));
    chromium.kill('SIGKILL');
    await exited;

    const again = await launch({ profile });
    const reopened = await open(again.browser, base);
    const title = await reopened.page.title();
    await again.close();
    return { killedAfter, kept: title === LEVEL_2, title };
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

(async () => {
  const server = await serve(BUILD, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const summary = [];
  for (const delay of delays) {
    let kept = 0;
    for (let i = 0; i < trials; i++) {
      const r = await trial(base, delay);
      if (r.kept) kept++;
      console.log(`delay ${delay} ms: killed ${r.killedAfter} ms after the title changed; reopened at "${r.title}"`);
    }
    summary.push(`${delay} ms: ${kept}/${trials} kept`);
  }
  console.log('summary: ' + summary.join(', '));
  server.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
