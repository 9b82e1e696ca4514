/*
 * Flips the guides' visibility when the frame's input reports F3 pressed.
 */
#include "engine/platform/GuideKey.h"

#include "engine/input/Input.h"
#include "engine/render/Guides.h"

namespace engine {

void GuideKey::AfterUpdate() {
    if (Input::GetKeyDown(KeyCode::F3)) Guides::ToggleVisible();
}

}  // namespace engine
