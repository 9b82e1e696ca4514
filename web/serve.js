// Serves a folder (the web build) on 127.0.0.1 as a static host serves it (README, "Hosting the
// page"): the brotli or gzip form of a file when the browser accepts it, the right types,
// ETag and Last-Modified with 304 answers, hashed names immutable for a year and everything else
// revalidated on each use, and the page's Content-Security-Policy. Used by `./play --web` and
// by the browser tests. Only files inside the folder are served.
//
//   node web/serve.js DIR [PORT]     (PORT 0: any free port; the URL is printed either way)

'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
// scripts/build-web puts ten hex digits of the content's hash in the name of every file whose
// name may be cached for good.
const HASHED = /\.[0-9a-f]{10}\.[a-z]+$/;
const IMMUTABLE = 'public, max-age=31536000, immutable';
const REVALIDATE = 'no-cache';
// What the page needs and no more: its own files, wasm compiled from them, no inline code. The
// local server also lets the page post analytics to another port of this machine (a local
// collector); a host names its analytics endpoint instead.
const CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self'; " +
  "connect-src 'self' http://127.0.0.1:*; worker-src 'self'; manifest-src 'self'; object-src 'none'; " +
  "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// The encodings a request accepts with a weight above zero.
function accepted(header) {
  const out = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && (!q || Number(q.slice(2)) > 0)) out.add(name);
  }
  return out;
}

// A strong validator per file and form, from its bytes; kept while size and time stay the same.
const etags = new Map();
function etagOf(file, stat) {
  const key = `${file}:${stat.size}:${stat.mtimeMs}`;
  let tag = etags.get(key);
  if (!tag) {
    tag = '"' + crypto.createHash('sha256').update(fs.readFileSync(file)).digest('base64url').slice(0, 22) + '"';
    etags.set(key, tag);
  }
  return tag;
}

function notModified(req, etag, mtime) {
  const match = req.headers['if-none-match'];
  if (match !== undefined) return match.split(',').map((t) => t.trim().replace(/^W\//, '')).includes(etag) || match.trim() === '*';
  const since = Date.parse(req.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && Math.floor(mtime / 1000) * 1000 <= since;
}

// What each answer cost on the wire, headers and body, for the tests' byte counts.
function count(req, res, onResponse) {
  res.on('finish', () => {
    const headers = Object.entries(res.getHeaders()).reduce((n, [k, v]) => n + k.length + String(v).length + 4, 0);
    const body = req.method === 'HEAD' || res.statusCode === 304 ? 0 : Number(res.getHeader('content-length') || 0);
    onResponse({ url: req.url, status: res.statusCode, encoding: res.getHeader('content-encoding') || '', bytes: headers + 17 + body });
  });
}

// options: host (default 127.0.0.1); onResponse({url, status, encoding, bytes}) after each answer.
function serve(root, port, options = {}) {
  const { host = '127.0.0.1', onResponse } = typeof options === 'string' ? { host: options } : options;
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    if (onResponse) count(req, res, onResponse);
    res.setHeader('X-Content-Type-Options', 'nosniff');
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end('bad request');
      return;
    }
    if (pathname.endsWith('/')) pathname += 'index.html';
    const file = path.join(root, path.normalize(pathname));
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end('forbidden');
      return;
    }
    let stat;
    try {
      stat = fs.statSync(file);
      if (!stat.isFile()) throw new Error('not a file');
    } catch {
      res.writeHead(404, { 'Content-Type': 'text/plain', 'Cache-Control': REVALIDATE }).end('not found');
      return;
    }
    // The smallest form the browser takes.
    const encodings = accepted(req.headers['accept-encoding']);
    let body = file, encoding = null;
    for (const [name, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (encodings.has(name) && fs.existsSync(file + ext)) {
        body = file + ext;
        encoding = name;
        break;
      }
    }
    const bodyStat = body === file ? stat : fs.statSync(body);
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': HASHED.test(path.basename(file)) ? IMMUTABLE : REVALIDATE,
      'ETag': etagOf(body, bodyStat),
      'Last-Modified': stat.mtime.toUTCString(),
      'Vary': 'Accept-Encoding',
    };
    if (path.extname(file) === '.html') headers['Content-Security-Policy'] = CSP;
    if (notModified(req, headers.ETag, stat.mtimeMs)) {
      res.writeHead(304, headers).end();
      return;
    }
    if (encoding) headers['Content-Encoding'] = encoding;
    headers['Content-Length'] = bodyStat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    fs.createReadStream(body).on('error', () => res.destroy()).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { serve, CSP };

if (require.main === module) {
  const [root, portText] = process.argv.slice(2);
  if (!root || !fs.existsSync(path.join(root, 'index.html'))) {
    console.error('serve: no index.html in ' + (root || '(no folder given)') + '; build it with scripts/build-web');
    process.exit(2);
  }
  const port = Number(portText ?? process.env.PORT ?? 8080);
  serve(root, port).then(
    (server) => console.log(`Slowshot is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`),
    (err) => {
      console.error(`serve: cannot listen on 127.0.0.1:${port} (${err.message}); set PORT to another port`);
      process.exit(1);
    });
}
