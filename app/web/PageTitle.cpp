/*
 * Copies the stored level into the browser's title, calling Emscripten only when the level differs
 * from the last one shown.
 */
#include "app/web/PageTitle.h"

#include <emscripten.h>

#include "engine/prefs/PlayerPrefs.h"
#include "game/Constants.h"

namespace app {

PageTitle::PageTitle() {
    AfterUpdate();
}

std::string PageTitle::For(int level) {
    return "Slowshot \u00b7 Level " + std::to_string(level < 1 ? 1 : level);
}

void PageTitle::AfterUpdate() {
    int level = engine::PlayerPrefs::GetInt(Constants::Prefs::LEVEL, 1);
    // Clamped before the comparison, so even a stored -1 cannot match m_shown's initial -1 and the
    // constructor's call sets a title.
    if (level < 1) level = 1;
    if (level == m_shown) return;
    m_shown = level;
    emscripten_set_window_title(For(level).c_str());
}

}  // namespace app
