/*
 * Turns the touching pairs of each step into trigger enter and exit calls. Pairs are collected
 * through Add as keys of two serials; Finish sorts them and merges them with the sorted records of
 * the step before, so a pair found on one side only is a change. Changes are queued as weak
 * references and delivered after the records are up to date, because the callbacks run game code.
 * A destroyed collider takes a separate path that ends its pairs at once.
 */
#include "engine/physics/internal/ContactTracker.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BodyProxy.h"
#include "engine/physics/internal/ColliderProxy.h"

namespace engine {

// Both rows are written so that LayersIgnored answers the same for (a, b) and (b, a). Layers must
// be 0 to 31, the size of the table and the width of a row.
void ContactTracker::IgnoreLayers(int a, int b, bool ignore) {
    const std::uint32_t bitB = 1u << b, bitA = 1u << a;
    auto& rowA = m_ignored[std::size_t(a)];
    auto& rowB = m_ignored[std::size_t(b)];
    rowA = ignore ? rowA | bitB : rowA & ~bitB;
    rowB = ignore ? rowB | bitA : rowB & ~bitA;
}

void ContactTracker::Add(const ColliderProxy& a, const ColliderProxy& b) {
    if (a.serial == b.serial) return;
    if (a.collider && b.collider && LayersIgnored(a.collider->Layer(), b.collider->Layer())) return;
    // The lower serial goes first, so (5, 2) and (2, 5) become the same key and count as one pair.
    if (a.serial < b.serial) {
        m_current.push_back({a.serial, b.serial, &a, &b});
    } else {
        m_current.push_back({b.serial, a.serial, &b, &a});
    }
}

// Reads through the raw proxy pointers, so it has to run while both proxies are alive; the record
// it returns holds weak references instead.
ContactTracker::Record ContactTracker::MakeRecord(const Key& k) {
    Record r{k.a, k.b, Ref<Collider>(k.pa->collider), Ref<Collider>(k.pb->collider), {}, {}};
    auto bodyObject = [](const ColliderProxy& p) -> Ref<GameObject> {
        if (!p.body) return {};
        GameObject& o = p.body->rigidbody->gameObject();
        // Left empty when the body sits on the collider's own object, which would otherwise get
        // each callback twice.
        return &o == &p.collider->gameObject() ? Ref<GameObject>() : Ref<GameObject>(o);
    };
    r.bodyA = bodyObject(*k.pa);
    r.bodyB = bodyObject(*k.pb);
    return r;
}

void ContactTracker::Queue(std::vector<Delivery>& out, const Record& r, bool enter) {
    out.push_back({r.colliderA, r.colliderB, r.bodyA, enter});
    out.push_back({r.colliderB, r.colliderA, r.bodyB, enter});
}

void ContactTracker::Finish() {
    // The merge below needs the same (a, b) order as m_records, and unique only removes repeats
    // that are neighbours.
    std::sort(m_current.begin(), m_current.end());
    m_current.erase(std::unique(m_current.begin(), m_current.end()), m_current.end());

    // The lists are members reused step to step, so a steady stream of pairs allocates nothing.
    std::vector<Delivery>& exits = m_exits;
    std::vector<Delivery>& enters = m_enters;
    std::vector<Record>& next = m_next;
    exits.clear();
    enters.clear();
    next.clear();
    next.reserve(m_current.size());
    std::size_t i = 0, j = 0;
    // Old pairs (1,2) and (1,4) against current (1,2) and (2,3): (1,2) carries over silently,
    // (1,4) sorts before (2,3) and so is gone and exits, then (2,3) enters.
    while (i < m_records.size() || j < m_current.size()) {
        const bool takeOld =
            j == m_current.size() ||
            (i < m_records.size() && (m_records[i].a != m_current[j].a ? m_records[i].a < m_current[j].a
                                                                       : m_records[i].b < m_current[j].b));
        const bool same = i < m_records.size() && j < m_current.size() && m_records[i].a == m_current[j].a &&
                          m_records[i].b == m_current[j].b;
        if (same) {
            next.push_back(std::move(m_records[i]));
            ++i;
            ++j;
        } else if (takeOld) {
            Queue(exits, m_records[i], false);
            ++i;
        } else {
            Record r = MakeRecord(m_current[j]);
            Queue(enters, r, true);
            // Pairs are appended in key order, which keeps the records sorted for the next merge.
            next.push_back(std::move(r));
            ++j;
        }
    }
    // Done before any callback, so a nested step or ColliderDestroyed works on the finished list.
    m_records.swap(next);
    next.clear();
    m_current.clear();
    // Game code runs from here on; it may enable, disable or destroy colliders, which only
    // touches the world's lists, never these. A hook that steps the world again (a test) would
    // reuse the lists: deliver from copies taken only when there is something to deliver.
    if (exits.empty() && enters.empty()) return;
    std::vector<Delivery> exitsNow, entersNow;
    exitsNow.swap(exits);
    entersNow.swap(enters);
    for (const Delivery& d : exitsNow) Deliver(d);
    for (const Delivery& d : entersNow) Deliver(d);
    // Hand the buffers back for the next step unless a nested step made new ones.
    if (m_exits.empty()) {
        // Cleared but not freed: the member gets back an empty list that still has its capacity.
        exitsNow.clear();
        m_exits.swap(exitsNow);
    }
    if (m_enters.empty()) {
        entersNow.clear();
        m_enters.swap(entersNow);
    }
}

// Exits are gathered while erasing and delivered afterwards, since a callback could change
// m_records in the middle of the walk. The call must come while references to the collider still
// resolve: they are what finds its pairs, and Deliver drops an entry with either side gone.
void ContactTracker::ColliderDestroyed(const Collider& collider) {
    std::vector<Delivery> exits;
    std::erase_if(m_records, [&](const Record& r) {
        const bool a = r.colliderA.Get() == &collider;
        const bool b = r.colliderB.Get() == &collider;
        if (!a && !b) return false;
        if (a) {
            exits.push_back({r.colliderB, r.colliderA, r.bodyB, false});
        } else {
            exits.push_back({r.colliderA, r.colliderB, r.bodyA, false});
        }
        return true;
    });
    for (const Delivery& d : exits) Deliver(d);
}

void ContactTracker::Deliver(const Delivery& d) {
    Collider* self = d.self.Get();
    Collider* other = d.other.Get();
    if (!self || !other) return;
    GameObject* body = d.body.Get();
    DeliverTo(self->gameObject(), *other, d.enter);
    // The first delivery ran game code that may have destroyed either collider, so both references
    // are read again.
    if (body && d.self.Get() && d.other.Get()) DeliverTo(*body, *other, d.enter);
}

void ContactTracker::DeliverTo(GameObject& recipient, Collider& other, bool enter) {
    Ref<Collider> otherRef(other);
    // By index: a callback may add components to the object.
    for (std::size_t i = 0; i < recipient.Components().size(); ++i) {
        // Tested on each pass because the previous callback may have destroyed or deactivated the
        // recipient, or destroyed the other collider.
        if (recipient.IsDestroyRequested() || !recipient.ActiveInHierarchy() || !otherRef) return;
        Component* c = recipient.Components()[i].get();
        if (c->IsDestroyRequested()) continue;
        if (enter) {
            Engine::SafeCall(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
        } else {
            Engine::SafeCall(*c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
        }
    }
}

}  // namespace engine
