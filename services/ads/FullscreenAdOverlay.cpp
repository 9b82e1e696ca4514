#include "services/ads/FullscreenAdOverlay.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/ads/AdUi.h"
#include "services/ads/CallToAction.h"

namespace services::ads {
namespace {

const engine::Color kBackdrop{0.04f, 0.05f, 0.08f, 0.97f};
const engine::Color kInterstitialCard{0.95f, 0.45f, 0.20f, 1.0f};
const engine::Color kRewardedCard{0.12f, 0.62f, 0.58f, 1.0f};
const engine::Color kButtonColor{0.20f, 0.22f, 0.26f, 0.95f};
const engine::Color kMuted{0.80f, 0.82f, 0.86f, 1.0f};
const engine::Color kCtaText{0.10f, 0.12f, 0.16f, 1.0f};

// Buttons sit in the top right corner, clear of the creative, the way real networks place them.
AdLayout CornerButton(engine::Vector2 size) {
    // Anchor and pivot are both the top right corner, so the button's top and right edges lie 48
    // units inside the screen whatever its size. Close and Skip share this spot, which works
    // because SetCountdown does not activate both at once.
    return {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {-48.0f, -48.0f}, size};
}

}  // namespace

FullscreenAdOverlay::FullscreenAdOverlay(int sortOrder, Handlers handlers)
    : m_sortOrder(sortOrder), m_handlers(std::make_shared<Handlers>(std::move(handlers))) {}

FullscreenAdOverlay::~FullscreenAdOverlay() = default;

void FullscreenAdOverlay::EnsureBuilt() {
    if (m_root) return;
    engine::GameObject& root = AdUi::Canvas("Ad Fullscreen", m_sortOrder);
    m_root.Adopt(root);
    // The backdrop is a raycast target over the whole screen: nothing behind the ad gets a tap.
    AdUi::Panel(root.transform(), "Backdrop", AdLayout::Fill(), engine::Sprite::Rectangle(), kBackdrop, true);
    // The card and the buttons keep clear of a notch and the home indicator.
    engine::Transform& safe = AdUi::SafeGroup(root.transform(), "Safe area").transform();

    // Each button calls its handler through a shared slot that lives as long as this overlay.
    auto slot = [this](std::function<void()> Handlers::*member) {
        std::weak_ptr<Handlers> weak = m_handlers;
        return std::make_shared<std::function<void()>>([weak, member] {
            if (auto h = weak.lock()) {
                if ((*h).*member) ((*h).*member)();
            }
        });
    };
    m_creativeSlot = slot(&Handlers::onCreativeClick);
    m_closeSlot = slot(&Handlers::onClose);
    m_skipSlot = slot(&Handlers::onSkip);

    AdLayout card;
    card.size = {900.0f, 1250.0f};
    card.position = {0.0f, -40.0f};
    // The card itself takes taps and does nothing with them: only its call-to-action clicks.
    engine::Image& cardImage =
        AdUi::Panel(safe, "Creative", card, engine::Sprite::RoundedRectangle(48.0f), kInterstitialCard, true);
    engine::GameObject& creative = cardImage.gameObject();
    m_creative = creative;
    m_creativeImage = &cardImage;
    AdLayout title{{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 260.0f}, {-80.0f, 200.0f}};
    m_title = &AdUi::Label(creative.transform(), "Title", title, "SLOWSHOT", 120, engine::Color::White(),
                           engine::Text::Alignment::MiddleCenter, true);
    AdLayout body{{0.0f, 0.5f}, {1.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 40.0f}, {-80.0f, 160.0f}};
    m_body = &AdUi::Label(creative.transform(), "Body", body, "", 52, engine::Color::White());
    AdLayout tag{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 60.0f}, {-80.0f, 80.0f}};
    AdUi::Label(creative.transform(), "Tag", tag, "Ad - local house network", 36, kMuted);
    AdLayout action{{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 200.0f}, {620.0f, 170.0f}};
    CallToAction& cta =
        AdUi::CallToActionButton(creative.transform(), "Call to action", action, engine::Color::White(),
                                 "PLAY NOW", 64, kCtaText, m_creativeSlot);
    m_action = cta.gameObject();

    AdLayout countdown{{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {48.0f, -60.0f}, {700.0f, 100.0f}};
    m_countdown =
        &AdUi::Label(safe, "Countdown", countdown, "", 54, kMuted, engine::Text::Alignment::MiddleLeft, true);

    m_close = AdUi::Button(safe, "Close Button", CornerButton({150.0f, 150.0f}), engine::Sprite::Circle(),
                           kButtonColor, "X", 64, m_closeSlot);
    m_skip = AdUi::Button(safe, "Skip Button", CornerButton({260.0f, 150.0f}),
                          engine::Sprite::RoundedRectangle(60.0f), kButtonColor, "Skip", 52, m_skipSlot);
}

void FullscreenAdOverlay::Open(AdFormat format, double seconds) {
    EnsureBuilt();
    m_format = format;
    // The ad owns the pointer while it is up: a tap on it must not shoot in the game below.
    m_root.Hold();
    m_shownSeconds = -1;
    if (m_creativeImage)
        m_creativeImage->SetColor(format == AdFormat::Rewarded ? kRewardedCard : kInterstitialCard);
    if (m_body) {
        m_body->SetText(format == AdFormat::Rewarded ? "Watch to the end to earn your reward"
                                                     : "One finger. One bullet. Slow motion.");
    }
    m_root->SetActive(true);
    if (auto* cta = m_action ? m_action->GetComponent<CallToAction>() : nullptr)
        cta->Arm(engine::Time::UnscaledNow());
    SetCountdown(seconds);
}

void FullscreenAdOverlay::SetCountdown(double secondsLeft) {
    if (!m_root.Held()) return;
    if (!m_root) EnsureBuilt();  // rebuilt if something destroyed it while it was shown
    if (!m_root->ActiveSelf()) m_root->SetActive(true);
    const bool running = secondsLeft > 0.0;
    // Whole seconds, rounded up, as a countdown reads: "3" until three seconds have passed.
    const int whole = running ? int(std::ceil(secondsLeft - 1e-9)) : 0;
    if (whole != m_shownSeconds && m_countdown) {
        m_shownSeconds = whole;
        if (m_format == AdFormat::Rewarded) {
            m_countdown->SetText(running ? fmt::format("Reward in {}", whole) : "Reward earned");
        } else {
            m_countdown->SetText(running ? fmt::format("Close in {}", whole) : "");
        }
    }
    if (m_close) m_close->SetActive(!running);
    if (m_skip) m_skip->SetActive(running && m_format == AdFormat::Rewarded);
}

void FullscreenAdOverlay::Close() {
    m_root.Close();
}

bool FullscreenAdOverlay::IsOpen() const {
    return m_root.IsOpen();
}

std::optional<ScreenRect> FullscreenAdOverlay::CloseButtonRect() const {
    // WindowRect also wants the button itself active, so this is empty during the countdown, and
    // SkipButtonRect is empty once it ends.
    return IsOpen() ? AdUi::WindowRect(m_close) : std::nullopt;
}

std::optional<ScreenRect> FullscreenAdOverlay::SkipButtonRect() const {
    return IsOpen() ? AdUi::WindowRect(m_skip) : std::nullopt;
}

std::optional<ScreenRect> FullscreenAdOverlay::CreativeRect() const {
    return IsOpen() ? AdUi::WindowRect(m_creative) : std::nullopt;
}

std::optional<ScreenRect> FullscreenAdOverlay::CallToActionRect() const {
    return IsOpen() ? AdUi::WindowRect(m_action) : std::nullopt;
}

}  // namespace services::ads
