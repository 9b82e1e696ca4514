// Saves a picture of the web build in a phone-sized headless Chromium (the README's):
//   node web/test/screenshot.js OUT.png [QUERY] [SECONDS] [play]
// QUERY is the page's URL parameters (e.g. "autoplay=clear"), SECONDS how long after the first
// frame to take it, "play" to touch PLAY first.

'use strict';
const path = require('path');
const { serve } = require('../serve');
const { launch } = require('./chromium');
const { open, tap, PLAY } = require('./page');

(async () => {
  const [out, query = '', seconds = '2', tapFirst = ''] = process.argv.slice(2);
  if (!out) throw new Error('usage: screenshot.js OUT.png [QUERY] [SECONDS] [play]');
  const server = await serve(path.join(__dirname, '..', '..', 'build', 'web'), 0);
  const chromium = await launch();
  try {
    const { page } = await open(chromium.browser, `http://127.0.0.1:${server.address().port}/?${query}`);
    if (tapFirst === 'play') await tap(page, PLAY);
    await new Promise((r) => setTimeout(r, Number(seconds) * 1000));
    await page.screenshot({ path: out });
    console.log(`${out}: ${await page.title()}`);
  } finally {
    await chromium.close();
    server.close();
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
