// Runs before the game starts (emscripten's --pre-js): the data directory on IndexedDB, the
// command line from the page's URL, and the write-back of changed files.

var Module = typeof Module !== 'undefined' ? Module : {};

// Browsers keep a page's sound off until the player touches it, and some suspend it again on
// their own (a phone call, the page brought back from the background): SDL's audio driver asks
// the runtime for this helper, which emscripten 3.1.6 does not have yet. Every touch, click or
// key resumes the sound if it is not running, unless the game itself is paused (it holds the
// sound then, web/WebBackend).
function autoResumeAudioContext(ctx) {
  if (typeof document === 'undefined' || !ctx) return;
  var resume = function () {
    if (ctx.state === 'running' || ctx.state === 'closed' || Module['gamePaused']) return;
    ctx.resume().catch(function () {});
  };
  ['touchend', 'mousedown', 'keydown'].forEach(function (name) { document.addEventListener(name, resume, true); });
}

// The line the game shows while it cannot draw (its WebGL context lost), over the canvas; ''
// hides it.
Module['showPauseLine'] = function (text) {
  if (typeof document === 'undefined') return;
  var line = document.getElementById('slowshot-pause-line');
  if (!line) {
    if (!text) return;
    line = document.createElement('div');
    line.id = 'slowshot-pause-line';
    line.setAttribute('role', 'status');
    line.style.cssText = 'position:fixed;left:0;right:0;top:45%;padding:0 24px;text-align:center;' +
      'color:#fff;font:600 18px/1.4 sans-serif;pointer-events:none;z-index:10';
    document.body.appendChild(line);
  }
  line.textContent = text;
  line.style.display = text ? 'block' : 'none';
};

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

  // Changed files are written back a moment after the change, so that a burst of writes (a few
  // analytics events) costs one IndexedDB transaction; one transaction runs at a time, and what
  // changed while it ran goes in the next one. A commit of the preference store (a level won, a
  // level started) asks for the write-back at once: started now, or right after the one running.
  // A failed write-back is tried again after a pause.
  var BATCH_MS = 200;
  var RETRY_MS = 2000;

  // What IndexedDB holds, as IDBFS lists it (path -> timestamp), since the last write-back that
  // succeeded; null when unknown. IDBFS's own write-back first walks every stored entry with a
  // cursor, one round trip through a busy main thread each, which made a won level wait about
  // half a second for the disk. Known, only the one read-write transaction is left. Entries can
  // only be older here than in IndexedDB (they are the local times taken before the write), so
  // the worst a stale one costs is a file written again.
  var stored = null;
  function dataMount() { return FS.lookupPath(DATA_DIR).node.mount; }
  function noteStored(callback) {
    IDBFS.getLocalSet(dataMount(), function (err, local) {
      stored = err ? null : local.entries;
      callback(err);
    });
  }
  function writeBack(callback) {
    if (!stored) {
      FS.syncfs(false, function (err) { if (err) return callback(err); noteStored(callback); });
      return;
    }
    var mount = dataMount();
    IDBFS.getLocalSet(mount, function (err, local) {
      if (err) return callback(err);
      IDBFS.getDB(mount.mountpoint, function (err, db) {
        if (err) return callback(err);
        IDBFS.reconcile(local, { type: 'remote', db: db, entries: stored }, function (err) {
          stored = err ? null : local.entries;
          callback(err);
        });
      });
    });
  }
  var store = {
    dirty: false,
    busy: false,
    urgent: false,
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
      if (store.readFailed) return;
      if (store.busy) { store.urgent = true; return; }
      if (store.timer) { clearTimeout(store.timer); store.timer = 0; }
      store.sync();
    },
    sync: function () {
      store.timer = 0;
      if (store.busy || !store.dirty || store.readFailed) return;
      store.dirty = false;
      store.urgent = false;
      store.busy = true;
      writeBack(function (err) {
        store.busy = false;
        if (err) {
          store.failures++;
          store.dirty = true;
          console.error('slowshot: saved files could not be written to IndexedDB (' + err + '); trying again');
          store.schedule(RETRY_MS);
          return;
        }
        store.synced++;
        if (store.dirty && store.urgent) store.sync();
        else if (store.dirty) store.schedule(BATCH_MS);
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
        removeRunDependency('slowshot-data');
        return;
      }
      // Just read back, the files are what IndexedDB holds.
      noteStored(function () { removeRunDependency('slowshot-data'); });
    });
  });
  // A page opened with a shared replay's link (web/share.js reads it) hands it to the game as a
  // file, before main() runs; the game plays it on a throwaway store, or says why not and plays on.
  Module['preRun'].push(function () {
    var reading = Module['readReplayLink'] && Module['readReplayLink']();
    if (!reading) return;
    addRunDependency('slowshot-shared-replay');
    reading.then(function (bytes) {
      if (bytes) {
        FS.writeFile('/tmp/shared-replay', bytes);
        // The same array the runtime passes to main().
        var args = Module['arguments'], trace = args.indexOf('--trace') >= 0;
        args.length = 0;
        args.push('--data-dir', DATA_DIR, '--shared-replay', '/tmp/shared-replay');
        if (trace) args.push('--trace', '/trace.jsonl');
      }
      removeRunDependency('slowshot-shared-replay');
    });
  });
  // Closing the tab or leaving the page: write back what is pending at once.
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', function () { store.syncNow(); });
  }
})();
