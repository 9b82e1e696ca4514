// Plays level replays in the served web build, each as a shared link opened in a fresh browser
// profile, and keeps each run's trace beside its link: the page's half of
// `scripts/replay-across --from desktop`.
//
//   node tools/replay/play-links-in-page.js DIR
//
// For every DIR/NAME.link (a replay in the link form) writes DIR/NAME.link.page.jsonl.

'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

const { serve } = require('../../web/serve');
const { launch } = require('../../web/test/chromium');
const { PHONE } = require('../../web/test/chromium');
const { BUILD } = require('../../web/test/served-build');

async function main() {
  const [dir] = process.argv.slice(2);
  if (!dir) throw new Error('usage: play-links-in-page.js DIR');
  const server = await serve(BUILD, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const chromium = await launch();
  try {
    for (const name of fs.readdirSync(dir).filter((n) => n.endsWith('.link')).sort()) {
      const bytes = fs.readFileSync(path.join(dir, name));
      const context = await chromium.browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(PHONE);
      await page.goto(`${base}?trace#replay=d.${zlib.deflateRawSync(bytes).toString('base64url')}`);
      // Played out when the page offers PLAY; refused when it says why.
      const started = Date.now();
      while (!(await page.evaluate(() => !!(document.getElementById('replay-end') ||
                                             document.getElementById('share-notice'))))) {
        if (Date.now() - started > 10 * 60 * 1000) throw new Error(`${name}: not played out in 10 minutes`);
        await new Promise((r) => setTimeout(r, 500));
      }
      const text = await page.evaluate(() => {
        try { return Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { return ''; }
      });
      fs.writeFileSync(path.join(dir, name + '.page.jsonl'), text);
      console.log(`page: ${name} played, ${text.split('\n').length} trace lines`);
      await context.close();
    }
  } finally {
    await chromium.close();
    server.close();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
