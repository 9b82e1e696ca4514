/*
 * Supplies a fixed frame step and a virtual screen size, which reaches Screen at Init and not at
 * construction; quitting is decided by Input alone.
 */
#include "engine/platform/HeadlessBackend.h"

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"

namespace engine {

HeadlessBackend::HeadlessBackend(double step, int width, int height)
    : m_step(step), m_width(width), m_height(height) {
    // Written as a negation so that NaN is caught too.
    if (!(m_step > 0.0)) {
        Log::Warning("headless: frame step {} is not positive; using 1/60 s", step);
        m_step = kDefaultStep;
    }
}

bool HeadlessBackend::Init() {
    Screen::SetSize(m_width, m_height);
    return true;
}

bool HeadlessBackend::QuitRequested() const {
    return Input::QuitRequested();
}

}  // namespace engine
