#pragma once
// What the player's bullet would meet along a stretch of its path, the way the bullet's own
// trigger meets things (StopContacts): what it flies through and what stops it. Moving enemies
// are met where they will be when the bullet gets there. And what a prop's blast reaches:
// enemies, other props, the player character. The colliders are taken once, when the probe is
// made, so the many questions of a plan cost no physics queries.

#include <map>
#include <vector>

#include "app/autoplay/view/StopContacts.h"
#include "app/autoplay/view/StopSurvey.h"
#include "engine/core/Math.h"

namespace app::autoplay {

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
    /// The colliders taken.
    std::size_t Shapes() const { return m_entries.size(); }

private:
    using Entry = ContactShape;
    const StopSurvey& m_survey;
    std::vector<Entry> m_entries;
    mutable std::map<int, BlastReach> m_blasts;
};

}  // namespace app::autoplay
