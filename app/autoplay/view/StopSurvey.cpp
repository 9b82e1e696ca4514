/*
 * Gathers what is needed to plan a shot at the runner's current stop: the living enemies with
 * their hit volumes and motion, the explosive props still unused, and the bullet's size.
 * MotionTracker has to be fed through Observe or ObserveStop over time beforehand, since
 * velocities come from its stored samples and an unobserved enemy counts as standing still.
 * StopSurvey::Take then combines those velocities with the scene as it is now, and
 * EnemyView::Offset predicts positions from the result alone. StopEnemies is the shared filter for
 * which enemies count.
 */
#include "app/autoplay/view/StopSurvey.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Levels/LevelConst.h"
#include "game/Levels/LevelGenerator.h"
#include "game/Levels/LevelManager.h"
#include "game/Levels/Way.h"
#include "game/Levels/WayPoint.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/Target.h"
#include "game/TargetExplode.h"

namespace app::autoplay {

namespace {

Levels::WayPoint* CurrentStop(int* index) {
    Players::Player* player = Players::Player::Instance.Get();
    Levels::WayPoint* stop = player ? player->CurrentStop() : nullptr;
    // Without a stop the index is left untouched, so the caller has to set its own value for that
    // case.
    if (stop && index) *index = player->_pointId;
    return stop;
}

float Radius(const engine::Collider::BoundingBox& box) {
    // The smallest extent keeps the radius within the box on every axis: extents 0.3, 0.9 and 0.2
    // give 0.2.
    return std::min({box.extents.x, box.extents.y, box.extents.z});
}

float Volume(const engine::Collider::BoundingBox& box) {
    // Made from extents, so it serves only to compare boxes. It is never below 0 for a real box,
    // which is why -1 can stand for "none found yet".
    return box.extents.x * box.extents.y * box.extents.z;
}

/// How `v` (its enemy and position filled in) moves: its velocity from the tracker and, when it
/// walks, its patrol ahead.
void FollowMotion(EnemyView& v, const MotionTracker& motion) {
    const Players::Enemy* enemy = v.enemy.Get();
    v.velocity = motion.Velocity(*enemy);
    v.speed = v.velocity.Magnitude();
    if (v.Moving() && enemy->_walkPoints.size() >= 2) {
        // The walk point it heads for is the one its movement points at; then the rest in
        // patrol order, round and round (enough for any flight).
        const std::size_t n = enemy->_walkPoints.size();
        std::size_t next = 0;
        // Below any cosine, so the first existing point is accepted even if it lies straight
        // behind (-1).
        float best = -2.0f;
        for (std::size_t i = 0; i < n; ++i) {
            engine::Transform* p = enemy->_walkPoints[i].Get();
            if (!p) continue;
            engine::Vector3 to = p->Position() - v.position;
            // The tracked velocity is flat, so the direction to the point has to be flat too for
            // the angles to compare.
            to.y = 0.0f;
            const float c = engine::Vector3::Dot(to.Normalized(), v.velocity.Normalized());
            if (c > best) {
                best = c;
                next = i;
            }
        }
        // Three rounds starting at the chosen point: with n = 4 and next = 2 the order is 2, 3, 0,
        // 1, 2 and so on for 12 steps. Points that no longer exist are skipped.
        for (std::size_t k = 0; k < 3 * n; ++k) {
            engine::Transform* p = enemy->_walkPoints[(next + k) % n].Get();
            if (!p) continue;
            engine::Vector3 q = p->Position();
            q.y = v.position.y;  // walks at its own height
            v.route.push_back(q);
        }
    }
}

}  // namespace

void MotionTracker::Observe(const std::vector<Players::Enemy*>& enemies, double now) {
    for (Players::Enemy* enemy : enemies) {
        Track& t = m_tracks[enemy];
        // A second call for the same moment adds nothing, so calling more than once per frame does
        // no harm to the time span.
        if (!t.samples.empty() && now - t.samples.back().time <= 1e-9) continue;
        t.samples.push_back({enemy->transform().Position(), now});
        // Keep one sample older than the window, so the window is always spanned.
        while (t.samples.size() > 2 && now - t.samples[1].time >= kWindow) t.samples.pop_front();
        const Sample& first = t.samples.front();
        const double span = now - first.time;
        // The velocity is the straight displacement over the kept span: 1 unit in 0.5 seconds
        // gives 2 per second. Until half a window is covered the previous value stays, because a
        // very short span would magnify jitter.
        if (span >= 0.5 * kWindow) t.velocity = (t.samples.back().position - first.position) / float(span);
    }
}

void MotionTracker::ObserveStop(double now) {
    Observe(StopEnemies(), now);
}

engine::Vector3 MotionTracker::Velocity(const Players::Enemy& enemy) const {
    auto it = m_tracks.find(&enemy);
    // An enemy never observed gets zero velocity.
    if (it == m_tracks.end()) return {};
    engine::Vector3 v = it->second.velocity;
    v.y = 0.0f;  // they walk on the level; a ragdoll's fall is not a walk
    return v;
}

// The displacement from `position` after `seconds`, found by spending the distance walked leg by
// leg along the route. At speed 2 for 3 seconds there are 6 units: a first leg of 4 leaves 2,
// which end 2 units into the second leg.
engine::Vector3 EnemyView::Offset(float seconds) const {
    if (!Moving() || seconds <= 0.0f) return {};
    float left = speed * seconds;
    engine::Vector3 at = position;
    for (const engine::Vector3& next : route) {
        const engine::Vector3 leg = next - at;
        const float length = leg.Magnitude();
        // The floor on the length keeps the division defined for a leg of almost no length.
        if (length >= left) return at + leg * (left / std::max(length, 1e-6f)) - position;
        left -= length;
        at = next;
    }
    // The route is used up or was empty: the rest is walked straight on in the tracked direction.
    return at + velocity.Normalized() * left - position;
}

// Keeps the order of the stop's own list, so Walkers and Take give matching indices when called at
// the same moment. An enemy's death shifts those behind it, so identify enemies across calls by
// reference, not by index.
std::vector<Players::Enemy*> StopEnemies() {
    std::vector<Players::Enemy*> out;
    Levels::WayPoint* stop = CurrentStop(nullptr);
    if (!stop) return out;
    for (const auto& ref : stop->Enemies()) {
        if (Players::Enemy* e = ref.Get(); e && e->Alive() && e->gameObject().ActiveInHierarchy())
            out.push_back(e);
    }
    return out;
}

std::vector<engine::Vector3> StopEnemyPositions() {
    std::vector<engine::Vector3> out;
    for (Players::Enemy* e : StopEnemies()) out.push_back(e->transform().Position());
    return out;
}

bool IsDown(const engine::Ref<Players::Enemy>& enemy) {
    // An enemy whose object is gone counts as down, just like a dead one.
    return !enemy || !enemy->Alive();
}

bool IsSetOff(const engine::Ref<Levels::Interaction::ExplodingObject>& ref) {
    const auto* prop = ref.Get();
    // The blast trigger is off until the prop goes off, so an enabled trigger means it is spent.
    // Take uses the same sign to leave props out; a missing prop or trigger also counts as set
    // off.
    return !prop || !prop->gameObject().ActiveInHierarchy() || !prop->_trigger || prop->_trigger->Enabled();
}

// Position and distance come from separate sources, and each keeps its default if its own source
// is missing.
NearTarget NearTarget::Take() {
    NearTarget near;
    Players::Player* player = Players::Player::Instance.Get();
    if (engine::Transform* t = player ? player->NearTarget() : nullptr) near.position = t->Position();
    if (Levels::LevelConst* constants = Levels::LevelConst::Instance.Get())
        near.distance = constants->DistToTarget();
    return near;
}

// A lighter reading than Take, filling only the reference, position and motion; head, body and
// radius keep their defaults.
std::vector<EnemyView> StopSurvey::Walkers(const MotionTracker& motion) {
    std::vector<EnemyView> out;
    for (Players::Enemy* enemy : StopEnemies()) {
        EnemyView v;
        v.enemy = enemy;
        v.position = enemy->transform().Position();
        FollowMotion(v, motion);
        out.push_back(std::move(v));
    }
    return out;
}

StopSurvey StopSurvey::Take(const MotionTracker& motion) {
    StopSurvey s;
    Levels::WayPoint* stop = CurrentStop(&s.stop);
    if (!stop) {
        s.stop = -1;
        return s;
    }
    // Not null at this point, since the stop was obtained through this same player.
    Players::Player* player = Players::Player::Instance.Get();
    s.playerPosition = player->transform().Position();
    if (Levels::LevelManager* manager = Levels::LevelManager::Instance.Get())
        s.slowScale = manager->_slowlyTime;
    s.near = NearTarget::Take();
    if (Players::Bullet* bullet = player->Bullet()) {
        s.bullet = bullet;
        float radius = 0.0f;
        for (engine::Collider* c : bullet->gameObject().GetComponentsInChildren<engine::Collider>(true)) {
            const auto box = c->Bounds();
            radius = std::max(radius, std::max({box.extents.x, box.extents.y, box.extents.z}));
        }
        // A bullet without colliders, or with empty bounds, leaves the default radius in place.
        if (radius > 0.0f) s.bulletRadius = radius;
    }

    for (Players::Enemy* enemy : StopEnemies()) {
        EnemyView v;
        v.enemy = enemy;
        v.position = enemy->transform().Position();
        float bestBody = -1.0f;
        for (Target* target : enemy->gameObject().GetComponentsInChildren<Target>()) {
            // An explosive volume carried by an enemy sets off a prop, so it must not be aimed at
            // as head or body.
            if (dynamic_cast<TargetExplode*>(target)) continue;
            for (engine::Collider* c : target->gameObject().GetComponents<engine::Collider>()) {
                if (!c->Enabled()) continue;
                const auto box = c->Bounds();
                if (target->CompareTag(Constants::HumanBody::HEAD)) {
                    v.head = box.center;
                    v.hasHead = true;
                } else if (Volume(box) > bestBody) {
                    bestBody = Volume(box);
                    v.body = box.center;
                    v.bodyRadius = Radius(box);
                }
            }
        }
        if (bestBody < 0.0f) {
            // No body volume: the enemy's own colliders take the bullet.
            for (engine::Collider* c : enemy->gameObject().GetComponents<engine::Collider>()) {
                if (!c->Enabled()) continue;
                const auto box = c->Bounds();
                if (Volume(box) > bestBody) {
                    bestBody = Volume(box);
                    v.body = box.center;
                    v.bodyRadius = Radius(box);
                }
            }
        }
        // With no enabled collider at all, aim one unit above the enemy's position; bodyRadius
        // keeps its default.
        if (bestBody < 0.0f) v.body = v.position + engine::Vector3{0.0f, 1.0f, 0.0f};
        // The head point is then usable without a check, while hasHead stays false to show there
        // is no separate head to hit.
        if (!v.hasHead) v.head = v.body;

        FollowMotion(v, motion);
        s.enemies.push_back(v);
    }

    // Fetched once, ahead of the loop, so the scene is not searched again for each prop.
    const std::vector<TargetExplode*> volumes = engine::Engine::Current().FindObjectsOfType<TargetExplode>();
    for (auto* prop : engine::Engine::Current().FindObjectsOfType<Levels::Interaction::ExplodingObject>()) {
        engine::Collider* trigger = prop->_trigger.Get();
        if (!trigger || trigger->Enabled()) continue;  // no blast, or already set off
        PropView p;
        p.prop = prop;
        const auto blast = trigger->Bounds();
        p.blastCenter = blast.center;
        p.blastRadius = std::max({blast.extents.x, blast.extents.y, blast.extents.z});
        bool found = false;
        for (TargetExplode* volume : volumes) {
            // Volumes point at their prop and not the other way round, so the match has to search
            // them all. The first enabled collider found is the one to aim at.
            if (volume->_explodingObject.Get() != prop) continue;
            for (engine::Collider* c : volume->gameObject().GetComponents<engine::Collider>()) {
                if (!c->Enabled()) continue;
                const auto box = c->Bounds();
                p.volume = box.center;
                p.volumeRadius = Radius(box);
                found = true;
                break;
            }
            if (found) break;
        }
        if (!found) continue;  // nothing a bullet can set it off through
        s.props.push_back(p);
    }

    // Counts the living enemies on the whole route, not just at this stop. Unlike StopEnemies it
    // also counts those whose objects are inactive.
    if (Levels::LevelGenerator* generator = Levels::LevelGenerator::Instance.Get()) {
        if (Levels::Way* way = generator->WayNow()) {
            for (const auto& point : *way) {
                if (!point) continue;
                for (const auto& e : point->Enemies()) {
                    if (e && e->Alive()) ++s.levelEnemiesAlive;
                }
            }
        }
    }
    return s;
}

// Compares by identity. The index holds only for this survey, and -1 means the enemy was not among
// those taken.
int StopSurvey::IndexOf(const Players::Enemy* enemy) const {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        if (enemies[i].enemy.Get() == enemy) return int(i);
    }
    return -1;
}

int StopSurvey::PropIndexOf(const Levels::Interaction::ExplodingObject* prop) const {
    for (std::size_t i = 0; i < props.size(); ++i) {
        if (props[i].prop.Get() == prop) return int(i);
    }
    return -1;
}

}  // namespace app::autoplay
