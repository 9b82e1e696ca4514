#pragma once
// What the player's bullet would meet along a stretch of its path, the way the bullet's own
// trigger meets things: enemies, their hit volumes and explosive props are flown through (and
// react), the player character stops the bullet and dies of it, anything else stops it. Moving
// enemies are met where they will be when the bullet gets there. And what a prop's blast reaches:
// enemies, other props, the player character. The colliders are taken once, when the probe is
// made (ShapeSnapshot), so the many questions of a plan cost no physics queries.

#include <map>
#include <vector>

#include "app/autoplay/ShapeSnapshot.h"
#include "app/autoplay/StopSurvey.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
}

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

/// What one prop's blast reaches, with the chain of props it sets off.
struct BlastReach {
    std::vector<int> enemies;
    std::vector<int> props;
    bool player = false;
};

class FlightProbe {
public:
    explicit FlightProbe(const StopSurvey& survey);

    /// Contacts from `from` to `to` at `seconds` of game time from now, nearest first, ending at
    /// (and including) the first that stops the bullet. What stops it is met by the bullet's whole
    /// sphere (a graze counts); what it flies through only by its middle, `margin` inside the
    /// volume (twice that for a walking enemy, whose place is a guess), so a graze does not.
    std::vector<Contact> Sweep(engine::Vector3 from, engine::Vector3 to, float seconds,
                               float margin = 0.0f) const;
    /// Every enemy, prop and the player character the blast of prop `index` reaches, following
    /// the chain of props it sets off.
    BlastReach Blast(int index) const;
    /// How the bullet's trigger entering `collider` counts.
    Contact Classify(const engine::Collider& collider) const;

    /// The colliders taken.
    std::size_t Shapes() const { return m_entries.size(); }

private:
    struct Entry {
        Shape shape;
        Contact contact;
        /// Index of the moving enemy it belongs to, or -1.
        int mover = -1;
    };
    const StopSurvey& m_survey;
    std::vector<Entry> m_entries;
    mutable std::map<int, BlastReach> m_blasts;
};

}  // namespace app::autoplay
