#pragma once
// The one place of a creative that counts as a click: a tap that goes down and comes up on it,
// and went down no sooner than ArmedAt(). A finger that was already on the screen when the ad
// appeared (a player still steering), or that landed in its first moments, never clicks it: ad
// networks count such taps as accidental clicks.

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"

namespace services::ads {

class CallToAction : public engine::Component,
                     public engine::IPointerDownHandler,
                     public engine::IPointerClickHandler {
public:
    /// How long after an ad appears a tap on it is still taken as accidental (unscaled seconds).
    static constexpr double kArmDelaySeconds = 0.5;

    /// Runs `*onClick` while the owner keeps it alive.
    void SetOnClick(std::weak_ptr<std::function<void()>> onClick) { m_onClick = std::move(onClick); }
    /// The ad appeared at `unscaledSeconds`: presses from kArmDelaySeconds later may click.
    void Arm(double unscaledSeconds) { m_armedAt = unscaledSeconds + kArmDelaySeconds; }
    double ArmedAt() const { return m_armedAt; }

    /// Takes the press, so a tap that begins here is this one's to judge.
    void OnPointerDown(const engine::PointerEventData&) override {}
    void OnPointerClick(const engine::PointerEventData& eventData) override;

private:
    std::weak_ptr<std::function<void()>> m_onClick;
    double m_armedAt = 0.0;
};

}  // namespace services::ads
