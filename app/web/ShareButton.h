#pragma once
// SHARE on the page's win screen: a white button under NEXT, shown and hidden with it (after the
// ribbon's slide, once the finger of the last shot has lifted). A tap hands the page the link
// form of the level just won, as it stands up to the press that reached the button: played from
// the link, the level ends on its win screen. The desktop has no SHARE.

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace app {

class ShareButton final : public engine::EngineModule {
public:
    /// What a tap on SHARE does; none (a shared replay playing) leaves the button without one.
    void SetAction(std::function<void()> action) { m_action = std::move(action); }
    /// Once each scene is built, adds the button beside its win screen's NEXT.
    void AfterUpdate() override;

private:
    int m_builtFor = -1;
    std::function<void()> m_action;
};

/// The button's click, on the button's object.
class ShareClick final : public engine::Component {
public:
    std::function<void()> action;
    void Click() {
        if (action) action();
    }
};

/// Hands the page the link of the level the keeper has in progress (see ShareButton); a level
/// that cannot be put in a link is one log line and a line on the page.
void ShareLevelInProgress();

}  // namespace app
