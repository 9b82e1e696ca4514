#include "engine/platform/web/PersistentFiles.h"

#include <emscripten.h>
#include <sqlite3.h>

#include <cstring>

#include "engine/core/Log.h"

namespace engine {
namespace {

// The page script (web/pre.js) owns the write-back: it batches the changes and runs one
// IndexedDB transaction at a time.
EM_JS(void, slowshot_files_changed, (), {
    if (Module['slowshotStore']) Module['slowshotStore'].changed();
});
EM_JS(void, slowshot_files_sync_now, (), {
    if (Module['slowshotStore']) Module['slowshotStore'].syncNow();
});

// A VFS over the default one whose files report their writes. Its files offer no shared memory,
// so SQLite keeps a rollback journal instead of WAL: the browser's file system imitates the
// memory mapping WAL's index needs, and two connections (the game's and the uploader's) would
// each see a private copy of it.
struct WatchedFile {
    sqlite3_file base;
    sqlite3_file* real;  // the default VFS's file, stored right after this struct
};

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<WatchedFile*>(f)->real;
}

int Close(sqlite3_file* f) {
    sqlite3_file* real = Real(f);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
}
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    const int rc = Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
    slowshot_files_changed();
    return rc;
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    const int rc = Real(f)->pMethods->xTruncate(Real(f), size);
    slowshot_files_changed();
    return rc;
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}

const sqlite3_io_methods kWatchedMethods = {
    1,  // no shared-memory methods (see above)
    Close,       Read,       Write,
    Truncate,    Sync,       FileSize,
    Lock,        Unlock,     CheckReservedLock,
    FileControl, SectorSize, DeviceCharacteristics,
    nullptr,     nullptr,    nullptr,
    nullptr,     nullptr,    nullptr,
};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* watched = reinterpret_cast<WatchedFile*>(f);
    watched->real = reinterpret_cast<sqlite3_file*>(watched + 1);
    watched->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, watched->real, flags, outFlags);
    if (watched->real->pMethods) watched->base.pMethods = &kWatchedMethods;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
    const int rc = g_real->xDelete(g_real, name, syncDir);
    slowshot_files_changed();
    return rc;
}

}  // namespace

void PersistentFiles::Install() {
    if (g_real) return;
    sqlite3_initialize();
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real) {
        Log::Error("store: SQLite has no file system; saved files are not written back to IndexedDB");
        return;
    }
    g_vfs = *g_real;
    g_vfs.zName = "slowshot-idb";
    g_vfs.pNext = nullptr;
    g_vfs.szOsFile = int(sizeof(WatchedFile)) + g_real->szOsFile;
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) {
        Log::Error("store: the IndexedDB write-back cannot be set up; saved files may not survive a reload");
    }
}

void PersistentFiles::Changed() {
    slowshot_files_changed();
}

void PersistentFiles::SyncNow() {
    slowshot_files_sync_now();
}

}  // namespace engine
