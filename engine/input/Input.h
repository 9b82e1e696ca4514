#pragma once
// The game's input: pointer (mouse button 0 or the first finger), touch 0, keyboard and the quit
// request, read per frame. Backends, scripts and tests queue events; BeginFrame applies them.
// Main thread only.

#include <functional>

#include "engine/core/Math.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class InputRecorder;

class Input {
public:
    /// The only button that exists: the primary pointer.
    static constexpr int kPrimaryButton = 0;

    /// Applies every event queued since the last call, in order, to this frame's state. Called
    /// once per frame by the platform loop before any game code. A down and an up queued in the
    /// same frame both show this frame and leave the pointer released (touch phase Ended).
    /// `frameTime` is the unscaled time the frame stands for (its end, the time the loop feeds
    /// scripts with): the recorder writes the events applied now with it, so a recording replays
    /// on the frames it was recorded on.
    static void BeginFrame(double frameTime);
    /// The same with Time::UnscaledNow() as the frame's time (tests and harnesses).
    static void BeginFrame();
    /// Clears the queue, all state, the quit request and the recorder (tests, scene harnesses).
    static void Reset();

    /// True in the frame the button went down; only button 0 exists, others read false.
    static bool GetMouseButtonDown(int button);
    /// True while the button is held (from its down frame, not in its up frame).
    static bool GetMouseButton(int button);
    /// True in the frame the button was released.
    static bool GetMouseButtonUp(int button);
    /// Last pointer position in pixels, y up from the bottom of the screen (kept after release).
    static Vector2 MousePosition();
    /// 1 while the primary pointer is held and in the frame it is released, else 0.
    static int TouchCount();
    /// Touch 0 while TouchCount() is 1. Any other call logs and returns an Ended touch at the
    /// pointer position.
    static Touch GetTouch(int index);
    /// True in the frame the key went down.
    static bool GetKeyDown(KeyCode key);
    /// True while the key is held.
    static bool GetKey(KeyCode key);
    /// True in the frame the key was released.
    static bool GetKeyUp(KeyCode key);
    /// True from the frame a quit was applied on (window closed, script "quit") until Reset.
    static bool QuitRequested();

    /// Feeding. Positions are WINDOW pixels with y down from the top (as SDL and screenshots
    /// give them); they are flipped with Screen::Height() when applied. Non-finite positions
    /// are dropped with a log line.
    static void QueuePointerDown(float x, float y);
    static void QueuePointerMove(float x, float y);
    static void QueuePointerUp(float x, float y);
    /// Release where the pointer last was.
    static void QueuePointerUp();
    static void QueueKeyDown(KeyCode key);
    static void QueueKeyUp(KeyCode key);
    static void QueueQuit();
    /// Queues one event (its time is ignored); KeyPress queues a down then an up.
    static void Queue(const InputEvent& event);

    /// While captured (a full-screen ad is up), the pointer reads above report nothing, and so
    /// does every press that began while captured, until it is released. The interface still
    /// sees the pointer through the raw reads, so the overlay's own buttons work. Captures nest:
    /// each true is undone by one false (two overlays up at once release when both close).
    static void SetPointerCaptured(bool captured);
    static bool PointerCaptured();
    /// The pointer as it is, captured or not: for the interface's event routing only.
    static bool RawPointerDown();
    static bool RawPointerHeld();
    static bool RawPointerUp();

    /// Observer that is handed every queued event when the frame that applies it begins
    /// (nullptr for none; events queued before it was set are not handed). The caller keeps it
    /// alive until it is replaced, Reset, or destroyed (an InputRecorder detaches itself).
    static void SetRecorder(InputRecorder* recorder);
    static InputRecorder* Recorder();

    /// A second observer beside the recorder, handed the same events at the same moment (before
    /// the frame that applies them runs). Empty for none; Reset clears it as it does the recorder.
    using EventObserver = std::function<void(const InputEvent& event)>;
    static void SetEventObserver(EventObserver observer);
};

}  // namespace engine
