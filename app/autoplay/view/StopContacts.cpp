/*
 * Sorts the scene's colliders by what the bullet of a survey would do on meeting them, and pairs
 * each with its frozen shape. Classify looks at the components that would hear the contact and
 * matches them against the survey's enemies and props, so the indices in a contact are valid only
 * for that same survey. Colliders that are ignored or have no plain shape are dropped.
 */
#include "app/autoplay/view/StopContacts.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/Constants.h"
#include "game/Levels/Interaction/ExplodingObject.h"
#include "game/Players/Bullet.h"
#include "game/Players/BulletPassThrough.h"
#include "game/Players/Enemy.h"
#include "game/Players/Player.h"
#include "game/Target.h"
#include "game/TargetExplode.h"

namespace app::autoplay {

namespace {

// The objects whose components hear a contact on `c`: its own and its rigid body's.
std::vector<const engine::GameObject*> Listeners(const engine::Collider& c) {
    std::vector<const engine::GameObject*> out{&c.gameObject()};
    // A body on the collider's own object is skipped, so no object is listed twice.
    if (engine::Rigidbody* rb = c.AttachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
        out.push_back(&rb->gameObject());
    return out;
}

// How the bullet's trigger entering `collider` counts.
Contact Classify(const StopSurvey& survey, const engine::Collider& collider) {
    Contact c;
    const engine::GameObject& o = collider.gameObject();
    if (Players::Bullet* bullet = survey.bullet.Get()) {
        // The bullet's own colliders return the default contact, whose kind is Ignore.
        if (o.GetComponentInParent<Players::Bullet>() == bullet) return c;
    }
    c.passes = Players::BulletFliesThrough(o);
    for (const engine::GameObject* l : Listeners(collider)) {
        // Asked before Target, so an object with an explosive volume is not also read as an
        // enemy's hit volume. If its prop is not in the survey, the kind is left as it was.
        if (auto* explode = l->GetComponent<TargetExplode>()) {
            const int index = survey.PropIndexOf(explode->_explodingObject.Get());
            if (index >= 0) {
                c.kind = ContactKind::Prop;
                c.prop = index;
            }
        } else if (auto* target = l->GetComponent<Target>()) {
            const int index = survey.IndexOf(target->_Enemy.Get());
            if (index >= 0) {
                c.kind = ContactKind::Enemy;
                c.enemy = index;
                c.head = o.CompareTag(Constants::HumanBody::HEAD);
            }
        } else if (auto* enemy = l->GetComponent<Players::Enemy>()) {
            const int index = survey.IndexOf(enemy);
            if (index >= 0) {
                c.kind = ContactKind::Enemy;
                c.enemy = index;
            }
        }
        // Outside the chain above, so on the same listener the player replaces an enemy or prop
        // result.
        if (l->GetComponent<Players::Player>() || l->CompareTag(Constants::Tags::PLAYER)) {
            c.kind = ContactKind::Player;
            c.passes = false;
        }
    }
    // Enemies and props absent from the survey, such as dead or already set off ones, also land
    // here, and BulletFliesThrough alone decides between Pass and Stop.
    if (c.kind == ContactKind::Ignore) c.kind = c.passes ? ContactKind::Pass : ContactKind::Stop;
    return c;
}

}  // namespace

std::vector<ContactShape> TakeContactShapes(const StopSurvey& survey) {
    std::vector<ContactShape> out;
    for (engine::Collider* collider : engine::Engine::Current().FindObjectsOfType<engine::Collider>()) {
        const Contact contact = Classify(survey, *collider);
        if (contact.kind == ContactKind::Ignore) continue;
        std::optional<Shape> shape = Shape::Of(*collider);
        if (!shape) continue;
        ContactShape e{*shape, contact, -1};
        // The shape stays where the enemy stood; the index leads back to the EnemyView whose
        // Offset tells how far it has walked since.
        if (contact.kind == ContactKind::Enemy && survey.enemies[std::size_t(contact.enemy)].Moving())
            e.mover = contact.enemy;
        out.push_back(e);
    }
    return out;
}

}  // namespace app::autoplay
