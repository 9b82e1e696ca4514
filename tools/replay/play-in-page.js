// Plays levels with the bot in the served web build and copies out what the page kept: its trace
// and its level replays. The other half of scripts/replay-across, which plays those replays on
// the desktop (and desktop replays in the page) and lays the traces side by side.
//
//   node tools/replay/play-in-page.js OUT_DIR POLICY LEVELS [SEED]
//
// Writes OUT_DIR/trace.jsonl and OUT_DIR/replays/*.json, one replay for each level but the last. Needs the browser tests' packages
// (scripts/install-web-deps) and a web build (scripts/build-web, or SLOWSHOT_WEB_BUILD).

'use strict';
const fs = require('node:fs');
const path = require('node:path');

const { serve } = require('../../web/serve');
const { launch } = require('../../web/test/chromium');
const { open } = require('../../web/test/page');
const { BUILD } = require('../../web/test/served-build');

async function main() {
  const [out, policy = 'clear', levels = '3', seed] = process.argv.slice(2);
  if (!out) throw new Error('usage: play-in-page.js OUT_DIR POLICY LEVELS [SEED]');
  const server = await serve(BUILD, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const chromium = await launch();
  try {
    const query = `?autoplay=${policy}&levels=${levels}&trace` + (seed ? `&seed=${seed}` : '');
    const context = await chromium.browser.createBrowserContext();
    const { page, log } = await open(context, base + query);
    page.on('error', (e) => console.error('page crashed: ' + e.message + '\n' + log.slice(-12).join('\n')));
    // A level's replay is written when the next level's scene is built; the bot's last level
    // ends in a quit the page does not act on, so its replay is never written.
    const wanted = Number(levels) - 1;
    if (!(wanted >= 1)) throw new Error('LEVELS must be 2 or more: the last level is not kept');
    // Done when the bot has ended its levels and the page holds a replay of each.
    const started = Date.now();
    for (;;) {
      const seen = await page.evaluate(() => {
        let ends = 0, kept = 0;
        try {
          const text = Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' });
          ends = (text.match(/"event":"level_end"/g) || []).length;
        } catch (e) {}
        try { kept = Module.FS.readdir('/data/replays').filter((n) => n.endsWith('.json')).length; } catch (e) {}
        return { ends, kept, title: document.title };
      });
      if (seen.ends >= wanted && seen.kept >= wanted) break;
      if (Date.now() - started > 15 * 60 * 1000) throw new Error(`gave up: ${JSON.stringify(seen)} after 15 minutes`);
      if (process.env.SLOWSHOT_VERBOSE) console.log(JSON.stringify(seen));
      await new Promise((r) => setTimeout(r, 1000));
    }
    const files = await page.evaluate(() => {
      const kept = {};
      for (const name of Module.FS.readdir('/data/replays')) {
        if (name.endsWith('.json')) kept[name] = Module.FS.readFile('/data/replays/' + name, { encoding: 'utf8' });
      }
      return { trace: Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }), kept };
    });
    fs.mkdirSync(path.join(out, 'replays'), { recursive: true });
    fs.writeFileSync(path.join(out, 'trace.jsonl'), files.trace);
    for (const [name, text] of Object.entries(files.kept)) fs.writeFileSync(path.join(out, 'replays', name), text);
    console.log(`page: ${Object.keys(files.kept).length} replays, ${files.trace.split('\n').length} trace lines`);
  } finally {
    await chromium.close();
    server.close();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
