/*
 * Predicts what a straight bullet flight would touch and what an exploding prop would reach,
 * without moving anything in the scene. The constructor classifies the scene's colliders once and
 * keeps their shapes; both queries then read that list, so colliders added later are not seen.
 * Sweep allows for enemies that move during the flight, while Blast measures from the shapes as
 * they were recorded. Indices in the results refer to the survey's enemies and props.
 */
#include "app/autoplay/FlightProbe.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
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

// Decides whether a sweep goes on beyond this object. Only the collider's own tag counts here, not
// that of its rigid body.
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
    for (engine::Collider* collider : engine::Engine::Current().FindObjectsOfType<engine::Collider>()) {
        const Contact contact = Classify(*collider);
        if (contact.kind == ContactKind::Ignore) continue;
        std::optional<Shape> shape = Shape::Of(*collider);
        if (!shape) continue;
        Entry e{*shape, contact, -1};
        if (contact.kind == ContactKind::Enemy && survey.enemies[std::size_t(contact.enemy)].Moving())
            e.mover = contact.enemy;
        m_entries.push_back(e);
    }
}

// Starts from the collider's tag, then lets its listeners name the enemy, prop or player behind
// it. A later listener can overwrite an earlier one, so the rigid body's object has the last word
// on the kind. A target whose enemy or prop is not in the survey sets no kind and falls through to
// Pass or Stop.
Contact FlightProbe::Classify(const engine::Collider& collider) const {
    Contact c;
    const engine::GameObject& o = collider.gameObject();
    if (Players::Bullet* bullet = m_survey.bullet.Get()) {
        // The bullet's own colliders leave with no kind set, and the constructor drops them;
        // otherwise each flight would start by touching itself.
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
            // The player ends the sweep even if the collider carries a pass-through tag.
            c.passes = false;
        }
    }
    // Ignore still means "nothing recognised" here: a plain wall becomes Stop, and an unsurveyed
    // body part becomes Pass.
    if (c.kind == ContactKind::Ignore) c.kind = c.passes ? ContactKind::Pass : ContactKind::Stop;
    return c;
}

// Returns the contacts in order of distance, up to and including the first that stops the bullet.
// `seconds` is the time at which moving enemies are placed, one offset for the whole segment. An
// enemy with several colliders can appear several times.
std::vector<Contact> FlightProbe::Sweep(engine::Vector3 from, engine::Vector3 to, float seconds,
                                        float margin) const {
    std::vector<Contact> out;
    const engine::Vector3 d = to - from;
    const float length = d.Magnitude();
    if (length <= 1e-6f) return out;
    const engine::Vector3 dir = d / length;
    const float r = m_survey.bulletRadius;
    // Each moving enemy's offset is worked out once per sweep, however many colliders it has.
    std::map<int, engine::Vector3> shifts;
    for (const Entry& e : m_entries) {
        engine::Vector3 a = from, b = to;
        if (e.mover >= 0) {
            // Seen from the enemy, which has moved on by then.
            auto it = shifts.find(e.mover);
            if (it == shifts.end())
                it = shifts.emplace(e.mover, m_survey.enemies[std::size_t(e.mover)].Offset(seconds)).first;
            // Shifting both ends back equals moving the shape forward, and keeps direction and
            // length. With an offset of 1 along x, a path from 5 to 9 is tested as 4 to 8.
            a = a - it->second;
            b = b - it->second;
        }
        // Errs on the careful side: solid shapes grow by the bullet's radius, while pass-through
        // ones shrink by the margin, twice that for movers. A margin of 0.05 gives -0.05 for a
        // standing enemy and -0.1 for a moving one.
        const float grow = e.contact.passes ? -margin * (e.mover >= 0 ? 2.0f : 1.0f) : r;
        // Never below zero, so this cheap box test rejects only what the exact test would miss as
        // well.
        const float reach = std::max(grow, 0.0f);
        if (std::max(a.x, b.x) + reach < e.shape.boundsMin.x ||
            std::min(a.x, b.x) - reach > e.shape.boundsMax.x ||
            std::max(a.y, b.y) + reach < e.shape.boundsMin.y ||
            std::min(a.y, b.y) - reach > e.shape.boundsMax.y ||
            std::max(a.z, b.z) + reach < e.shape.boundsMin.z ||
            std::min(a.z, b.z) - reach > e.shape.boundsMax.z)
            continue;
        const std::optional<float> t = e.shape.Enter(a, dir, length, grow);
        if (!t) continue;
        Contact c = e.contact;
        c.distance = *t;
        // Measured from the unshifted start, so the point lies on the real path even for a moving
        // enemy.
        c.point = from + dir * *t;
        c.boxCenter = (e.shape.boundsMin + e.shape.boundsMax) * 0.5f;
        c.boxExtents = (e.shape.boundsMax - e.shape.boundsMin) * 0.5f;
        out.push_back(c);
    }
    std::sort(out.begin(), out.end(),
              [](const Contact& x, const Contact& y) { return x.distance < y.distance; });
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (!out[i].passes) {
            // With passes at 2 and 5, a wall at 7 and an enemy at 9, the first three remain.
            out.resize(i + 1);
            break;
        }
    }
    return out;
}

// Follows the chain reaction from one prop through the props its blast reaches, and keeps the
// answer per index. Walls give no cover, since only distance is tested. `index` must be valid in
// the survey's props.
BlastReach FlightProbe::Blast(int index) const {
    if (auto it = m_blasts.find(index); it != m_blasts.end()) return it->second;
    BlastReach reach;
    std::vector<int> queue{index};
    std::vector<int> done;
    while (!queue.empty()) {
        const int p = queue.back();
        queue.pop_back();
        // A prop can be queued more than once before its turn; this check also ends loops of props
        // that reach each other.
        if (std::find(done.begin(), done.end(), p) != done.end()) continue;
        done.push_back(p);
        const PropView& prop = m_survey.props[std::size_t(p)];
        // A prop without a blast still counts as reached, but spreads nothing further.
        if (!(prop.blastRadius > 0.0f)) continue;
        // A little inside the blast's edge, so a graze is not counted on.
        const float radius = prop.blastRadius * 0.95f;
        for (const Entry& e : m_entries) {
            if (e.shape.DistanceTo(prop.blastCenter) > radius) continue;
            const Contact& c = e.contact;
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
        // The starting prop is left out: the result lists only what it sets off.
        if (p != index) reach.props.push_back(p);
    }
    m_blasts[index] = reach;
    return reach;
}

}  // namespace app::autoplay
