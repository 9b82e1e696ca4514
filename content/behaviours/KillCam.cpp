#include "content/behaviours/KillCam.h"

#include <algorithm>
#include <cmath>

#include "content/behaviours/KillCamPath.h"
#include "content/behaviours/KillFeedback.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Levels/GameStatusType.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"

namespace content {

namespace {

using engine::Vector3;

// Real seconds: the letterbox slides in and out.
constexpr float kBarsIn = 0.25f;
constexpr float kBarsOut = 0.2f;
// The camera turns toward what it watches at this rate per real second.
constexpr float kTurnRate = 9.0f;
// The kill point the game reports is at the enemy's feet: the replay orbits its middle.
constexpr float kBodyHeight = 1.0f;
// Game seconds of flight the heading at the kill is read over.
constexpr double kHeadingSpan = 0.06;

void FollowRenderers(engine::DrawnPoseRing& ring, const engine::GameObject& root) {
    for (engine::MeshRenderer* r : root.GetComponentsInChildren<engine::MeshRenderer>(true)) ring.Follow(*r);
}

bool Blocked(Vector3 from, Vector3 to) {
    const Vector3 d = to - from;
    return engine::Physics::Raycast(from, d, d.Magnitude(), engine::QueryTriggers::Ignore);
}

}  // namespace

std::size_t KillCam::RingFrames(const KillCamValues& v) {
    // One sample a step of game time at most: the replayed stretch, and a few for the frames
    // whose steps straddle its ends.
    return std::size_t(std::ceil((v.before + v.after) / kSampleStep)) + 8;
}

void KillCam::Start() {
    m_ring = engine::DrawnPoseRing(RingFrames(values));
    if (overlay) overlay->gameObject().SetActive(false);
    if (!values.enabled) {
        m_state = State::Done;
        return;
    }
    if (Players::Player* player = Players::Player::Instance.Get()) {
        player->Shoot.Add(this, &KillCam::OnShoot);
        m_subscribed = true;
    }
    if (Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get()) {
        if (Levels::Way* way = generator->WayNow()) {
            for (int i = 0; i < way->Count(); ++i) {
                const Levels::WayPoint* stop = (*way)[i];
                if (!stop) continue;
                for (const auto& enemy : stop->Enemies()) {
                    if (!enemy) continue;
                    enemy->Killed.Add(this, &KillCam::OnKilled);
                    m_enemies.push_back({enemy, enemy->Alive()});
                }
            }
        }
    }
}

void KillCam::OnDestroy() {
    if (m_state == State::Playing) End("scene left");
    if (m_subscribed && Players::Player::Instance)
        Players::Player::Instance->Shoot.Remove(this, &KillCam::OnShoot);
    for (const Watched& w : m_enemies)
        if (w.enemy) w.enemy->Killed.Remove(this, &KillCam::OnKilled);
}

// ---------------------------------------------------------------- recording

void KillCam::OnShoot() {
    if (m_state == State::Done || m_state == State::Playing) return;
    m_state = State::Recording;
    m_ring.Clear();
    m_callouts.clear();
    m_chain = 0;
    m_lastSample = -1.0;
    FollowShot();
}

void KillCam::FollowShot() {
    Players::Player* player = Players::Player::Instance.Get();
    if (!player) return;
    FollowRenderers(m_ring, player->gameObject());
    m_bulletTrack = -1;
    if (Players::Bullet* bullet = player->Bullet()) {
        FollowRenderers(m_ring, bullet->gameObject());
        // Its parts ride the bullet's object: the first stands for where the bullet is.
        const auto parts = bullet->gameObject().GetComponentsInChildren<engine::MeshRenderer>(true);
        if (!parts.empty()) m_bulletTrack = m_ring.TrackOf(*parts.front());
    }
    const Levels::WayPoint* stop = player->CurrentStop();
    m_stop = stop && stop->Point() ? stop->Point()->Position() : player->transform().Position();
    if (stop) {
        for (const auto& enemy : stop->Enemies())
            if (enemy) FollowRenderers(m_ring, enemy->gameObject());
    }
    for (Levels::Interaction::ExplodingObject* prop :
         engine::Engine::Current().FindObjectsOfType<Levels::Interaction::ExplodingObject>(true)) {
        if (Vector3::Distance(prop->transform().Position(), m_stop) <= kRecordRadius)
            FollowRenderers(m_ring, prop->gameObject());
    }
}

void KillCam::FollowEffects() {
    // Effects come and go (a hit's burst is made where the bullet leaves a body): any drawn near
    // the stop joins, except the ones riding the live camera (speed lines, confetti).
    const engine::Transform* camera = liveCamera ? &liveCamera->transform() : nullptr;
    for (engine::ParticleRenderer* r : engine::RenderWorld::Get().ParticleRenderers()) {
        if (m_ring.Follows(*r)) continue;
        if (camera && r->transform().IsChildOf(*camera)) continue;
        if (Vector3::Distance(r->transform().Position(), m_stop) > kRecordRadius) continue;
        m_ring.Follow(*r);
    }
}

void KillCam::Record() {
    const double now = engine::Time::Now();
    if (m_lastSample >= 0.0 && now - m_lastSample < kSampleStep - 1e-9) return;
    FollowEffects();
    m_ring.Sample(now);
    m_lastSample = now;
}

void KillCam::OnKilled(const Players::Enemy::Kill& kill) {
    // Kills arrive from the physics step; the ones told before a recorded frame read as one, as
    // the live call-out reads them.
    for (std::size_t i = 0; i < m_enemies.size(); ++i) {
        Watched& w = m_enemies[i];
        if (!w.alive || w.enemy.Get() != kill.enemy) continue;
        w.alive = false;
        m_told.push_back({i, kill.Head()});
        return;
    }
}

void KillCam::WatchKills() {
    if (m_told.empty()) return;
    const int kills = static_cast<int>(m_told.size());
    const int heads =
        static_cast<int>(std::count_if(m_told.begin(), m_told.end(), [](const Told& t) { return t.head; }));
    // The replay orbits the last of them in the route's order, where it lies now.
    std::size_t last = 0;
    for (const Told& t : m_told) last = std::max(last, t.watched);
    m_told.clear();
    Vector3 at;
    if (const Players::Enemy* enemy = m_enemies[last].enemy.Get()) at = enemy->transform().Position();
    // An enemy destroyed without a death told is no longer waited for.
    const auto alive = std::count_if(m_enemies.begin(), m_enemies.end(),
                                     [](const Watched& w) { return w.alive && w.enemy; });
    m_chain += kills;
    const KillFeedback::Call call = KillFeedback::CallFor(kills, heads, m_chain);
    if (!call.text.empty()) m_callouts.push_back({engine::Time::Now(), call.text, call.size, false});
    if (alive == 0 && m_state == State::Recording) {
        // The level's last enemy is down: this shot decided it.
        m_state = State::Beat;
        m_killTime = engine::Time::Now();
        m_focus = at + Vector3::Up() * kBodyHeight;
        m_beatLeft = values.beat;
    }
}

// ---------------------------------------------------------------- the replay

void KillCam::LateUpdate() {
    switch (m_state) {
        case State::Idle:
        case State::Done:
            return;
        case State::Recording:
            Record();
            WatchKills();
            return;
        case State::Beat: {
            Record();
            Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
            if (manager && manager->GameStatus() == Levels::GameStatusType::Win) {
                m_state = State::Done;
                engine::Trace::Emit("killcam", {{"event", "skipped"}, {"why", "the win came first"}});
                return;
            }
            // Stopped time (the settings panel open) holds the replay back until play goes on:
            // there would be nothing more to record for it.
            if (engine::Time::TimeScale() > 0.0f) m_beatLeft -= engine::Time::UnscaledDeltaTime();
            if (m_beatLeft <= 0.0f) Begin();
            return;
        }
        case State::Playing:
            Play();
            return;
    }
}

void KillCam::Begin() {
    m_state = State::Playing;
    m_clipStart = std::max(m_ring.OldestTime(), m_killTime - values.before);
    m_clipEnd = m_killTime + values.after;
    m_elapsed = 0.0f;
    m_frames = 0;

    // The side of the path with the clearer view of the kill.
    // The bullet's flight just before the kill, from where it was (its parts spin, so their
    // turn says nothing of its heading).
    m_heading = Vector3::Forward();
    if (Players::Player* player = Players::Player::Instance.Get())
        m_heading = m_focus - player->transform().Position();
    if (m_bulletTrack >= 0) {
        std::vector<engine::DrawnPoseRing::Pose> then, now;
        m_ring.PosesAt(m_killTime - kHeadingSpan, then);
        m_ring.PosesAt(m_killTime, now);
        const auto i = std::size_t(m_bulletTrack);
        if (i < now.size() && i < then.size() && Vector3::Distance(now[i].position, then[i].position) > 0.05f)
            m_heading = now[i].position - then[i].position;
    }
    auto blocked = [&](float side) {
        const KillCamPath path(m_focus, m_heading, side);
        int n = 0;
        for (float p : {0.0f, 0.5f, 1.0f}) n += Blocked(m_focus, path.PositionAt(p)) ? 1 : 0;
        return n;
    };
    m_side = blocked(1.0f) <= blocked(-1.0f) ? 1.0f : -1.0f;

    m_stage.Open(m_ring, m_focus, kSceneryRadius, kStageOffset);
    engine::GameObject& cameraObject = engine::GameObject::Create("Kill-cam camera");
    cameraObject.SetTag("MainCamera");
    auto& camera = cameraObject.AddComponent<engine::Camera>();
    camera.SetClipPlanes(0.1f, 400.0f);
    if (engine::Camera* live = liveCamera.Get()) {
        camera.SetFieldOfView(live->FieldOfView());
        m_liveCameraWasOn = live->Enabled();
        live->SetEnabled(false);
    }
    m_camera = &cameraObject;
    m_hidden.clear();
    for (const auto& ref : canvases) {
        engine::Canvas* canvas = ref.Get();
        if (!canvas || !canvas->Enabled()) continue;
        canvas->SetEnabled(false);
        m_hidden.push_back(ref);
    }
    if (overlay) overlay->gameObject().SetActive(true);
    Letterbox(0.0f);
    m_punch.Hide(callout.Get(), shadow.Get());
    m_stage.Show(m_clipStart);
    PlaceCamera(0.0f, true);
    engine::Trace::Emit("killcam", {{"event", "start"},
                                    {"clip", {m_clipStart, m_clipEnd}},
                                    {"kill", m_killTime},
                                    {"samples", m_ring.Size()},
                                    {"followed", m_ring.MeshLooks().size()},
                                    {"effects", m_ring.DotLooks().size()},
                                    {"stills", m_stage.StillCount()}});
}

void KillCam::Play() {
    if (engine::Input::GetMouseButtonDown(engine::Input::kPrimaryButton)) {
        End("tap");
        return;
    }
    Levels::LevelManager* manager = Levels::LevelManager::Instance.Get();
    if (manager && manager->GameStatus() == Levels::GameStatusType::Win) {
        End("win");
        return;
    }
    // The rest of the replayed stretch is still being lived: keep recording up to its end.
    if (m_ring.NewestTime() < m_clipEnd) Record();
    const float dt = engine::Time::UnscaledDeltaTime();
    m_elapsed += dt;
    ++m_frames;
    const float progress = std::min(m_elapsed / values.seconds, 1.0f);
    const double cursor =
        std::min(m_clipStart + double(progress) * (m_clipEnd - m_clipStart), m_ring.NewestTime());
    m_stage.Show(cursor);
    PlaceCamera(progress, false);
    for (Callout& c : m_callouts) {
        if (c.shown || c.time > cursor) continue;
        c.shown = true;
        m_punch.Show(callout.Get(), shadow.Get(), c.text, c.size);
    }
    m_punch.Animate(callout.Get(), shadow.Get(), dt);
    const float left = values.seconds - m_elapsed;
    Letterbox(std::min({m_elapsed / kBarsIn, left / kBarsOut, 1.0f}));
    if (progress >= 1.0f) End("played");
}

void KillCam::End(const char* why) {
    m_state = State::Done;
    m_stage.Close();
    if (engine::GameObject* camera = m_camera.Get()) Destroy(camera);
    m_camera.Reset();
    if (engine::Camera* live = liveCamera.Get(); live && m_liveCameraWasOn) live->SetEnabled(true);
    for (const auto& ref : m_hidden)
        if (engine::Canvas* canvas = ref.Get()) canvas->SetEnabled(true);
    m_hidden.clear();
    if (overlay) overlay->gameObject().SetActive(false);
    // Only what the run itself decides: the trace of a replay must match its recording line for
    // line, so the real clock's frame costs stay out of it (bench/run's frame figure times them).
    engine::Trace::Emit("killcam", {{"event", "end"},
                                    {"why", why},
                                    {"seconds", m_elapsed},
                                    {"frames", m_frames},
                                    {"ring_bytes", m_ring.Bytes()}});
}

void KillCam::PlaceCamera(float progress, bool snap) {
    engine::GameObject* cameraObject = m_camera.Get();
    if (!cameraObject) return;
    Vector3 bullet = m_focus;
    const auto& poses = m_stage.ShownPoses();
    if (m_bulletTrack >= 0 && std::size_t(m_bulletTrack) < poses.size())
        bullet = poses[std::size_t(m_bulletTrack)].position;
    // The orbit is laid once, along the flight at the kill.
    const KillCamPath path(m_focus, m_heading, m_side);
    const double span = m_clipEnd - m_clipStart;
    const float killProgress = span > 0.0 ? float((m_killTime - m_clipStart) / span) : 0.0f;
    engine::Transform& t = cameraObject->transform();
    const Vector3 at = path.PositionAt(progress) + kStageOffset;
    const Vector3 target = path.TargetAt(progress, killProgress, bullet) + kStageOffset;
    t.SetPosition(at);
    const Vector3 look = target - at;
    if (look.Magnitude() < 1e-4f) return;
    const engine::Quaternion wanted = engine::Quaternion::LookRotation(look);
    const float k = snap ? 1.0f : 1.0f - std::exp(-kTurnRate * engine::Time::UnscaledDeltaTime());
    t.SetRotation(engine::Quaternion::Slerp(t.Rotation(), wanted, k));
}

void KillCam::Letterbox(float shown) {
    const float h = barHeight * std::clamp(shown, 0.0f, 1.0f);
    for (engine::RectTransform* bar : {topBar.Get(), bottomBar.Get()})
        if (bar) bar->SetSizeDelta({bar->SizeDelta().x, h});
}

}  // namespace content
