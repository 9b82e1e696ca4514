#pragma once
// A developer shortcut: pressing the A key stores "Level" = Level. The running level is left as it
// is; the stored number is read at the next scene load.

#include <cstdint>

#include "engine/core/Component.h"

class SetLevelPrefsForLevel : public engine::Component {
public:
    // Scene values
    /// The level number to store.
    std::int32_t Level = 0;

    /// Polls the keyboard: on the frame A goes down, stores the level.
    void Update() override;
};
