/*
 * Turns the polled pointer state into down, drag, up and click calls on UI components. Process
 * runs once a frame and picks Press, Drag or Release; each casts a fresh ray, and Execute delivers
 * the event. Press fixes the owners of the press and of the drag, and these stay in Refs until
 * Release clears them, so objects may die in between. Raycast walks the canvases and graphics that
 * Canvas lists for drawing, but from the top down.
 */
#include "engine/ui/EventSystem.h"

#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"

namespace engine {
namespace {

bool Live(const Component& c) {
    return !c.IsDestroyRequested() && c.IsActiveAndEnabled();
}

/// The nearest object at or above `from` with a live component implementing any of `Handlers`.
template <typename... Handlers>
GameObject* FindHandler(GameObject* from) {
    for (GameObject* o = from; o;
         o = o->transform().Parent() ? &o->transform().Parent()->gameObject() : nullptr) {
        for (const auto& c : o->Components()) {
            // One live component matching any listed interface is enough. Disabled ones are passed
            // over, so a press on an object whose handlers are all disabled goes to the next
            // handler above it.
            if (Live(*c) && ((dynamic_cast<Handlers*>(c.get()) != nullptr) || ...)) return o;
        }
    }
    return nullptr;
}

GameObject* FindPressOwner(GameObject* from) {
    return FindHandler<IPointerDownHandler, IPointerUpHandler, IPointerClickHandler>(from);
}

/// Calls `call` on every live `Handler` of `target`; a handler may add or destroy components.
template <typename Handler, typename Call>
void Execute(GameObject* target, const char* hook, Call&& call) {
    // Callers pass a null target when nothing owns the event, and it ends here.
    if (!target || target->IsDestroyRequested() || !target->ActiveInHierarchy()) return;
    // Gathered before the first call because a handler may change the component list, which would
    // break a loop running over it. Components added meanwhile are not called for this event.
    std::vector<Ref<Component>> handlers;
    for (const auto& c : target->Components()) {
        if (dynamic_cast<Handler*>(c.get())) handlers.emplace_back(c.get());
    }
    for (const Ref<Component>& ref : handlers) {
        Component* c = ref.Get();
        // Checked again right before each call, since an earlier handler may have destroyed or
        // disabled this one.
        if (!c || !Live(*c)) continue;
        Handler* h = dynamic_cast<Handler*>(c);
        Engine::SafeCall(*c, hook, [&] { call(*h); });
    }
}

}  // namespace

namespace {

// Every EventSystem made, oldest first: Current() runs every frame, and a search through every
// component of the scene for the few EventSystems was a good part of a headless frame.
std::vector<Ref<EventSystem>>& EventSystems() {
    // A local static is built on first use, so it exists before the first constructor adds to it.
    static std::vector<Ref<EventSystem>> all;
    return all;
}

}  // namespace

EventSystem::EventSystem() {
    EventSystems().emplace_back(this);
}

EventSystem* EventSystem::Current() {
    if (!Engine::HasCurrent()) return nullptr;
    auto& all = EventSystems();
    // Destroyed systems are not removed elsewhere, so their empty Refs are dropped here before the
    // loop dereferences each entry.
    std::erase_if(all, [](const Ref<EventSystem>& e) { return !e; });
    for (const Ref<EventSystem>& e : all) {
        if (!e->IsDestroyRequested() && e->IsActiveAndEnabled()) return e.Get();
    }
    return nullptr;
}

EventSystem::Hit EventSystem::Raycast(Vector2 screenPoint) {
    const std::vector<Canvas*> canvases = Canvas::SortedRootCanvases();
    // Both lists are in drawing order, so walking them backwards meets what is seen on top first.
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        Canvas* canvas = *c;
        // Brings rects up to date before they are tested, so changes made since the last layout
        // count.
        canvas->UpdateLayout();
        Camera* camera = canvas->EventCamera();
        // A camera canvas can be hit only inside its viewport; overlays skip this test.
        if (camera && !canvas->PixelRect().Contains(screenPoint)) continue;
        const std::vector<Graphic*> graphics = canvas->CollectGraphics();
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            if ((*g)->RaycastTarget() && (*g)->Raycast(screenPoint, camera)) {
                return {&(*g)->gameObject(), *g, canvas, camera};
            }
        }
    }
    return {};
}

bool EventSystem::IsPointerOverUI() {
    return Raycast(Input::MousePosition()).object != nullptr;
}

namespace {

bool TakenByInterface(const EventSystem::Hit& hit) {
    // A miss has no graphic and counts as not taken, so a press on empty space is left to the
    // game.
    return hit.graphic && !hit.graphic->LetsPressThrough();
}

}  // namespace

