#pragma once
// Plays the shipped levels through the input layer as a person would: taps PLAY, waits at each
// stop for the tap hint, and fires. A stop the content file clears with a straight line or a prop
// gets a plain tap; one that needs steering gets a press held through the flight and a drag, at
// most kMaxDragPerFrame pixels a frame, that bends the bullet through the file's path points in
// turn. The drag must stay on the screen, since lifting the finger ends the slow motion.

#include <functional>
#include <string>
#include <vector>

#include "content/data/ContentData.h"
#include "tests/content/ContentWorld.h"

namespace Levels {
class Obstacle;
}

namespace ContentTest {

class ShotBot {
public:
    /// A brisk but human swipe: 14 pixels a frame is 840 pixels a second.
    static constexpr float kMaxDragPerFrame = 14.0f;

    struct StopReport {
        int stop = -1;
        std::string obstacle;
        bool cleared = false;
        int enemies = 0;
        int killed = 0;
        /// Pixels dragged during the flight (0 for a tap).
        float dragged = 0.0f;
        std::string problem;
    };

    explicit ShotBot(ContentWorld& world) : m_world(world) {}

    /// Called after every frame the bot steps (screenshots, probes).
    std::function<void()> onFrame;
    /// Seconds between the tap hint showing and the tap (a person's reaction; a replayed script
    /// needs the slack, as its frames never land exactly where they were recorded).
    double reactionSeconds = 0.0;
    /// Swipes the bullet off to the side instead of following the path (a lost stop on purpose).
    bool missOnPurpose = false;
    /// When set, every finger event is written here as a line of the input-script format, so the
    /// same play can be replayed by the game itself (--script); milestones go in as comments.
    std::vector<std::string>* script = nullptr;

    /// Taps NEXT on the win screen; false when it is not showing.
    bool Next();

    /// Taps PLAY; false when the start button is missing.
    bool Start();
    /// Waits for the tap hint at the current stop and shoots it; the report says what happened.
    StopReport ShootStop(double maxSeconds = 60.0);
    /// Start, then every stop until the level is won or lost; true on a win.
    bool PlayLevel(std::vector<StopReport>& reports);

    /// The file's obstacle a scene obstacle was built from (by its object's name), or nullptr.
    const content::ObstacleDef* DefOf(const Levels::Obstacle& obstacle) const;

private:
    void Frame();
    void Press(engine::Vector2 screen);
    void Move(engine::Vector2 screen);
    void Release(engine::Vector2 screen);
    void Note(const std::string& what);
    bool WaitFor(const std::function<bool()>& condition, double seconds);
    ContentWorld& m_world;
};

}  // namespace ContentTest
