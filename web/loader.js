// Loads the game into the page: the loading screen with the bytes done of the total, the game's
// files by their hashed names, the service worker once the game runs, and what a player reads
// when something goes wrong (details go to the console only). web/pre.js does the game's side.

'use strict';
(function () {
  var files = JSON.parse(document.getElementById('slowshot-files').textContent || '{}');
  var loading = document.getElementById('loading');
  var fill = loading.querySelector('.fill');
  var bar = loading.querySelector('.bar');
  var progressText = loading.querySelector('.progress');
  var problem = document.getElementById('problem');
  var canvas = document.getElementById('canvas');
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  var MESSAGES = {
    download: ['Slowshot could not be downloaded.', 'Check your connection and try again.', 'RETRY'],
    webgl: ['This browser cannot run Slowshot: WebGL 2 is off or missing.',
            'Update the browser or try another (Chrome, Firefox, Safari 15 or newer), and turn on ' +
            'hardware acceleration in its settings.', ''],
    crash: ['Slowshot stopped because of an error.', 'Your progress is saved. Reload to play on.', 'RELOAD'],
  };
  var shown = '';
  // Shows one of the player's messages; the first problem wins (later ones are its echoes).
  function showProblem(kind, detail) {
    if (detail) console.error('slowshot: ' + kind + ': ' + detail);
    if (shown) return;
    shown = kind;
    // After a crash the game's files in memory may be mid-change: what IndexedDB holds stays.
    if (kind === 'crash' && Module.slowshotStore) Module.slowshotStore.halt();
    var text = MESSAGES[kind];
    problem.querySelector('.problem-text').textContent = text[0];
    problem.querySelector('.problem-hint').textContent = text[1];
    var button = problem.querySelector('.button');
    button.textContent = text[2];
    button.hidden = !text[2];
    button.onclick = function () { location.reload(); };
    loading.hidden = true;
    problem.hidden = false;
    problem.dataset.kind = kind;
    if (text[2]) button.focus();
  }
  // For the page's other scripts: showProblem('crash', detail) when the game cannot go on.
  window.slowshotProblem = showProblem;

  // Bytes done of the total, the total known from the build; the wasm is compiled as it
  // arrives, so the bar's end is close to the game's start.
  var sizes = { js: 0, wasm: 0, data: 0 };
  var done = { js: 0, wasm: 0, data: 0 };
  Object.keys(sizes).forEach(function (k) { sizes[k] = files[k] ? files[k].size : 0; });
  var total = sizes.js + sizes.wasm + sizes.data;
  function megabytes(bytes) { return (bytes / 1e6).toFixed(1); }
  function progress() {
    var sum = done.js + done.wasm + done.data;
    var share = total ? Math.min(1, sum / total) : 0;
    fill.style.width = (share * 100).toFixed(1) + '%';
    bar.setAttribute('aria-valuenow', String(Math.round(share * 100)));
    progressText.textContent = sum >= total && total ? 'Starting…' : megabytes(sum) + ' of ' + megabytes(total) + ' MB';
  }
  progress();

  // The check makes the game's own context: on the game's canvas, with the attributes the game
  // asks for (engine/platform: no alpha, depth and stencil, no multisampling), so that the
  // game's request later is handed this context instead of making a second one. Made now, the
  // browser's GPU side starts up while the downloads run.
  function webgl2() {
    try {
      return !!canvas.getContext('webgl2', { alpha: false, depth: true, stencil: true, antialias: false });
    } catch (e) {
      return false;
    }
  }
  if (!webgl2() || typeof WebAssembly !== 'object') {
    showProblem('webgl', 'no WebGL 2 context could be made');
    return;
  }

  function fileUrl(name) {
    var key = { 'slowshot.js': 'js', 'slowshot.wasm': 'wasm', 'slowshot.data': 'data' }[name];
    return key && files[key] ? files[key].url : name;
  }

  // Counts a response's bytes as they arrive, from a copy: the response itself goes to the
  // compiler untouched, so that the browser can keep the compiled code for the next visit.
  function count(response, key) {
    if (!response.body) return;
    var reader = response.body.getReader();
    (function next() {
      reader.read().then(function (chunk) {
        if (chunk.done) return;
        done[key] += chunk.value.byteLength;
        progress();
        next();
      }, function () {});
    })();
  }

  var started = false;
  window.Module = {
    canvas: canvas,
    // Account settings, as SLOWSHOT_ environment variables would give them on the desktop, e.g.
    // { SLOWSHOT_ANALYTICS_API_KEY: '...', SLOWSHOT_ANALYTICS_ENDPOINT: 'https://...' }.
    env: window.slowshotEnv || {},
    locateFile: fileUrl,
    print: function (text) { console.log(text); },
    printErr: function (text) {
      console.warn(text);
      // The game's refusals at start ("slowshot: ...") end the run: say so in the player's words.
      if (/^slowshot: no window or GL context/.test(text)) showProblem('webgl', text);
      else if (/^slowshot: /.test(text) && !started) showProblem('crash', text);
    },
    // Emscripten reports the data file's download as "... (loaded/total)".
    setStatus: function (text) {
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (m) {
        done.data = Math.min(Number(m[1]), sizes.data);
        progress();
      }
    },
    // The wasm is compiled from the moment the loader runs (compileWasm, below), while the
    // game's script still downloads and runs; here the compiled module is only instantiated.
    instantiateWasm: function (imports, receive) {
      wasmModule.then(function (module) {
        WebAssembly.instantiate(module, imports).then(function (instance) {
          receive(instance, module);
        }, function (e) { showProblem('download', String(e)); });
      }, function () {});  // a failed download or compile is shown where it happens
      return {};
    },
    onAbort: function (what) { showProblem(started ? 'crash' : 'download', String(what)); },
    // Called by the game at the end of its first frame, when it answers touches.
    onFirstFrame: function () {
      Module.firstFrameMs = performance.now();
      started = true;
      if (!shown) loading.hidden = true;
      registerWorker();
    },
  };
  // Only the game's own failures stop it: another script's error (a browser's ResizeObserver
  // note, an extension) leaves the game running. Before the game has started, an error of its
  // script is its data file failing to arrive; a trap of the wasm is a crash at any time.
  function trapped(error) { return typeof WebAssembly === 'object' && error instanceof WebAssembly.RuntimeError; }
  window.addEventListener('error', function (e) {
    var fromGame = files.js && e.filename && e.filename.indexOf(files.js.url) >= 0;
    if (!trapped(e.error) && !fromGame) return;
    showProblem(started || trapped(e.error) ? 'crash' : 'download', e.message || String(e.error));
  });
  window.addEventListener('unhandledrejection', function (e) {
    if (trapped(e.reason)) showProblem('crash', String(e.reason));
  });

  // The service worker keeps the build for the next visit and for play offline. It is asked
  // for once the game runs, so that its downloads (from the browser's cache) wait for the game's.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !files.worker) return;
    // An existing registration is asked to look for a new worker now, not at the browser's leisure.
    // Offline the look fails, which is no news.
    navigator.serviceWorker.register(files.worker, { scope: './' }).then(function (registration) {
      registration.update().catch(function () {});
    }, function (e) {
      console.warn('slowshot: the page cannot be kept for offline play (' + e + ')');
    });
  }

  // The wasm, compiled as it arrives (its bytes counted from a copy, see count).
  function compileWasm() {
    var url = fileUrl('slowshot.wasm');
    var fetched = function () {
      return fetch(url, { credentials: 'same-origin' }).then(function (r) {
        if (!r.ok) throw new Error('HTTP ' + r.status + ' for ' + url);
        return r;
      });
    };
    return fetched().then(function (r) {
      count(r.clone(), 'wasm');
      return WebAssembly.compileStreaming(r).catch(function (e) {
        if (!(e instanceof TypeError) || r.headers.get('Content-Type') === 'application/wasm') throw e;
        // A host that serves the wasm with another type: compiled once it has all arrived.
        console.warn('slowshot: ' + url + ' is served as ' + r.headers.get('Content-Type') + ', not application/wasm');
        return fetched().then(function (again) { return again.arrayBuffer(); })
          .then(function (bytes) { return WebAssembly.compile(bytes); });
      });
    }).then(function (module) {
      done.wasm = sizes.wasm;
      progress();
      return module;
    });
  }
  var wasmModule = compileWasm();
  wasmModule.catch(function (e) { showProblem('download', String(e)); });

  var script = document.createElement('script');
  script.src = fileUrl('slowshot.js');
  script.onload = function () { done.js = sizes.js; progress(); };
  script.onerror = function () { showProblem('download', 'cannot load ' + script.src); };
  document.body.appendChild(script);
})();
