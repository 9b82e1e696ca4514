// Debian's Chromium, headless, drawing WebGL 2 with SwiftShader, driven in real time through
// the DevTools protocol (requestAnimationFrame does not advance under virtual time). Each launch
// gets a fresh profile folder, unless given one to reuse (a browser started again on the profile
// of one that was killed); reloading a page keeps it, which is what the store tests need.

'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const CHROMIUM = process.env.SLOWSHOT_CHROMIUM || '/usr/bin/chromium';

// A phone held upright: CSS pixels, pixel ratio and touch.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

async function launch({ profile: given } = {}) {
  const profile = given || fs.mkdtempSync(path.join(os.tmpdir(), 'slowshot-chromium-'));
  const args = [
    '--headless', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
    '--no-default-browser-check', '--mute-audio',
    `--user-data-dir=${profile}`,
  ];
  // Chromium's sandbox cannot start as root (CI runs as root); it stays on for anyone else.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, defaultViewport: null });
  const close = async () => {
    await browser.close().catch(() => {});
    if (!given) fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close, profile };
}

module.exports = { launch, PHONE };
