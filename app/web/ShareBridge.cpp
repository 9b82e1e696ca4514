/*
 * Passes the game's share events to JavaScript: each C++ function calls an inline script, which
 * calls a hook on Emscripten's Module object. A hook the page has not set is skipped silently, and
 * the caller gets no result either way.
 */
#include "app/web/ShareBridge.h"

#include <emscripten.h>

namespace app {
namespace {

// clang-format off
EM_JS(void, slowshot_share_link, (const unsigned char* bytes, int size, int level), {
    if (Module['shareReplayLink']) Module['shareReplayLink'](HEAPU8.slice(bytes, bytes + size), level);
});

// Halts the store before the page hears of the start, so the hook runs with the store already
// halted.
EM_JS(void, slowshot_shared_replay_starts, (int level, int width, int height, float pointScale), {
    if (Module['slowshotStore']) Module['slowshotStore'].halt();
    if (Module['sharedReplayStarts']) Module['sharedReplayStarts'](level, width, height, pointScale);
});

EM_JS(void, slowshot_shared_replay_ended, (), {
    if (Module['sharedReplayEnded']) Module['sharedReplayEnded']();
});

EM_JS(void, slowshot_shared_replay_refused, (const char* line), {
    if (Module['sharedReplayRefused']) Module['sharedReplayRefused'](UTF8ToString(line));
});

EM_JS(void, slowshot_page_notice, (const char* line), {
    if (Module['showNotice']) Module['showNotice'](UTF8ToString(line));
});
// clang-format on

}  // namespace

void PageShareLink(const std::string& bytes, int level) {
    // slice copies the bytes out of the heap, so the page may keep them after the string is freed.
    slowshot_share_link(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()), level);
}

void PageSharedReplayStarts(int level, int width, int height, float pointScale) {
    slowshot_shared_replay_starts(level, width, height, pointScale);
}

void PageSharedReplayEnded() {
    slowshot_shared_replay_ended();
}

void PageSharedReplayRefused(const std::string& line) {
    // UTF8ToString stops at the first zero byte, so an embedded one would cut the line short.
    slowshot_shared_replay_refused(line.c_str());
}

void PageNotice(const std::string& line) {
    slowshot_page_notice(line.c_str());
}

}  // namespace app
