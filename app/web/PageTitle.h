#pragma once
// The page's title names the level the store holds ("Slowshot · Level 3"), so a tab shows where
// the player is and changes the moment a win moves the level on.

#include <string>

#include "engine/core/Engine.h"

namespace app {

class PageTitle final : public engine::EngineModule {
public:
    PageTitle();
    /// Looks at the stored level once a frame and retitles the page when it changed.
    void AfterUpdate() override;
    /// The title for a stored level (levels below 1 read as 1).
    static std::string For(int level);

private:
    int m_shown = -1;
};

}  // namespace app
