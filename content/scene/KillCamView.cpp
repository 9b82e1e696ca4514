/*
 * Builds the kill-cam's overlay canvas with two letterbox bars and a two-layer call-out, then
 * creates a KillCam component on its own object and wires these parts to it. The helpers only make
 * and place the widgets; the component receives the camera, the settings and the interface's
 * canvases. Nothing here starts a replay.
 */
#include "content/scene/KillCamView.h"

#include "content/behaviours/KillCam.h"
#include "content/scene/Look.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"

namespace content {

namespace {

using engine::RectLayout;
using engine::UiFactory;

// Near black with a hint of the panels' navy, not quite opaque: a subtle frame.
const engine::Color kBar{0.03f, 0.05f, 0.08f, 0.92f};
constexpr float kBarHeight = 132.0f;

// An anchorY of 1 puts the band at the screen's top edge, 0 at the bottom.
engine::RectTransform& Bar(engine::Transform& parent, const char* name, float anchorY) {
    engine::Image& bar =
        UiFactory::CreateImage(parent, name, RectLayout::HorizontalBand(anchorY, {0, 0}, kBarHeight),
                               engine::Sprite::Rectangle(), kBar);
    // The bars and the text take no raycasts, so they never catch a touch meant for something
    // else.
    bar.SetRaycastTarget(false);
    return *bar.gameObject().GetComponent<engine::RectTransform>();
}

engine::Text& Callout(engine::Transform& parent, const char* name, engine::Vector2 at, engine::Color color) {
    // Where the live call-out stands, under the top bar.
    engine::Text& text = UiFactory::CreateText(parent, name, RectLayout::At({0.5f, 1.0f}, at, {1040, 170}),
                                               "HEADSHOT!", 96, color);
    text.SetBold(true);
    text.SetRaycastTarget(false);
    return text;
}

}  // namespace

engine::Canvas& KillCamView::Build(engine::Camera& camera,
                                   const std::vector<engine::Ref<engine::Canvas>>& canvases,
                                   const KillCamValues& values) {
    engine::BuildScope scope;
    engine::Canvas& canvas = UiFactory::CreateCanvas("Kill-cam canvas", kOrder);
    canvas.SetReferenceResolution(engine::Canvas::kDefaultReferenceResolution);
    engine::RectTransform& top = Bar(canvas.transform(), "Letterbox top", 1.0f);
    engine::RectTransform& bottom = Bar(canvas.transform(), "Letterbox bottom", 0.0f);
    // Created before the call-out so that, as the earlier sibling, it draws beneath it. It sits 6
    // units right and 6 lower (-446 against -440).
    engine::Text& shadow =
        Callout(canvas.transform(), "Kill-cam callout shadow", {6, -446}, Palette::kPanelSolid);
    engine::Text& callout = Callout(canvas.transform(), "Kill-cam callout", {0, -440}, Palette::kOutline);

    auto& killCam = engine::GameObject::Create("Kill-cam").AddComponent<KillCam>();
    killCam.values = values;
    killCam.liveCamera = &camera;
    // The kill-cam's own canvas stays out of this list, or it would be hidden along with the
    // interface.
    killCam.canvases = canvases;
    killCam.overlay = &canvas;
    killCam.topBar = &top;
    killCam.bottomBar = &bottom;
    killCam.callout = &callout;
    killCam.shadow = &shadow;
    // The same constant sized the bars above, so layout and component agree.
    killCam.barHeight = kBarHeight;
    return canvas;
}

}  // namespace content
