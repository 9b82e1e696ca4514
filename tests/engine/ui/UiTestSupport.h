#pragma once
// A small UI world for tests: an engine, a 1080x1920 screen (scale factor 1, so canvas units are
// pixels unless a test resizes), the pointer driven in screen pixels (y up), frames by hand.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/ProcessFacades.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/UiFactory.h"

namespace engine::uitest {

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        ResetProcessFacades();
        Screen::SetSize(1080, 1920);
    }
    ~UiTest() override { ResetProcessFacades(); }

    void Frame() {
        Input::BeginFrame();
        engine.Tick(1.0 / 60.0);
    }
    // Input takes window pixels with y down; tests think in screen pixels with y up.
    static void Down(Vector2 p) { Input::QueuePointerDown(p.x, float(Screen::Height()) - p.y); }
    static void Move(Vector2 p) { Input::QueuePointerMove(p.x, float(Screen::Height()) - p.y); }
    static void Up(Vector2 p) { Input::QueuePointerUp(p.x, float(Screen::Height()) - p.y); }
    /// Down, a frame, up, a frame.
    void Tap(Vector2 p) {
        Down(p);
        Frame();
        Up(p);
        Frame();
    }

    Engine engine;
};

/// Writes "name:down", "name:up", "name:click", "name:drag(dx,dy)" into a shared list.
class PointerRecorder : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IDragHandler {
public:
    PointerRecorder(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnPointerDown(const PointerEventData& e) override {
        m_log.push_back(m_name + ":down");
        last = e;
    }
    void OnPointerUp(const PointerEventData& e) override {
        m_log.push_back(m_name + ":up");
        last = e;
    }
    void OnPointerClick(const PointerEventData& e) override {
        m_log.push_back(m_name + ":click");
        last = e;
    }
    void OnDrag(const PointerEventData& e) override {
        m_log.push_back(m_name + ":drag(" + std::to_string(int(e.delta.x)) + "," +
                        std::to_string(int(e.delta.y)) + ")");
        last = e;
    }
    PointerEventData last;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

/// Only drags (a draggable panel, a joystick area).
class DragOnly : public Component, public IDragHandler {
public:
    explicit DragOnly(std::vector<std::string>& log) : m_log(log) {}
    void OnDrag(const PointerEventData& e) override {
        m_log.push_back("panel:drag(" + std::to_string(int(e.delta.x)) + "," +
                        std::to_string(int(e.delta.y)) + ")");
    }

private:
    std::vector<std::string>& m_log;
};

}  // namespace engine::uitest
