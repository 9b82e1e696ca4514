#pragma once
// A scope whose preference writes reach the disk as one commit: a kill inside it leaves the store
// as it was before the scope, never half of it.

#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

class PrefsBatch {
public:
    /// Opens a batch on the process-wide store (PlayerPrefs). Main thread only.
    PrefsBatch() : PrefsBatch(PlayerPrefs::Store()) {}
    /// Opens a batch on `store`, which must outlive this scope.
    explicit PrefsBatch(PrefsStore& store) : m_store(store) { m_store.BeginBatch(); }
    /// Commits the scope's writes (the outermost scope only; nested ones join it).
    ~PrefsBatch() { m_store.EndBatch(); }
    PrefsBatch(const PrefsBatch&) = delete;
    PrefsBatch& operator=(const PrefsBatch&) = delete;

private:
    PrefsStore& m_store;
};

}  // namespace engine
