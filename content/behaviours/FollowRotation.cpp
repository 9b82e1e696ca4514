#include "content/behaviours/FollowRotation.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/Tutorial/ArrowTutorial.h"
#include "game/UI/HandMovement.h"

namespace content {

void FollowRotation::Awake() {
    m_width = engine::Screen::Width();
    m_height = engine::Screen::Height();
}

void FollowRotation::LateUpdate() {
    if (engine::Screen::Width() == m_width && engine::Screen::Height() == m_height) return;
    m_width = engine::Screen::Width();
    m_height = engine::Screen::Height();
    Follow();
}

void FollowRotation::Follow() {
    if (area && ring && knob && ring->gameObject().ActiveInHierarchy() && engine::Input::RawPointerHeld()) {
        // Laid out for the new size first: with the finger held still nothing has asked yet.
        if (auto* canvas = area->gameObject().GetComponentInParent<engine::Canvas>()) canvas->UpdateLayout();
        engine::Vector2 local;
        if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(
                *area, engine::Input::MousePosition(), nullptr, local)) {
            // The ring hangs from the area's bottom left: from the area's centre to there.
            ring->SetAnchoredPosition(local + area->Rect().Size() * 0.5f);
            knob->SetAnchoredPosition(engine::Vector2::Zero());
        }
    }
    for (const auto& hint : hints) {
        engine::GameObject* go = hint.Get();
        if (!go || !go->ActiveInHierarchy()) continue;
        engine::Tween::KillAll(*go);
        if (auto* hand = go->GetComponent<UI::HandMovement>()) {
            if (hand->PointA) go->transform().SetPosition(hand->PointA->Position());
            hand->Start();
        }
        if (go->GetComponent<Tutorial::ArrowTutorial>()) {
            // Its legs start again when it is enabled again.
            go->SetActive(false);
            go->SetActive(true);
        }
    }
}

}  // namespace content
