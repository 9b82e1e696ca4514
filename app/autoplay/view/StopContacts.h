#pragma once
// The colliders of the scene at one moment, each with how the player's bullet's trigger would
// count meeting it: enemies, their hit volumes and explosive props are flown through (and react),
// the player character stops the bullet and dies of it, anything else stops it. Taken once per
// survey, so the flight probe's many questions cost no physics queries.

#include <vector>

#include "app/autoplay/view/ShapeSnapshot.h"
#include "app/autoplay/view/StopSurvey.h"
#include "engine/core/Math.h"

namespace app::autoplay {

enum class ContactKind {
    Ignore,  ///< the bullet itself, or nothing that matters
    Enemy,   ///< a live enemy of the stop is struck (flown through)
    Prop,    ///< a prop of the survey is set off
    Pass,    ///< flown through, nothing happens that the plan counts
    Player,  ///< the player character: the bullet stops and the character dies
    Stop,    ///< scenery, the ground, other bullets: the bullet stops
};

struct Contact {
    ContactKind kind = ContactKind::Ignore;
    int enemy = -1;  ///< index in the survey's enemies
    int prop = -1;   ///< index in the survey's props
    bool head = false;
    bool passes = true;
    float distance = 0.0f;  ///< along the stretch
    /// Where it was met and the bounds of what was met (for detours round scenery).
    engine::Vector3 point;
    engine::Vector3 boxCenter;
    engine::Vector3 boxExtents;
};

/// One collider of the scene: its shape and how meeting it counts.
struct ContactShape {
    Shape shape;
    Contact contact;
    /// Index of the moving enemy of the survey it belongs to, or -1.
    int mover = -1;
};

/// Every collider of the scene that matters to the bullet of `survey`, with its contact.
std::vector<ContactShape> TakeContactShapes(const StopSurvey& survey);

}  // namespace app::autoplay
