#pragma once
// Builders for the HUD pieces in tests: an overlay canvas, a camera, the coin popup template and
// its AddBonus, particle effects that can be counted. Call them inside a scene build (or a
// BuildScope) like the other kits.

#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "game/UI/AddBonus.h"
#include "game/UI/BonusItem.h"

namespace GameTest {

/// An overlay canvas (its world space is screen pixels).
engine::Canvas& AddHudCanvas(const std::string& name = "HUD");
/// A camera at `position` looking along +z.
engine::Camera& AddCamera(engine::Vector3 position = {});
/// An inactive-by-pool coin label template built from a template (so it can be cloned) under
/// `parent`, with a Text child in _text.
UI::BonusItem& AddBonusTemplate(engine::Transform& parent, float addPosUp = 120.0f,
                                float timeToAddPos = 0.8f);
/// The coin popups over `camera` with `labelTemplate`.
UI::AddBonus& AddAddBonus(engine::Camera& camera, UI::BonusItem& labelTemplate);
/// A non-looping effect that emits one burst of `particles` when played and is over within
/// 0.1 s, so each Play shows as a fresh burst.
engine::ParticleSystem& AddBurstEffect(const std::string& name, int particles = 5);

}  // namespace GameTest
