// Runs before the game starts (emscripten's --pre-js): the data directory on IndexedDB, the
// command line from the page's URL, and the write-back of changed files.

var Module = typeof Module !== 'undefined' ? Module : {};

// Browsers keep a page's sound off until the player touches it. SDL's audio driver asks the
// runtime for this helper, which emscripten 3.1.6 does not have yet: resume on the first touch,
// click or key.
function autoResumeAudioContext(ctx) {
  if (typeof document === 'undefined' || !ctx || ctx.state !== 'suspended') return;
  var events = ['touchend', 'mousedown', 'keydown'];
  var resume = function () {
    ctx.resume().then(function () {
      events.forEach(function (name) { document.removeEventListener(name, resume, true); });
    }, function () {});
  };
  events.forEach(function (name) { document.addEventListener(name, resume, true); });
}

(function () {
  var DATA_DIR = '/data';

  // ?autoplay=clear|miss|continue|restart&levels=N&seed=N: the flags that make sense in a page;
  // ?trace keeps the run's JSON-lines trace in memory at /trace.jsonl (the browser tests read it
  // through FS). Anything else in the URL is left alone; a bad value is refused by the game's own
  // checks and shown on the page.
  function commandLine() {
    var args = ['--data-dir', DATA_DIR];
    var params = new URLSearchParams(typeof location !== 'undefined' ? location.search : '');
    if (params.has('trace')) args.push('--trace', '/trace.jsonl');
    var flags = { autoplay: '--autoplay', levels: '--levels', seed: '--seed' };
    Object.keys(flags).forEach(function (name) {
      var value = params.get(name);
      if (value === null) return;
      args.push(flags[name]);
      if (name === 'autoplay' && value === '') value = 'clear';
      args.push(value);
    });
    return args;
  }

  // Changed files are written back a moment after the change, so that a burst of writes (a won
  // level stores the level, the coins and an analytics event) costs one IndexedDB transaction;
  // one transaction runs at a time, and what changed while it ran goes in the next one. A
  // failed write-back is tried again after a pause.
  var BATCH_MS = 200;
  var RETRY_MS = 2000;
  var store = {
    dirty: false,
    busy: false,
    timer: 0,
    synced: 0,
    failures: 0,
    // Set when the stored files could not be read: writing back then would replace the
    // player's progress with a fresh start, so this visit keeps its changes in memory only.
    readFailed: false,
    changed: function () {
      if (store.readFailed) return;
      store.dirty = true;
      store.schedule(BATCH_MS);
    },
    schedule: function (ms) {
      if (store.timer || store.busy) return;
      store.timer = setTimeout(store.sync, ms);
    },
    syncNow: function () {
      if (store.timer) { clearTimeout(store.timer); store.timer = 0; }
      store.sync();
    },
    sync: function () {
      store.timer = 0;
      if (store.busy || !store.dirty || store.readFailed) return;
      store.dirty = false;
      store.busy = true;
      FS.syncfs(false, function (err) {
        store.busy = false;
        if (err) {
          store.failures++;
          store.dirty = true;
          console.error('slowshot: saved files could not be written to IndexedDB (' + err + '); trying again');
          store.schedule(RETRY_MS);
          return;
        }
        store.synced++;
        if (store.dirty) store.schedule(BATCH_MS);
      });
    },
    // True when everything written so far is in IndexedDB.
    idle: function () { return !store.dirty && !store.busy; },
    // After a crash the files in memory may be halfway through a change: no more write-backs, so
    // IndexedDB keeps the last complete set and the next visit plays on from it.
    halt: function () {
      store.readFailed = true;
      if (store.timer) { clearTimeout(store.timer); store.timer = 0; }
    }
  };
  Module['slowshotStore'] = store;

  Module['arguments'] = commandLine();
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    ENV['SLOWSHOT_CONTENT'] = '/content/levels.json';
    // Account settings for the page (the analytics key and endpoint, the ads keys) are given by
    // the page that hosts the game as Module.env, read like the desktop's environment variables.
    // Only SLOWSHOT_ names pass. What a page holds is public: only keys meant for clients belong
    // here.
    var env = Module['env'] || {};
    Object.keys(env).forEach(function (name) {
      if (/^SLOWSHOT_[A-Z0-9_]+$/.test(name) && name !== 'SLOWSHOT_CONTENT') ENV[name] = String(env[name]);
    });
    FS.mkdir(DATA_DIR);
    FS.mount(IDBFS, {}, DATA_DIR);
    // main() waits until the stored files are back in memory.
    addRunDependency('slowshot-data');
    FS.syncfs(true, function (err) {
      if (err) {
        store.readFailed = true;
        console.error('slowshot: stored files could not be read from IndexedDB (' + err + '); this visit ' +
                      'starts fresh and keeps its progress in memory only, so the stored one is not overwritten');
      }
      removeRunDependency('slowshot-data');
    });
  });
  // Closing the tab or leaving the page: write back what is pending at once.
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', function () { store.syncNow(); });
  }
})();
