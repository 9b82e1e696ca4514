#pragma once
// The kill-cam: when the level's last enemy falls to the player's shot, the deciding moment is
// played again before the win screen, from beside the bullet's path, in slow motion, under a
// letterbox with the call-outs of that shot; a tap ends it. From each shot's release it records
// what is drawn (the bullet, the runner, the stop's enemies and their ragdoll parts, props and
// effects) in a DrawnPoseRing, and replays it on a PoseStage away from the live scene through a
// camera of its own. The level plays on underneath untouched: status, timings, stored keys and
// events are those of a run without it. The replay starts a beat after the last kill and ends
// before the win screen would come (2.1 to 2.5 s after the last kill in play), or at the win itself.

#include <string>
#include <vector>

#include "content/behaviours/CalloutPunch.h"
#include "content/data/ContentData.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/DrawnPoseRing.h"
#include "engine/render/PoseStage.h"
#include "game/Players/Enemy.h"

namespace engine {
class Camera;
class Canvas;
class GameObject;
class RectTransform;
class Text;
}  // namespace engine
namespace content {

class KillCam : public engine::Component {
public:
    /// Game seconds between two samples of the recording; a slowed shot samples less often than
    /// every frame, and the replay blends between them.
    static constexpr double kSampleStep = 1.0 / 120.0;
    /// How far from the stop a prop or an effect is recorded, and the still scenery copied.
    static constexpr float kRecordRadius = 40.0f;
    static constexpr float kSceneryRadius = 150.0f;
    /// Where the replay is staged: beyond the far plane and the fog of every live camera.
    static constexpr engine::Vector3 kStageOffset{8000.0f, 0.0f, 0.0f};

    // Scene values
    KillCamValues values;
    /// The level's camera, switched off while the replay's own camera draws.
    engine::Ref<engine::Camera> liveCamera;
    /// The interface's canvases, hidden during the replay (the ads' overlays stay).
    std::vector<engine::Ref<engine::Canvas>> canvases;
    /// The letterbox and call-out canvas, shown only during the replay.
    engine::Ref<engine::Canvas> overlay;
    engine::Ref<engine::RectTransform> topBar;
    engine::Ref<engine::RectTransform> bottomBar;
    engine::Ref<engine::Text> callout;
    engine::Ref<engine::Text> shadow;
    /// Letterbox bar height in the overlay's reference pixels.
    float barHeight = 140.0f;

    /// Samples the ring holds: the replayed stretch, the beat and the replay itself at the
    /// slowest live scale, with room to spare.
    static std::size_t RingFrames(const KillCamValues& values);

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    bool Playing() const { return m_state == State::Playing; }
    const engine::DrawnPoseRing& Ring() const { return m_ring; }

private:
    enum class State { Idle, Recording, Beat, Playing, Done };
    struct Callout {
        double time = 0;  // game time of the kills it names
        std::string text;
        float size = 1;
        bool shown = false;
    };
    /// An enemy of the route, in the route's order; `alive` until it tells its death.
    struct Watched {
        engine::Ref<Players::Enemy> enemy;
        bool alive = true;
    };
    /// A death told since the kills were last read: which watched enemy, and whether by the head.
    struct Told {
        std::size_t watched = 0;
        bool head = false;
    };

    void OnShoot();
    void OnKilled(const Players::Enemy::Kill& kill);
    void Record();
    void WatchKills();
    void Begin();
    void Play();
    void End(const char* why);
    void FollowShot();
    void FollowEffects();
    void PlaceCamera(float progress, bool snap);
    void Letterbox(float shown);

    engine::DrawnPoseRing m_ring;
    engine::PoseStage m_stage;
    State m_state = State::Idle;
    std::vector<Watched> m_enemies;
    std::vector<Told> m_told;
    std::vector<Callout> m_callouts;
    int m_chain = 0;
    bool m_subscribed = false;
    engine::Vector3 m_stop;  // where the shot's stop stands, for what to record
    engine::Vector3 m_focus;
    engine::Vector3 m_heading;
    double m_lastSample = -1.0;
    double m_killTime = 0;
    double m_clipStart = 0, m_clipEnd = 0;
    float m_beatLeft = 0;
    float m_elapsed = 0;
    int m_frames = 0;
    int m_bulletTrack = -1;
    float m_side = 1.0f;
    engine::Ref<engine::GameObject> m_camera;
    bool m_liveCameraWasOn = false;
    std::vector<engine::Ref<engine::Canvas>> m_hidden;
    CalloutPunch m_punch{
        {.punch = 0.12f, .hold = 0.6f, .fade = 0.25f}};  // real seconds, shorter than the live one
};

}  // namespace content
