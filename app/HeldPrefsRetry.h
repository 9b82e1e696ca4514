#pragma once
// Values the preference store could not save (a lock held elsewhere, a full disk) wait in memory
// for the next commit; this module also tries again once a frame (the store paces itself), so a
// win reaches the disk as soon as the disk allows, not only at the next thing the game stores.

#include "engine/core/Engine.h"

namespace app {

class HeldPrefsRetry final : public engine::EngineModule {
public:
    /// Asks the process-wide store to save what it holds; costs nothing when it holds nothing.
    void AfterUpdate() override;
};

}  // namespace app
