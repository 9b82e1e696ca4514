#include "app/web/ShareButton.h"

#include <string>

#include "app/LevelReplayKeeper.h"
#include "app/LevelReplayLink.h"
#include "app/web/ShareBridge.h"
#include "content/scene/Look.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectLayout.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/UI/UIManager.h"

namespace app {
namespace {

// Under NEXT and clear of the banner's strip (150 units at the bottom): NEXT (580x190) rests 80
// units below its slot's centre, 520 units above the bottom, and pulses to 1.2 times its size,
// down to 406. SHARE, 460x140 (a thumb's 140 and more), is centred 295 units above the bottom:
// 41 units under NEXT at its largest, 75 over the banner.
constexpr float kWidth = 460.0f, kHeight = 140.0f, kBelowNext = 305.0f;

void AddButton(engine::Transform& slot, const std::function<void()>& action) {
    using engine::RectLayout;
    engine::Button& button = engine::UiFactory::CreateButton(
        slot, "Share button", RectLayout::Centered({kWidth, kHeight}, {0, -kBelowNext}),
        engine::Sprite::RoundedRectangle(44.0f), engine::Color::White(), "", 48,
        content::Palette::kButtonText);
    engine::Text& label =
        engine::UiFactory::CreateText(button.transform(), "Share button label", RectLayout::Stretch(),
                                      "SHARE", 64, content::Palette::kButtonText);
    label.SetBold(true);
    auto& click = button.gameObject().AddComponent<ShareClick>();
    click.action = action;
    button.OnClick().AddListener(&click, &ShareClick::Click);
}

}  // namespace

void ShareButton::AfterUpdate() {
    const int loads = engine::Engine::Current().SceneLoadCount();
    if (loads == m_builtFor) return;
    m_builtFor = loads;
    UI::UIManager* ui = UI::UIManager::Instance.Get();
    engine::Button* next = ui ? ui->_nextBtn.Get() : nullptr;
    engine::Transform* slot = next ? next->transform().Parent() : nullptr;
    if (!slot) {
        engine::Log::Warning("share: the win screen has no NEXT to put SHARE beside; no SHARE this level");
        return;
    }
    AddButton(*slot, m_action);
}

void ShareLevelInProgress() {
    auto* keeper = engine::Engine::Current().FindModule<LevelReplayKeeper>();
    std::optional<LevelReplay> level = keeper ? keeper->LevelSoFar() : std::nullopt;
    if (!level) {
        engine::Log::Warning("share: no level is being kept, so there is nothing to share");
        PageNotice("This level cannot be shared.");
        return;
    }
    // Up to the press that reached SHARE: played from the link, the level ends on its win screen
    // and never presses SHARE itself.
    std::int64_t frames = level->FrameCount();
    for (auto it = level->events.rbegin(); it != level->events.rend(); ++it) {
        if (it->second.type == engine::InputEventType::PointerDown) {
            frames = it->first;
            break;
        }
    }
    const LevelReplay shared = level->FirstFrames(frames);
    const std::optional<std::string> bytes = LevelReplayLink::ToBytes(shared);
    int stored = 1;
    for (const auto& [key, value] : shared.keys)
        if (key == "Level" && std::holds_alternative<std::int32_t>(value))
            stored = std::get<std::int32_t>(value);
    if (!bytes) {
        engine::Log::Warning(
            "share: level {} cannot be put in a link (its random source has no seed and "
            "count, or it is too long)",
            stored);
        PageNotice("This level cannot be shared.");
        return;
    }
    engine::Trace::Emit("share", {{"event", "link"},
                                  {"level", stored},
                                  {"frames", shared.FrameCount()},
                                  // The run's frame the link ends before, for laying traces side by side.
                                  {"ends_before_frame", shared.clocks.frameCount + shared.FrameCount()},
                                  {"events", shared.events.size()},
                                  {"bytes", bytes->size()}});
    PageShareLink(*bytes, stored);
}

}  // namespace app
