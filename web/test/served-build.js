// The fixture every browser test file shares: the web build served on a free port and one
// headless Chromium, started before the file's tests and stopped after them.

'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { before, after } = require('node:test');

const { serve } = require('../serve');
const { launch } = require('./chromium');

const BUILD = process.env.SLOWSHOT_WEB_BUILD || path.join(__dirname, '..', '..', 'build', 'web');

// Returns { base, chromium, build }, filled in once the file's tests start.
function servedBuild() {
  const site = { base: null, chromium: null, build: BUILD, server: null };
  before(async () => {
    assert.ok(fs.existsSync(path.join(BUILD, 'index.html')), `no web build in ${BUILD}: run scripts/build-web`);
    site.server = await serve(BUILD, 0);
    site.base = `http://127.0.0.1:${site.server.address().port}/`;
    site.chromium = await launch();
  });
  after(async () => {
    if (site.chromium) await site.chromium.close();
    if (site.server) site.server.close();
  });
  return site;
}

module.exports = { servedBuild, BUILD };
