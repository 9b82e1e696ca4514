#pragma once
// Routes the pointer to the UI. Each frame it reads engine::Input and delivers, to the handlers of
// the top-most raycast target under the pointer:
//   down  to the nearest object at or above the hit with a down, up or click handler (the press
//         owner; it keeps the press until release, wherever the pointer goes);
//   drag  each frame the held pointer moved, to the nearest object at or above the press's hit
//         with a drag handler (captured at the down);
//   up    to the press owner on release;
//   click after the up, when the release's hit resolves to the same press owner.
// Top-most: canvases in drawing order (see Canvas), children over parents, later siblings over
// earlier ones. A raycast target with no handler above it takes the press and delivers nothing,
// which is how a panel blocks the game behind it. Every component of the chosen object that
// implements the interface is called, if enabled and not being destroyed.
//
// When it runs: in its Update. Components update in creation order, so create the EventSystem
// before the game's objects (UiFactory::CreateEventSystem does, once, and keeps it through scene
// loads); then every handler has run before any game Update of the frame. IsPointerOverUI does not
// depend on that order: it looks at the pointer when asked.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;

class EventSystem : public Component {
public:
    /// What lies under a screen point.
    struct Hit {
        GameObject* object = nullptr;  ///< nullptr: no raycast target there
        Graphic* graphic = nullptr;
        Canvas* canvas = nullptr;  ///< its root canvas
        Camera* camera = nullptr;  ///< that canvas's event camera (nullptr for overlays)
    };

    /// Joins the list Current() looks through (in creation order, like the engine's).
    EventSystem();
    /// The first enabled EventSystem on an active object, or nullptr.
    static EventSystem* Current();
    /// The top-most raycast target under a screen point (pixels, y up), layouts brought up to
    /// date first. Works without an EventSystem.
    static Hit Raycast(Vector2 screenPoint);
    /// True when a raycast target is under the pointer now. For game code deciding whether a tap
    /// was meant for the UI.
    static bool IsPointerOverUI();
    /// True when the latest pointer press went down on the interface: its top-most raycast
    /// target does not let presses through (Graphic::SetLetsPressThrough), a button, a panel or
    /// any blocking image. Game code that reads the raw pointer asks it in the frame of the down
    /// and leaves such a press alone. Answers from the press as routed this frame; asked before
    /// the EventSystem has routed the frame (or with none), it looks under the pointer itself.
    static bool IsPressOnInterface();

    /// Routes this frame's pointer once; later calls in the same frame do nothing. Called by
    /// Update; only the Current() one routes.
    void Process();
    void Update() override { Process(); }
    /// A press that is still held is released (its owner gets the up, no click).
    void OnDisable() override;

    /// True while a press is tracked (it went down anywhere, UI or not, and is not released).
    bool IsPressActive() const { return m_pressActive; }
    /// True while the tracked press went down on a raycast target.
    bool PressStartedOnUI() const { return m_pressActive && m_pressOnUI; }
    /// The owner of the held press, or nullptr.
    GameObject* PressedObject() const { return m_pressActive ? m_pressObject.Get() : nullptr; }
    /// The raycast target under the held pointer as of the last routed frame, or nullptr.
    GameObject* HoveredObject() const { return m_pressActive ? m_hover.Get() : nullptr; }

private:
    void Press(Vector2 position);
    void Drag(Vector2 position, Vector2 delta);
    void Release(Vector2 position, bool allowClick);
    PointerEventData MakeData(Vector2 position, Vector2 delta, GameObject* hit) const;

    std::int64_t m_lastFrame = -1;
    bool m_pressActive = false;
    bool m_pressOnUI = false;
    bool m_lastPressOnInterface = false;
    Ref<GameObject> m_pressObject;
    Ref<GameObject> m_dragObject;
    Ref<GameObject> m_hover;
    Ref<Camera> m_pressCamera;
    Vector2 m_pressPosition;
    double m_pressTime = 0.0;
    Vector2 m_lastPosition;
    bool m_warnedDuplicate = false;
};

}  // namespace engine
