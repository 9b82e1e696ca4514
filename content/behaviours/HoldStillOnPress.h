#pragma once
// Stops an object's pulse the moment a finger goes down on it (a StartButton's listener), so a
// pulsing button holds still under the finger instead of swelling away from it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace content {

class HoldStillOnPress : public engine::Component {
public:
    /// The pulsing object (its tweens are stopped and its scale set back to 1).
    engine::Ref<engine::GameObject> target;
    void Still();
};

}  // namespace content
