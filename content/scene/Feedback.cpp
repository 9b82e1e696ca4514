/*
 * Assembles the objects that answer a kill, a hit on the runner, slow motion, button presses and
 * the scene's opening. Build makes them in one pass and wires each behaviour to the graphics and
 * particle bursts it drives. The kill and runner behaviours share one CameraKick, so that
 * component has to exist before either is wired. The caller's canvas list is read for the button
 * clicks first and extended with the new canvases last.
 */
#include "content/scene/Feedback.h"

#include "content/behaviours/ButtonClicks.h"
#include "content/behaviours/CameraKick.h"
#include "content/behaviours/KillFeedback.h"
#include "content/behaviours/RunnerHit.h"
#include "content/behaviours/SceneFade.h"
#include "content/behaviours/SlowMotionSounds.h"
#include "content/scene/Effects.h"
#include "content/scene/Look.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace content {

namespace {

using engine::Color;
using engine::RectLayout;
using engine::UiFactory;

// Every canvas here gets the same reference resolution, so offsets and sizes mean the same units
// on each of them.
engine::Canvas& Canvas(const char* name, int order) {
    engine::Canvas& canvas = UiFactory::CreateCanvas(name, order);
    canvas.SetReferenceResolution(engine::Canvas::kDefaultReferenceResolution);
    return canvas;
}

// Anchored to the top centre, so a negative y in `at` moves the text down from the screen's top
// edge.
engine::Text& CalloutText(engine::Transform& parent, const char* name, engine::Vector2 at, Color color) {
    // In the upper third, under the slow-motion bar: clear of the bullet and its target in the
    // middle of the view.
    engine::Text& text = UiFactory::CreateText(parent, name, RectLayout::At({0.5f, 1.0f}, at, {1040, 170}),
                                               "HEADSHOT!", 96, color);
    text.SetBold(true);
    text.SetRaycastTarget(false);
    return text;
}

}  // namespace

void Feedback::Build(engine::Camera& camera, std::vector<engine::Ref<engine::Canvas>>& canvases) {
    engine::BuildScope scope;
    auto& kick = camera.gameObject().AddComponent<CameraKick>();
    kick.camera = &camera;

    engine::GameObject& clicks = engine::GameObject::Create("Button clicks");
    // Handed over before the canvases made below are appended, so the caller must have filled the
    // list with the button canvases by now.
    clicks.AddComponent<ButtonClicks>().canvases = canvases;

    engine::Canvas& callouts = Canvas("Callout canvas", kCalloutOrder);
    // Made before the call-out so that it draws beneath it; the offset of 6 right and 6 down (-446
    // against -440) leaves a dark edge showing.
    engine::Text& shadow =
        CalloutText(callouts.transform(), "Callout shadow", {6, -446}, Palette::kPanelSolid);
    engine::Text& callout = CalloutText(callouts.transform(), "Callout", {0, -440}, Palette::kOutline);
    engine::GameObject& kills = engine::GameObject::Create("Kill feedback");
    auto& feedback = kills.AddComponent<KillFeedback>();
    feedback.callout = &callout;
    feedback.shadow = &shadow;
    feedback.impact = &Effects::Impact(kills.transform(), Color::FromHex("#FFE08A"), 1.4f);
    feedback.kick = &kick;

    engine::Canvas& flashCanvas = Canvas("Hit flash canvas", kFlashOrder);
    engine::Image& flash = UiFactory::CreateImage(flashCanvas.transform(), "Hit flash", RectLayout::Stretch(),
                                                  engine::Sprite::Rectangle(), Palette::kEnemyAccent);
    // The image stretches over the whole screen, so as a raycast target it would take touches
    // meant for the canvases under it.
    flash.SetRaycastTarget(false);
    engine::GameObject& hit = engine::GameObject::Create("Runner hit");
    auto& runner = hit.AddComponent<RunnerHit>();
    runner.impact = &Effects::Impact(hit.transform(), Color::FromHex("#FF9A5A"), 1.3f);
    runner.flash = &flash;
    runner.kick = &kick;

    engine::GameObject::Create("Slow motion sounds").AddComponent<SlowMotionSounds>();

    engine::Canvas& fadeCanvas = Canvas("Scene fade canvas", kFadeOrder);
    engine::Image& veil = UiFactory::CreateImage(fadeCanvas.transform(), "Scene fade", RectLayout::Stretch(),
                                                 engine::Sprite::Rectangle(), Palette::kPanelSolid);
    // This canvas has the highest order of the three, so a veil that caught touches would block
    // the screens and settings below.
    veil.SetRaycastTarget(false);
    fadeCanvas.gameObject().AddComponent<SceneFade>().veil = &veil;
    canvases.emplace_back(&fadeCanvas);
    canvases.emplace_back(&callouts);
    canvases.emplace_back(&flashCanvas);
}

}  // namespace content
