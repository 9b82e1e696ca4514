// Where the page's start goes, in the browser's own profiler: one visit of a web build (fresh
// profile, localhost, 390x844 dpr 3, optionally CPU-throttled) from navigation to the game's first
// interactive frame, with the DevTools protocol's sampling profiler (Profiler) and a trace
// (Tracing) running. Prints the main thread's time by what it was doing (the wasm's functions
// named through the build's symbol map when given one), the trace's busiest events on every
// thread, and the whole start.
//
//   node bench/web/profile-start.js BUILD_DIR [--cpu 4] [--symbols slowshot.js.symbols] [--top 25]

'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../web/serve');
const { launch } = require('../../web/test/chromium');

const args = process.argv.slice(2);
const option = (name, fallback) => (args.includes(name) ? args[args.indexOf(name) + 1] : fallback);
const dir = args[0];
const CPU = Number(option('--cpu', 1));
const TOP = Number(option('--top', 25));
const symbolsFile = option('--symbols', '');

// emcc --emit-symbol-map: "index:name" a line.
const symbols = new Map();
if (symbolsFile) {
  for (const line of fs.readFileSync(symbolsFile, 'utf8').split('\n')) {
    const at = line.indexOf(':');
    if (at > 0) symbols.set(Number(line.slice(0, at)), line.slice(at + 1));
  }
}
function frameName(frame) {
  const m = /^\$?(?:func|wasm-function\[)(\d+)\]?$/.exec(frame.functionName);
  // The map escapes a demangled name's punctuation as \XX (hex).
  if (m && symbols.has(Number(m[1]))) {
    return 'wasm ' + symbols.get(Number(m[1])).replace(/\\([0-9a-f]{2})/g, (x, h) => String.fromCharCode(parseInt(h, 16)));
  }
  const where = frame.url ? path.basename(frame.url.split('?')[0]).replace(/\.[0-9a-f]{10}\./, '.') : '';
  return (frame.functionName || '(anonymous)') + (where ? ' ' + where : '');
}

// Self and total time by function from a CPU profile.
function byFunction(profile) {
  const nodes = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const self = new Map(), total = new Map();
  profile.samples.forEach((id, i) => {
    const dt = (profile.timeDeltas[i + 1] || 0) / 1000;
    const seen = new Set();
    let node = nodes.get(id);
    self.set(frameName(node.callFrame), (self.get(frameName(node.callFrame)) || 0) + dt);
    for (let n = id; n !== undefined; n = parent.get(n)) {
      const name = frameName(nodes.get(n).callFrame);
      if (seen.has(name)) continue;
      seen.add(name);
      total.set(name, (total.get(name) || 0) + dt);
    }
  });
  return { self, total };
}

function printTop(title, map, n) {
  console.log(`\n${title}`);
  [...map.entries()].sort((a, b) => b[1] - a[1]).slice(0, n)
    .forEach(([name, ms]) => console.log(`  ${ms.toFixed(1).padStart(8)} ms  ${name}`));
}

(async () => {
  const server = await serve(dir, 0);
  const chromium = await launch();
  const traceFile = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'slowshot-profile-')), 'trace.json');
  try {
    const context = await chromium.browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    const cdp = await page.target().createCDPSession();
    if (CPU > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: CPU });
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await page.tracing.start({ path: traceFile, categories: ['devtools.timeline', 'v8', 'v8.wasm', 'blink', 'gpu',
      'disabled-by-default-devtools.timeline', 'loading'] });
    await cdp.send('Profiler.start');
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, { timeout: 180000, polling: 20 });
    const { profile } = await cdp.send('Profiler.stop');
    await page.tracing.stop();
    const firstFrameMs = await page.evaluate(() => Module.firstFrameMs);
    const marks = await page.evaluate(() => performance.getEntriesByType('resource')
      .map((e) => [e.name.split('/').pop().replace(/\.[0-9a-f]{10}\./, '.'), e.startTime, e.responseEnd]));
    await context.close();

    console.log(`navigation to the first interactive frame: ${firstFrameMs.toFixed(0)} ms (CPU slowdown ${CPU}x)`);
    for (const [name, start, end] of marks) console.log(`  fetched ${name}: ${start.toFixed(0)}-${end.toFixed(0)} ms`);
    const { self, total } = byFunction(profile);
    printTop('main thread, self time by function (sampling profiler)', self, TOP);
    printTop('main thread, total time by function (sampling profiler)', total, TOP);

    // Complete events from the trace, by name and thread, their own durations summed.
    const trace = JSON.parse(fs.readFileSync(traceFile, 'utf8'));
    const events = trace.traceEvents || trace;
    const threads = new Map();
    for (const e of events) if (e.ph === 'M' && e.name === 'thread_name') threads.set(`${e.pid}:${e.tid}`, e.args.name);
    const busy = new Map();
    for (const e of events) {
      if (e.ph !== 'X' || !e.dur) continue;
      const key = `${e.name} [${threads.get(`${e.pid}:${e.tid}`) || e.tid}]`;
      busy.set(key, (busy.get(key) || 0) + e.dur / 1000);
    }
    printTop('trace, summed durations by event and thread (nested events overlap)', busy, TOP);
  } finally {
    await chromium.close();
    server.close();
    fs.rmSync(path.dirname(traceFile), { recursive: true, force: true });
  }
})().catch((e) => {
  console.error('profile-start: ' + (e && e.stack || e));
  process.exit(1);
});
