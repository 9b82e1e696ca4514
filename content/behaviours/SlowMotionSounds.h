#pragma once
// The whoosh into the slow motion of a shot and the one out of it, played when the time scale
// crosses the steering threshold (the shot, and the short slow-downs of kills and blasts). A
// pause (time scale 0) is neither.

#include "engine/core/Component.h"

namespace content {

class SlowMotionSounds : public engine::Component {
public:
    void LateUpdate() override;

private:
    bool m_slow = false;
};

}  // namespace content
