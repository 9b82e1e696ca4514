#include "app/autoplay/FlightProbe.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/Target.h"
#include "game/TargetExplode.h"

namespace app::autoplay {

namespace {

bool PassesThrough(const engine::GameObject& o) {
    return o.CompareTag(Constants::Tags::ENEMY) || o.CompareTag(Constants::HumanBody::BODY) ||
           o.CompareTag(Constants::HumanBody::HEAD) || o.CompareTag(Constants::Tags::EXPLODE);
}

// The objects whose components hear a contact on `c`: its own and its rigid body's.
std::vector<const engine::GameObject*> Listeners(const engine::Collider& c) {
    std::vector<const engine::GameObject*> out{&c.gameObject()};
    if (engine::Rigidbody* rb = c.AttachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
        out.push_back(&rb->gameObject());
    return out;
}

}  // namespace

FlightProbe::FlightProbe(const StopSurvey& survey) : m_survey(survey) {
    for (std::size_t i = 0; i < survey.enemies.size(); ++i) {
        if (survey.enemies[i].Moving()) m_moving.push_back(int(i));
    }
}

Contact FlightProbe::Classify(const engine::Collider& collider) const {
    Contact c;
    const engine::GameObject& o = collider.gameObject();
    if (Players::Bullet* bullet = m_survey.bullet.Get()) {
        if (o.GetComponentInParent<Players::Bullet>() == bullet) return c;
    }
    c.passes = PassesThrough(o);
    for (const engine::GameObject* l : Listeners(collider)) {
        if (auto* explode = l->GetComponent<TargetExplode>()) {
            const int index = m_survey.PropIndexOf(explode->_explodingObject.Get());
            if (index >= 0) {
                c.kind = ContactKind::Prop;
                c.prop = index;
            }
        } else if (auto* target = l->GetComponent<Target>()) {
            const int index = m_survey.IndexOf(target->_Enemy.Get());
            if (index >= 0) {
                c.kind = ContactKind::Enemy;
                c.enemy = index;
                c.head = o.CompareTag(Constants::HumanBody::HEAD);
            }
        } else if (auto* enemy = l->GetComponent<Players::Enemy>()) {
            const int index = m_survey.IndexOf(enemy);
            if (index >= 0) {
                c.kind = ContactKind::Enemy;
                c.enemy = index;
            }
        }
        if (l->GetComponent<Players::Player>() || l->CompareTag(Constants::Tags::PLAYER)) {
            c.kind = ContactKind::Player;
            c.passes = false;
        }
    }
    if (c.kind == ContactKind::Ignore) c.kind = c.passes ? ContactKind::Pass : ContactKind::Stop;
    return c;
}

std::vector<Contact> FlightProbe::Sweep(engine::Vector3 from, engine::Vector3 to, float seconds) const {
    std::vector<Contact> out;
    const engine::Vector3 d = to - from;
    const float length = d.Magnitude();
    if (length <= 1e-6f) return out;
    const engine::Vector3 dir = d / length;

    auto movingOwner = [&](const Contact& c) {
        return c.kind == ContactKind::Enemy &&
               std::find(m_moving.begin(), m_moving.end(), c.enemy) != m_moving.end();
    };
    auto add = [&](const engine::RaycastHit& hit, bool edge, int onlyEnemy) {
        if (!hit.collider) return;
        Contact c = Classify(*hit.collider);
        if (c.kind == ContactKind::Ignore) return;
        if (onlyEnemy >= 0) {
            if (c.kind != ContactKind::Enemy || c.enemy != onlyEnemy) return;
        } else if (movingOwner(c)) {
            return;  // met where it will be, below
        }
        if (edge && c.passes) return;  // the middle ray decides what the bullet flies through
        c.distance = hit.distance;
        c.point = hit.point;
        const auto box = hit.collider->Bounds();
        c.boxCenter = box.center;
        c.boxExtents = box.extents;
        out.push_back(c);
    };

    for (const auto& hit : engine::Physics::RaycastAll(from, dir, length)) add(hit, false, -1);
    // Edge rays for what stops the bullet before its middle touches it.
    const float r = m_survey.bulletRadius * 0.9f;
    if (r > 0.0f) {
        engine::Vector3 side = engine::Vector3::Cross(dir, engine::Vector3::Up());
        if (side.SqrMagnitude() < 1e-6f) side = engine::Vector3::Cross(dir, engine::Vector3::Right());
        side = side.Normalized();
        const engine::Vector3 up = engine::Vector3::Cross(side, dir).Normalized();
        for (const engine::Vector3& offset : {side * r, side * -r, up * r, up * -r}) {
            for (const auto& hit : engine::Physics::RaycastAll(from + offset, dir, length)) add(hit, true, -1);
        }
    }
    // A moving enemy: the stretch as seen from the enemy, which has moved by then.
    for (int index : m_moving) {
        const engine::Vector3 shift = m_survey.enemies[std::size_t(index)].Offset(seconds);
        for (const auto& hit : engine::Physics::RaycastAll(from - shift, dir, length)) add(hit, false, index);
    }

    std::sort(out.begin(), out.end(), [](const Contact& a, const Contact& b) { return a.distance < b.distance; });
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!out[i].passes) {
            out.resize(i + 1);
            break;
        }
    }
    return out;
}

BlastReach FlightProbe::Blast(int index) const {
    BlastReach reach;
    std::vector<int> queue{index};
    std::vector<int> done;
    while (!queue.empty()) {
        const int p = queue.back();
        queue.pop_back();
        if (std::find(done.begin(), done.end(), p) != done.end()) continue;
        done.push_back(p);
        const PropView& prop = m_survey.props[std::size_t(p)];
        if (!(prop.blastRadius > 0.0f)) continue;
        for (engine::Collider* collider :
             engine::Physics::OverlapSphere(prop.blastCenter, prop.blastRadius * 0.95f)) {
            const Contact c = Classify(*collider);
            if (c.kind == ContactKind::Enemy) {
                if (std::find(reach.enemies.begin(), reach.enemies.end(), c.enemy) == reach.enemies.end())
                    reach.enemies.push_back(c.enemy);
            } else if (c.kind == ContactKind::Prop) {
                if (std::find(done.begin(), done.end(), c.prop) == done.end()) queue.push_back(c.prop);
            } else if (c.kind == ContactKind::Player) {
                reach.player = true;
            }
        }
    }
    for (int p : done) {
        if (p != index) reach.props.push_back(p);
    }
    return reach;
}

}  // namespace app::autoplay
