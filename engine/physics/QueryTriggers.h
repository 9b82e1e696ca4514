#pragma once
// Whether a scene query reports trigger colliders.

namespace engine {

enum class QueryTriggers {
    Include,  ///< triggers are hit like solids (the default)
    Ignore,   ///< triggers are passed through
};

}  // namespace engine
