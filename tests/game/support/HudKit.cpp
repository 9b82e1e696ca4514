/*
 * Assembles HUD objects out of engine components for tests. Each builder opens its own BuildScope,
 * so the fields it writes after AddComponent are set before any Awake reads them. The pieces
 * connect through references: AddAddBonus stores the camera and label it is given, so both have to
 * be built first.
 */
#include "tests/game/support/HudKit.h"

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Prefab.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace GameTest {

engine::Canvas& AddHudCanvas(const std::string& name) {
    engine::BuildScope scope;
    return engine::UiFactory::CreateCanvas(name);
}

engine::Camera& AddCamera(engine::Vector3 position) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    go.transform().SetPosition(position);
    return go.AddComponent<engine::Camera>();
}

UI::BonusItem& AddBonusTemplate(engine::Transform& parent, float addPosUp, float timeToAddPos) {
    // Captures are copies because the builder can run again after this function has returned, each
    // time the label is cloned.
    engine::Prefab prefab(
        "BonusLabel", [addPosUp, timeToAddPos](engine::Transform* at) -> engine::GameObject& {
            engine::GameObject& go = engine::GameObject::Create("BonusLabel", at);
            engine::RectLayout::Centered({200.0f, 80.0f}).ApplyTo(go.AddComponent<engine::RectTransform>());
            engine::Text& text = engine::UiFactory::CreateText(go.transform(), "Text",
                                                               engine::RectLayout::Stretch(), "+0", 60);
            auto& item = go.AddComponent<UI::BonusItem>();
            // Points at the Text made in this same run, so a clone writes to its own text and not
            // to the template's.
            item._text = &text;
            item._addPosUp = addPosUp;
            item._timeToAddPos = timeToAddPos;
            return go;
        });
    // Opened only now because the lambda above does nothing until Instantiate calls it.
    engine::BuildScope scope;
    engine::GameObject& go = engine::Object::Instantiate(prefab, &parent);
    return *go.GetComponent<UI::BonusItem>();
}

UI::AddBonus& AddAddBonus(engine::Camera& camera, UI::BonusItem& labelTemplate) {
    engine::BuildScope scope;
    auto& bonus = engine::GameObject::Create("AddBonus").AddComponent<UI::AddBonus>();
    bonus._camera = &camera;
    bonus._pref = &labelTemplate;
    return bonus;
}

engine::ParticleSystem& AddBurstEffect(const std::string& name, int particles) {
    engine::BuildScope scope;
    engine::ParticleSettings settings;
    settings.duration = 0.05f;
    settings.looping = false;
    settings.playOnAwake = false;
    settings.lifetime = 0.05f;
    settings.rateOverTime = 0.0f;
    // With a zero emission rate, this burst at time 0 is the only source of particles.
    settings.bursts = {{0.0f, particles}};
    return engine::GameObject::Create(name).AddComponent<engine::ParticleSystem>(settings);
}

}  // namespace GameTest
