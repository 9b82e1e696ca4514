/*
 * Turns queued pointer, key and quit events into state that stays fixed for a frame. Queue checks
 * and stores events without touching what the reads return; BeginFrame hands them to the recorder
 * and observer, clears the one-frame flags and applies the events in order. The getters then read
 * the one shared InputState, so every reader in a frame gets the same answer. Pointer and touch
 * reads also pass through the capture test in Hidden, which the raw reads, MousePosition and the
 * key reads skip.
 */
#include "engine/input/Input.h"

#include <array>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/InputRecorder.h"

namespace engine {
namespace {

struct InputState {
    std::vector<InputEvent> queue;

    bool pointerHeld = false;
    bool pointerDown = false;  // this frame
    bool pointerUp = false;    // this frame
    Vector2 position;          // y up
    Vector2 touchDelta;

    std::array<bool, kKeyCodeCount> keyHeld{};
    std::array<bool, kKeyCodeCount> keyDown{};
    std::array<bool, kKeyCodeCount> keyUp{};

    bool quit = false;
    InputRecorder* recorder = nullptr;
    Input::EventObserver observer;
    // Queued as the caller gave them (a key press whole), for the recorder to write once they
    // take effect.
    std::vector<InputEvent> unrecorded;

    int captures = 0;            // overlays that own the pointer
    // Set at the press and left alone at release, so the release frame is hidden too. The next
    // press, one that finds the pointer up, decides it afresh.
    bool pressCaptured = false;  // the current (or last) press began while captured
    bool Hidden() const { return captures > 0 || pressCaptured; }
};

// A function-local static is built on first use, so the state is ready whichever caller comes
// first.
InputState& State() {
    static InputState state;
    return state;
}

// Maps None and any value outside the key range to slot 0. BeginFrame never sets that slot, so the
// key reads can index without a check and get false for such keys.
std::size_t KeyIndex(KeyCode key) {
    const int index = static_cast<int>(key);
    return index > 0 && index < kKeyCodeCount ? static_cast<std::size_t>(index) : 0;
}

// Flips y about the current screen height: on a screen 1080 high, window y 100 becomes 980, and
// the top edge, 0, becomes 1080.
Vector2 ToScreen(float x, float y) {
    return {x, static_cast<float>(Screen::Height()) - y};
}

bool IsPointerEvent(InputEventType type) {
    return type == InputEventType::PointerDown || type == InputEventType::PointerMove ||
           type == InputEventType::PointerUp;
}

}  // namespace

void Input::Queue(const InputEvent& event) {
    InputState& s = State();
    // A release without a position is exempt, since its x and y are never read. The check comes
    // before anything is stored, so a dropped event reaches neither the game nor a recording.
    if (IsPointerEvent(event.type) && (event.hasPosition || event.type != InputEventType::PointerUp) &&
        (!std::isfinite(event.x) || !std::isfinite(event.y))) {
        Log::Warning("Input: {} at ({}, {}) dropped: the position is not a number",
                     InputEvent::VerbName(event.type), event.x, event.y);
        return;
    }
    // Stored before the key press is split below, so a recorded press stays one script line and
    // replays as the same down and up pair.
    if (s.recorder != nullptr || s.observer) s.unrecorded.push_back(event);
    if (event.type == InputEventType::KeyPress) {
        InputEvent down = event;
        down.type = InputEventType::KeyDown;
        InputEvent up = event;
        up.type = InputEventType::KeyUp;
        s.queue.push_back(down);
        s.queue.push_back(up);
        return;
    }
    s.queue.push_back(event);
}

void Input::QueuePointerDown(float x, float y) {
    Queue({.type = InputEventType::PointerDown, .x = x, .y = y, .hasPosition = true});
}
void Input::QueuePointerMove(float x, float y) {
    Queue({.type = InputEventType::PointerMove, .x = x, .y = y, .hasPosition = true});
}
void Input::QueuePointerUp(float x, float y) {
    Queue({.type = InputEventType::PointerUp, .x = x, .y = y, .hasPosition = true});
}
void Input::QueuePointerUp() {
    Queue({.type = InputEventType::PointerUp});
}
void Input::QueueKeyDown(KeyCode key) {
    Queue({.type = InputEventType::KeyDown, .key = key});
}
void Input::QueueKeyUp(KeyCode key) {
    Queue({.type = InputEventType::KeyUp, .key = key});
}
void Input::QueueQuit() {
    Queue({.type = InputEventType::Quit});
}

void Input::BeginFrame() {
    BeginFrame(Time::UnscaledNow());
}

void Input::BeginFrame(double frameTime) {
    InputState& s = State();
    // Written with the frame they take effect on, not the moment they were queued: an event
    // queued during a frame (the bot's, from its Tick) or before it (the window's) only changes
    // what this frame reads, and a script fed with this frame's time queues it here again.
    if (s.recorder != nullptr) {
        for (const InputEvent& e : s.unrecorded) s.recorder->Record(e, frameTime);
    }
    if (s.observer) {
        for (const InputEvent& e : s.unrecorded) s.observer(e);
    }
    s.unrecorded.clear();
    // Only the one-frame flags are reset. The held states, the position and the quit request carry
    // over until an event or Reset changes them.
    s.pointerDown = false;
    s.pointerUp = false;
    s.keyDown.fill(false);
    s.keyUp.fill(false);

    // Where touch 0 was at the end of the last frame, or where it began this frame.
    Vector2 touchFrom = s.position;

    // Swapping leaves the shared queue empty before the first event is applied, so whatever is
    // queued afterwards waits for the next frame.
    std::vector<InputEvent> events;
    events.swap(s.queue);
    for (const InputEvent& e : events) {
        switch (e.type) {
            case InputEventType::PointerDown:
                s.position = ToScreen(e.x, e.y);
                // A second down while held only moves the pointer: it starts no new press and
                // leaves the capture decision of the first one standing.
                if (!s.pointerHeld) {
                    s.pointerHeld = true;
                    s.pointerDown = true;
                    s.pressCaptured = s.captures > 0;
                    // Restarts the delta at the press, so the jump from the last known position
                    // doesn't count as a drag. Pointer last at (100, 100), pressed at (300, 200),
                    // moved to (310, 205): the delta is (10, 5), not (210, 105).
                    touchFrom = s.position;
                }
                break;
            case InputEventType::PointerMove:
                s.position = ToScreen(e.x, e.y);
                break;
            case InputEventType::PointerUp:
                if (e.hasPosition) s.position = ToScreen(e.x, e.y);
                // A release with no press before it may still move the pointer, but reports no up.
                if (s.pointerHeld) {
                    s.pointerHeld = false;
                    s.pointerUp = true;
                }
                break;
            case InputEventType::KeyDown:
            case InputEventType::KeyUp: {
                const std::size_t k = KeyIndex(e.key);
                if (k == 0) break;  // None is never pressed
                // Only a change of the held state sets a flag, so repeated downs of a held key
                // don't fire GetKeyDown again. A down and up in one frame set both flags and leave
                // the key released.
                if (e.type == InputEventType::KeyDown && !s.keyHeld[k]) {
                    s.keyHeld[k] = true;
                    s.keyDown[k] = true;
                } else if (e.type == InputEventType::KeyUp && s.keyHeld[k]) {
                    s.keyHeld[k] = false;
                    s.keyUp[k] = true;
                }
                break;
            }
            case InputEventType::KeyPress:
                break;  // split into down and up when queued
            case InputEventType::Quit:
                s.quit = true;
                break;
        }
    }
    s.touchDelta = s.position - touchFrom;
}

// Replaces the whole state, so open captures and the observer go as well. The recorder is only let
// go of, not closed.
void Input::Reset() {
    State() = InputState{};
}

bool Input::GetMouseButtonDown(int button) {
    return button == kPrimaryButton && State().pointerDown && !State().Hidden();
}
bool Input::GetMouseButton(int button) {
    return button == kPrimaryButton && State().pointerHeld && !State().Hidden();
}
bool Input::GetMouseButtonUp(int button) {
    return button == kPrimaryButton && State().pointerUp && !State().Hidden();
}
void Input::SetPointerCaptured(bool captured) {
    int& n = State().captures;
    // A release without a matching capture stays at 0, so it can't cancel a later capture.
    n = captured ? n + 1 : (n > 0 ? n - 1 : 0);
}
bool Input::PointerCaptured() {
    return State().captures > 0;
}
bool Input::RawPointerDown() {
    return State().pointerDown;
}
bool Input::RawPointerHeld() {
    return State().pointerHeld;
}
bool Input::RawPointerUp() {
    return State().pointerUp;
}
Vector2 Input::MousePosition() {
    return State().position;
}
int Input::TouchCount() {
    const InputState& s = State();
    return (s.pointerHeld || s.pointerUp) && !s.Hidden() ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    const InputState& s = State();
    Touch touch;
    touch.position = s.position;
    // TouchCount is also 0 while the pointer is hidden, so a captured touch takes this path as
    // well.
    if (index != 0 || TouchCount() == 0) {
        Log::Warning("Input: GetTouch({}) asked with {} touch(es); an ended touch at the pointer is returned",
                     index, TouchCount());
        return touch;
    }
    touch.deltaPosition = s.touchDelta;
    // Up is tested before down, because a tap that starts and ends within one frame sets both
    // flags and must read as Ended.
    if (s.pointerUp) {
        touch.phase = TouchPhase::Ended;
    } else if (s.pointerDown) {
        touch.phase = TouchPhase::Began;
    } else {
        // The net movement of the frame decides: a pointer that moved away and came back to its
        // starting point reads as Stationary.
        touch.phase = s.touchDelta == Vector2::Zero() ? TouchPhase::Stationary : TouchPhase::Moved;
    }
    return touch;
}

bool Input::GetKeyDown(KeyCode key) {
    return State().keyDown[KeyIndex(key)];
}
bool Input::GetKey(KeyCode key) {
    return State().keyHeld[KeyIndex(key)];
}
bool Input::GetKeyUp(KeyCode key) {
    return State().keyUp[KeyIndex(key)];
}
bool Input::QuitRequested() {
    return State().quit;
}

void Input::SetRecorder(InputRecorder* recorder) {
    State().recorder = recorder;
    // Events still waiting were queued before this recorder was set, so they are discarded and
    // don't appear at the start of its file.
    State().unrecorded.clear();
}
InputRecorder* Input::Recorder() {
    return State().recorder;
}

void Input::SetEventObserver(EventObserver observer) {
    State().observer = std::move(observer);
}

}  // namespace engine
