#pragma once
// Obstacles from the content file: the templates the level generator clones, and the obstacles
// placed at stops of the routes. Both are filled by the same code, so a placed "pair_line" and a
// generated one are the same thing. Also the solid pieces (crates, blocks, cars, walls, balconies)
// routes use as dressing, and the explosive barrels.

#include "content/data/ContentData.h"
#include "engine/core/GameObject.h"

namespace Levels {
class Obstacle;
}
namespace Levels::Interaction {
class ExplodingObject;
}

namespace content {

class Obstacles {
public:
    /// Height of a balcony's floor above its obstacle's ground.
    static constexpr float kBalconyFloor = 3.05f;

    /// An inactive obstacle template built from a template (so the generator can clone it). It
    /// stands in the scene as the obstacle's shell (its Obstacle, shot point and view); its
    /// clones have the enemies, props and cover.
    static Levels::Obstacle& Template(const ObstacleDef& def, const Tuning& tuning);
    /// An obstacle placed at world `position` facing `faceTo` (horizontally), inactive; its
    /// enemies, props and cover are built when the level generator switches it on.
    static Levels::Obstacle& Placed(const ObstacleDef& def, const Tuning& tuning, engine::Vector3 position,
                                    engine::Vector3 faceTo, const std::string& name);
    /// A solid piece under `parent` at the piece's local pose.
    static engine::GameObject& Cover(engine::Transform& parent, const CoverDef& def, int index);
    /// An explosive barrel under `parent`.
    static Levels::Interaction::ExplodingObject& Barrel(engine::Transform& parent, const PropDef& def,
                                                        int index);
};

}  // namespace content
