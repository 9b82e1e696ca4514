// What a phone does to the page, and what the page tells the game about it:
//   - the safe-area insets (notch, rounded corners, home indicator) and the pixel ratio, which the
//     game reads each frame as it reads the canvas size (Module.deviceMetrics);
//   - the game is portrait: a phone held sideways (touch, short side under 500 CSS px) gets a
//     "Turn your phone upright" screen and the game pauses under it, time standing still;
//   - Back: one history entry for each layer the game says Back would close (settings, an ad, the
//     lose screen's offer); the browser's Back closes the top one, and with none open it leaves;
//   - a fullscreen button where the browser allows one (Android), never on iOS.
// Loaded after web/loader.js, which makes the Module object, and before the game runs.

'use strict';
(function () {
  var UPRIGHT_SHORT_SIDE = 500;

  function module() { return window.Module || {}; }
  // The game's exported call `name`, once the runtime is up (before that the export is a stub
  // that throws); undefined until then.
  function gameCall(name) {
    var M = module();
    return M.calledRun && typeof M[name] === 'function' ? M[name] : undefined;
  }

  // ---- safe-area insets: a probe padded by env(), read back in CSS pixels
  var probe = document.createElement('div');
  probe.id = 'safe-area-probe';
  probe.setAttribute('aria-hidden', 'true');
  probe.style.cssText = 'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) ' +
    'env(safe-area-inset-left,0px)';

  function insets() {
    if (!probe.isConnected) return { left: 0, top: 0, right: 0, bottom: 0 };
    var style = getComputedStyle(probe);
    var px = function (v) { var n = parseFloat(v); return isFinite(n) && n > 0 ? n : 0; };
    return { left: px(style.paddingLeft), top: px(style.paddingTop), right: px(style.paddingRight), bottom: px(style.paddingBottom) };
  }

  // ---- the phone held sideways
  var isTouch = (window.matchMedia && matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0;
  var upright = document.createElement('div');
  upright.id = 'upright';
  upright.setAttribute('role', 'alert');
  upright.innerHTML = '<div class="phone" aria-hidden="true"></div><p>Turn your phone upright</p>';

  function needsUpright() {
    var w = window.innerWidth, h = window.innerHeight;
    return isTouch && w > h && Math.min(w, h) < UPRIGHT_SHORT_SIDE;
  }

  // What the game was last told; it is told again until a call reaches a running game.
  var uprightWanted = false, uprightSent = null;
  function tellUpright() {
    var call = gameCall('_slowshot_page_upright');
    if (uprightSent === uprightWanted || !call) return;
    if (call(uprightWanted ? 1 : 0)) uprightSent = uprightWanted;
  }
  function checkOrientation() {
    uprightWanted = needsUpright();
    upright.classList.toggle('shown', uprightWanted);
    tellUpright();
  }

  // ---- Back: our history entries above the page's own, one a layer
  var pushed = 0;          // entries of ours now above the page's own
  var travelling = false;  // a history.go of ours whose popstate has not come yet
  var layers = 0;          // what the game says Back would close
  function syncHistory() {
    if (travelling) return;
    while (pushed < layers) {
      pushed++;
      history.pushState({ slowshotLayer: pushed }, '');
    }
    if (pushed > layers) {
      // The game closed a layer itself (its close button): take its entry off again.
      travelling = true;
      var steps = layers - pushed;
      pushed = layers;
      history.go(steps);
    }
  }
  window.addEventListener('popstate', function (event) {
    var depth = (event.state && event.state.slowshotLayer) || 0;
    if (travelling) {
      travelling = false;
      pushed = depth;
      syncHistory();
      return;
    }
    var back = gameCall('_slowshot_page_back');
    if (depth < pushed) {
      // The player's Back: the game closes the top layer(s), as their close buttons would.
      var closes = pushed - depth;
      pushed = depth;
      for (var i = 0; i < closes && back; ++i) back();
    } else if (depth > pushed) {
      // Forward into a layer that is closed: step back to where the game is.
      travelling = true;
      var steps = pushed - depth;
      history.go(steps);
    }
  });

  // ---- fullscreen, where the browser offers it and the platform allows it (not iOS Safari)
  var isIos = /iPad|iPhone|iPod/.test(navigator.userAgent) ||
    (navigator.platform === 'MacIntel' && navigator.maxTouchPoints > 1);
  var root = document.documentElement;
  var canFullscreen = isTouch && !isIos && document.fullscreenEnabled === true &&
    typeof root.requestFullscreen === 'function';
  var fullscreen = document.createElement('button');
  fullscreen.id = 'fullscreen';
  fullscreen.type = 'button';
  fullscreen.setAttribute('aria-label', 'Full screen');
  fullscreen.innerHTML = '<svg viewBox="0 0 24 24" width="24" height="24" aria-hidden="true" fill="none" ' +
    'stroke="#fff" stroke-width="2.6" stroke-linecap="round"><path d="M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6"/></svg>';
  fullscreen.addEventListener('click', function () {
    root.requestFullscreen({ navigationUI: 'hide' }).catch(function (e) {
      console.warn('slowshot: fullscreen was refused (' + e.message + ')');
    });
  });
  var playing = false;  // a touch has reached the game since the button was last offered
  function checkFullscreen() {
    var standalone = window.matchMedia && matchMedia('(display-mode: standalone)').matches;
    fullscreen.classList.toggle('shown', canFullscreen && !standalone && !document.fullscreenElement && !playing);
  }

  var M = window.Module = window.Module || {};
  M.deviceMetrics = function () {
    var i = insets();
    i.pixelRatio = window.devicePixelRatio || 1;
    return i;
  };
  M.onBackLayers = function (n) {
    layers = Math.max(0, n | 0);
    syncHistory();
  };
  M.device = {
    needsUpright: needsUpright,
    insets: insets,
    backEntries: function () { return pushed; },
    fullscreenOffered: function () { return fullscreen.classList.contains('shown'); },
  };

  function attach() {
    document.body.appendChild(probe);
    document.body.appendChild(upright);
    document.body.appendChild(fullscreen);
    checkOrientation();
    checkFullscreen();
    var canvas = module().canvas;
    if (canvas) {
      canvas.addEventListener('pointerdown', function () {
        playing = true;
        checkFullscreen();
      }, true);
    }
  }
  if (document.body) attach(); else document.addEventListener('DOMContentLoaded', attach);
  window.addEventListener('resize', checkOrientation);
  window.addEventListener('orientationchange', checkOrientation);
  document.addEventListener('fullscreenchange', function () {
    if (!document.fullscreenElement) playing = false;  // left fullscreen: offer it again
    checkFullscreen();
  });
  // Until the game runs, its calls do not exist yet: the state is sent once they do.
  setInterval(tellUpright, 250);
})();