bool EventSystem::IsPressOnInterface() {
    const EventSystem* current = Current();
    // Trusted only if this frame was already routed. The value belongs to the latest press and
    // outlives its release, until the next press replaces it.
    if (current && current->m_lastFrame == Time::FrameCount()) return current->m_lastPressOnInterface;
    return TakenByInterface(Raycast(Input::MousePosition()));
}

// Reads the press members as they stand, so Release has to call it before resetting them.
PointerEventData EventSystem::MakeData(Vector2 position, Vector2 delta, GameObject* hit) const {
    PointerEventData data;
    data.position = position;
    data.delta = delta;
    data.pressPosition = m_pressPosition;
    data.pressTime = m_pressTime;
    data.pointerPress = m_pressObject.Get();
    data.pointerCurrentRaycast = hit;
    data.pressEventCamera = m_pressCamera.Get();
    return data;
}

void EventSystem::Process() {
    if (Current() != this) {
        if (!m_warnedDuplicate) {
            m_warnedDuplicate = true;
            Log::Warning("EventSystem on '{}': another EventSystem routes the pointer; this one stays idle",
                         Name());
        }
        return;
    }
    const std::int64_t frame = Time::FrameCount();
    if (frame == m_lastFrame) return;
    // Recorded before any handler runs, so a handler calling Process again in this frame returns
    // at once.
    m_lastFrame = frame;

    const Vector2 position = Input::MousePosition();
    // Raw reads: an overlay that captures the pointer from the game still needs its buttons.
    const bool down = Input::RawPointerDown();
    const bool held = Input::RawPointerHeld();
    const bool up = Input::RawPointerUp();

    if (down) {
        // A press we never saw released (input reset) ends before the new one starts.
        if (m_pressActive) Release(m_lastPosition, false);
        Press(position);
    } else if (m_pressActive && (held || up) && position != m_lastPosition) {
        // Runs before the release below, so movement in the frame of the up still arrives. From
        // (100, 100) to (110, 104) the handler gets a delta of (10, 4), then the up.
        Drag(position, position - m_lastPosition);
    }
    // A down and up within one frame pass through Press and then here, so a quick tap still
    // clicks. If the button is no longer held but no up was reported, the press ends without a
    // click.
    if (m_pressActive && (up || !held)) Release(position, up);
    // Kept for the next delta, and as the position of a release forced without a fresh reading.
    m_lastPosition = position;
}

// The press state is stored before the handlers run, so a handler that queries this system sees
// the new press.
void EventSystem::Press(Vector2 position) {
    const Hit hit = Raycast(position);
    m_pressActive = true;
    m_pressOnUI = hit.object != nullptr;
    m_lastPressOnInterface = TakenByInterface(hit);
    m_pressPosition = position;
    m_pressTime = Time::UnscaledNow();
    m_pressCamera = hit.camera;
    // Press and drag owners are searched for separately: on a button inside a draggable list, the
    // button can own the press while the list gets the drag.
    m_pressObject = hit.object ? FindPressOwner(hit.object) : nullptr;
    m_dragObject = hit.object ? FindHandler<IDragHandler>(hit.object) : nullptr;
    m_hover = hit.object;
    const PointerEventData data = MakeData(position, Vector2::Zero(), hit.object);
    Execute<IPointerDownHandler>(m_pressObject.Get(), "OnPointerDown",
                                 [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

// The event goes to the object captured at the press, while the hover and the data's raycast
// report what lies under the pointer now.
void EventSystem::Drag(Vector2 position, Vector2 delta) {
    const Hit hit = Raycast(position);
    m_hover = hit.object;
    const PointerEventData data = MakeData(position, delta, hit.object);
    Execute<IDragHandler>(m_dragObject.Get(), "OnDrag", [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Release(Vector2 position, bool allowClick) {
    const Hit hit = Raycast(position);
    // Built while the press members are still set; after the resets it would carry no press object
    // or camera.
    const PointerEventData data = MakeData(position, Vector2::Zero(), hit.object);
    GameObject* owner = m_pressObject.Get();
    // The press is over before the handlers hear of it, so they see the released state.
    m_pressActive = false;
    m_pressOnUI = false;
    m_pressObject.Reset();
    m_dragObject.Reset();
    m_hover.Reset();
    m_pressCamera.Reset();
    if (!owner) return;
    // The up handler may destroy the owner, and the raw pointer could not tell; the Ref reads null
    // then and the click is dropped.
    const Ref<GameObject> keep = owner;
    Execute<IPointerUpHandler>(owner, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // Compares resolved owners rather than the objects hit: pressing a button's label and
    // releasing over its icon still clicks, as both lead up to the same button.
    if (allowClick && keep.Get() && hit.object && FindPressOwner(hit.object) == keep.Get()) {
        Execute<IPointerClickHandler>(keep.Get(), "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
}

// Update does not run while disabled, so the real up could go unseen and leave the owner pressed.
void EventSystem::OnDisable() {
    if (m_pressActive) Release(m_lastPosition, false);
}

}  // namespace engine
