// Shared replays, the page's side (app/web/ShareBridge and ShareButton are the game's):
//   - SHARE on the win screen hands over the level's compact replay; it is deflated
//     (CompressionStream 'deflate-raw'), base64url-encoded and put in the link's fragment
//     (#replay=d.<text>, so it never reaches a server), then given to the phone's share sheet
//     (navigator.share) or, without one, copied to the clipboard with "Link copied";
//   - a page opened with such a link reads it back before the game starts (web/pre.js asks,
//     through Module.readReplayLink) within bounds on its length before and after inflating; the
//     game plays it on a throwaway store, the player's own stored files never written, and
//     offers PLAY at its end, which opens the page without the fragment: the player's own game.
//   - a link that cannot be read, or that the game refuses, is one line on the page and the game
//     starts as usual.
// Loaded after web/loader.js, which makes the Module object, and before the game runs.

'use strict';
(function () {
  var PREFIX = '#replay=';
  // Deflated ('d.') or, where the browser cannot deflate, as it is ('r.').
  var DEFLATED = 'd.', RAW = 'r.';
  // What a link may hold: its text before decoding, and the replay's bytes once inflated (the
  // game's own bound, LevelReplayLink::kMostBytes). A typical won level is about 1 to 2 KB.
  var MOST_TEXT = 128 * 1024;
  var MOST_BYTES = 256 * 1024;
  var NOTICE_MS = 4000;

  function module() { return window.Module || {}; }

  // ---- base64url, without padding
  function toBase64Url(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('the link holds characters base64url has not');
    var padded = text.replace(/-/g, '+').replace(/_/g, '/');
    while (padded.length % 4) padded += '=';
    var binary = atob(padded);
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // ---- deflate and a bounded inflate
  function canDeflate() { return typeof CompressionStream === 'function' && typeof DecompressionStream === 'function'; }
  function deflate(bytes) {
    var stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }
  // Stops reading (and refuses) once the output passes `most` bytes: a small link must not
  // inflate into a flood.
  function inflate(bytes, most) {
    var reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    var chunks = [], size = 0;
    function next() {
      return reader.read().then(function (chunk) {
        if (chunk.done) {
          var out = new Uint8Array(size), at = 0;
          chunks.forEach(function (c) { out.set(c, at); at += c.length; });
          return out;
        }
        size += chunk.value.length;
        if (size > most) {
          reader.cancel().catch(function () {});
          throw new Error('the link inflates to more than ' + most + ' bytes');
        }
        chunks.push(chunk.value);
        return next();
      });
    }
    return next();
  }

  // ---- lines for the player: a notice for a few seconds, the replay's caption, the PLAY offer
  var notice = null, noticeTimer = 0;
  function showNotice(text) {
    if (!notice) {
      notice = document.createElement('div');
      notice.id = 'share-notice';
      notice.setAttribute('role', 'status');
      document.body.appendChild(notice);
    }
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { notice.hidden = true; }, NOTICE_MS);
  }

  // Where the clipboard is refused: the link in a field to copy by hand.
  function showLinkToCopy(url) {
    var box = document.getElementById('share-copy') || document.createElement('div');
    box.id = 'share-copy';
    box.setAttribute('role', 'dialog');
    box.textContent = '';
    var label = document.createElement('p');
    label.textContent = 'Copy this link to share the shot';
    var field = document.createElement('input');
    field.type = 'text';
    field.readOnly = true;
    field.value = url;
    var close = document.createElement('button');
    close.type = 'button';
    close.className = 'button';
    close.textContent = 'CLOSE';
    close.onclick = function () { box.hidden = true; };
    box.append(label, field, close);
    box.hidden = false;
    document.body.appendChild(box);
    field.focus();
    field.select();
  }

  function copy(url) {
    if (!navigator.clipboard || !navigator.clipboard.writeText) return showLinkToCopy(url);
    return navigator.clipboard.writeText(url).then(function () { showNotice('Link copied'); }, function (e) {
      console.warn('slowshot: the clipboard refused the link (' + e + ')');
      showLinkToCopy(url);
    });
  }

  function linkFor(bytes) {
    var base = location.origin + location.pathname;
    if (!canDeflate()) return Promise.resolve(base + PREFIX + RAW + toBase64Url(bytes));
    return deflate(bytes).then(function (packed) { return base + PREFIX + DEFLATED + toBase64Url(packed); });
  }

  // SHARE: the game's bytes of the level just won.
  module().shareReplayLink = function (bytes, level) {
    linkFor(bytes).then(function (url) {
      module().lastShareLink = url;
      var data = { title: 'Slowshot · Level ' + level, text: 'My shot on level ' + level + ' of Slowshot', url: url };
      if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
        return navigator.share(data).catch(function (e) {
          if (e && e.name === 'AbortError') return;  // the player closed the sheet
          return copy(url);
        });
      }
      return copy(url);
    }).catch(function (e) {
      console.error('slowshot: the link could not be made (' + e + ')');
      showNotice('The link could not be made.');
    });
  };
  module().showNotice = showNotice;

  // A link this page or the game cannot play: said once, and dropped from the address so that a
  // reload is the player's own game as this visit is.
  module().sharedReplayRefused = function (line) {
    showNotice(line);
    if (history.replaceState) history.replaceState(history.state, '', location.pathname + location.search);
  };

  // The replay's bytes when the page was opened with a link (a promise), or null without one.
  // A link that cannot be read resolves to null, after one line in the console and one on the
  // page: the game then starts as usual.
  module().readReplayLink = function () {
    var hash = location.hash;
    if (hash.indexOf(PREFIX) !== 0) return null;
    var refuse = function (why) {
      console.warn('slowshot: the shared replay in the link is refused (' + why + ')');
      module().sharedReplayRefused('This shared shot cannot be played here (' + why + '). Here is your own game.');
      return null;
    };
    var text = hash.slice(PREFIX.length);
    if (text.length > MOST_TEXT) return Promise.resolve(refuse('the link is longer than a shot can be'));
    var kind = text.slice(0, 2), body = text.slice(2);
    var bytes;
    try {
      bytes = fromBase64Url(body);
    } catch (e) {
      return Promise.resolve(refuse(e.message));
    }
    if (kind === RAW) return Promise.resolve(bytes.length <= MOST_BYTES ? bytes : refuse('the link is longer than a shot can be'));
    if (kind !== DEFLATED) return Promise.resolve(refuse('the link is of no kind this page reads'));
    if (!canDeflate()) return Promise.resolve(refuse('this browser cannot inflate it'));
    return inflate(bytes, MOST_BYTES).catch(function (e) { return refuse(e.message || String(e)); });
  };

  // The canvas keeps the replay's shape (its pixels are the recording's), fitted to the window.
  var replayShape = null;
  function fitCanvas() {
    if (!replayShape) return;
    var canvas = module().canvas || document.getElementById('canvas');
    var w = window.innerWidth, h = window.innerHeight;
    var scale = Math.min(w / replayShape.width, h / replayShape.height);
    canvas.classList.add('replay');
    canvas.style.width = Math.floor(replayShape.width * scale) + 'px';
    canvas.style.height = Math.floor(replayShape.height * scale) + 'px';
  }

  module().sharedReplayStarts = function (level, width, height) {
    replayShape = { width: width, height: height };
    fitCanvas();
    window.addEventListener('resize', fitCanvas);
    var caption = document.createElement('div');
    caption.id = 'replay-caption';
    caption.textContent = 'A SHARED SHOT · LEVEL ' + level;
    document.body.appendChild(caption);
  };

  module().sharedReplayEnded = function () {
    var offer = document.createElement('div');
    offer.id = 'replay-end';
    offer.className = 'screen';
    var title = document.createElement('p');
    title.className = 'title';
    title.textContent = 'YOUR TURN';
    var play = document.createElement('button');
    play.type = 'button';
    play.className = 'button play';
    play.textContent = 'PLAY';
    // The player's own game: the page again, without the link.
    play.onclick = function () {
      module().playClickedMs = performance.now();
      location.replace(location.pathname + location.search);
    };
    offer.append(title, play);
    document.body.appendChild(offer);
    play.focus();
  };
})();
