#pragma once
// The page's data directory: a folder kept in IndexedDB (emscripten's IDBFS), mounted and read
// back by the page's script before main() runs. Files live in memory while the game runs; a
// change is written back to IndexedDB shortly after it happens, several changes in one go (a
// level won writes the level, the coins and an analytics event within a frame or two), and at
// once when the page is hidden or closed.
//
// Every SQLite file goes through a VFS that reports its writes here, so the prefs store and the
// analytics queue need no code of their own for it.

namespace engine {

class PersistentFiles {
public:
    /// Makes SQLite report writes (see above); call before the first database is opened.
    static void Install();
    /// Something in the data directory changed: a write-back is due soon.
    static void Changed();
    /// Starts a write-back now if anything changed (the page is being hidden or closed).
    static void SyncNow();
};

}  // namespace engine
