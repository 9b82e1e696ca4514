/*
 * Kills the target's tweens first and then sets its scale to 1, because a tween still running
 * could overwrite the scale on its next step. Nothing here starts the pulse again.
 */
#include "content/behaviours/HoldStillOnPress.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace content {

void HoldStillOnPress::Still() {
    engine::GameObject* object = target.Get();
    if (!object) return;
    engine::Tween::KillAll(*object);
    object->transform().SetLocalScale(engine::Vector3::One());
}

}  // namespace content
