#pragma once
// F3 shows and hides the guide lines (the designers' and developers' debug drawing). A module of
// its own above input and render, so the renderer never reads the keyboard; it reads the engine's
// input, so a script's `key F3` toggles them headless or offscreen as a real key does.

#include "engine/core/Engine.h"

namespace engine {

class GuideKey final : public EngineModule {
public:
    /// After the frame's updates, as the key's press is known for the whole frame.
    void AfterUpdate() override;
};

}  // namespace engine
