#pragma once
// No window, no audio device: a virtual clock that advances a fixed unscaled step per frame, so
// frames run as fast as the CPU allows and every run with the same input is the same run.

#include "engine/platform/PlatformBackend.h"

namespace engine {

class HeadlessBackend final : public PlatformBackend {
public:
    static constexpr double kDefaultStep = 1.0 / 60.0;

    /// `step` unscaled seconds per frame (non-positive falls back to 1/60 with a log line);
    /// the virtual screen is `width` x `height` pixels.
    explicit HeadlessBackend(double step = kDefaultStep, int width = 720, int height = 1280);

    bool Init() override;
    double BeginFrame() override { return m_step; }
    bool QuitRequested() const override;
    double Step() const { return m_step; }

private:
    double m_step;
    int m_width;
    int m_height;
};

}  // namespace engine
