#pragma once
// A call-out that slams in from large, settles, holds and fades, with its drop shadow: the live
// kill feedback's and the kill-cam's, each with its own timing.

#include <string>

namespace engine {
class Text;
}

namespace content {

class CalloutPunch {
public:
    /// Real seconds: the punch in, the hold, the fade.
    struct Timing {
        float punch;
        float hold;
        float fade;
    };

    explicit CalloutPunch(Timing timing) : m_timing(timing) {}

    /// Shows `text` at `size` times its scale on both texts (either may be missing).
    void Show(engine::Text* callout, engine::Text* shadow, const std::string& text, float size);
    /// Moves the animation on by `dt` and hides both once it is over.
    void Animate(engine::Text* callout, engine::Text* shadow, float dt);
    /// Hides both at once.
    void Hide(engine::Text* callout, engine::Text* shadow);

private:
    Timing m_timing;
    float m_shownFor = -1.0f;  ///< seconds the call-out has been up; below 0: hidden
    float m_size = 1.0f;
};

}  // namespace content
