#pragma once
// Makes the scene about the route being played, once the level generator has chosen it: the
// scenery of every other route is switched off (it would only cost drawing), and the player
// character, the start view and the camera are put at the start of the chosen route. Create it
// after the level generator and before the player character, so its Awake sees the choice and
// comes before any Start.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace Levels {
class Way;
}

namespace content {

class ActiveRoute : public engine::Component {
public:
    std::vector<engine::Ref<Levels::Way>> ways;
    /// The scenery root of each route, same order as `ways`.
    std::vector<engine::Ref<engine::GameObject>> decor;
    engine::Ref<engine::Transform> player;
    engine::Ref<engine::Transform> startView;
    engine::Ref<engine::Transform> camera;
    /// The start view in the spawn point's frame (see the content file's camera values).
    engine::Vector3 startAt;
    engine::Vector3 startLookAt;
    /// How far before the first stop the character starts.
    float runIn = 5.0f;

    void Awake() override;

    /// The index in `ways` of the route played, or -1.
    int Played() const { return m_played; }

private:
    int m_played = -1;
};

}  // namespace content
