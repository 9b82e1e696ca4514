#pragma once
// One scenery slot of a route: several variants, one of which a level shows.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace Levels {

class Environment : public engine::Component {
public:
    // Scene values
    /// The variants of this slot; building a level activates one and leaves the others alone.
    std::vector<engine::Ref<engine::GameObject>> _environments;

    /// Draws a variant uniformly, activates it and returns its number. A slot without variants
    /// logs an error, activates nothing and returns 0 (no draw is made).
    int GenerateEnvironment();
    /// Activates variant `id`; an id outside the variants (negative included) activates variant 0.
    void SelectEnvironment(int id);
};

}  // namespace Levels
