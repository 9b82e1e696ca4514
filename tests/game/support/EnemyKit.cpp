/*
 * Builds enemies, bullets and a bare player in code, so that a test can set up a fight without a
 * stored scene. An enemy is a root under its obstacle, holding a body with a bone rig, an animator
 * and a gun; the components are linked by filling in their fields, and the gun gets a bullet of
 * its own. The finished enemy is added to the obstacle's list, then its pieces are read back
 * through those same links and handed to the test. Depending on the options it is hit through
 * tagged volumes on its bones or through one trigger sphere on the root.
 */
#include "tests/game/support/EnemyKit.h"

#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidClips.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Outline.h"
#include "game/Constants.h"
#include "game/Levels/Obstacle.h"
#include "game/Players/Body.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "game/Players/Gun.h"
#include "game/Players/Player.h"
#include "game/Target.h"

namespace GameTest {

namespace {

engine::Transform& Child(engine::Transform& parent, const std::string& name, engine::Vector3 local) {
    engine::GameObject& child = engine::GameObject::Create(name, &parent);
    child.transform().SetLocalPosition(local);
    return child.transform();
}

engine::Transform& Point(Levels::Obstacle& obstacle, const std::string& name, engine::Vector3 local) {
    return Child(obstacle.transform(), name, local);
}

// A hit volume on a bone: a solid collider around the segment on a kinematic body.
Target& AddPart(engine::Transform& bone, const char* tag, Players::Enemy& enemy) {
    // The description is found by the object's name, so bones must keep the names the rig gave
    // them. Without one, the volume sits at the bone's origin with radius 0.12 and length 0.3, a
    // box of 0.24 x 0.3 x 0.24.
    const engine::HumanoidRig::BoneDesc* desc = engine::HumanoidRig::Find(bone.gameObject().Name());
    engine::GameObject& go = bone.gameObject();
    go.SetTag(tag);
    const engine::Vector3 middle = desc ? desc->segment * 0.5f : engine::Vector3{};
    const float radius = desc && desc->radius > 0 ? desc->radius : 0.12f;
    if (std::string(tag) == Constants::HumanBody::HEAD) {
        auto& sphere = go.AddComponent<engine::SphereCollider>();
        sphere.SetCenter(middle);
        sphere.SetRadius(radius);
    } else {
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.SetCenter(middle);
        const float length = desc ? desc->segment.Magnitude() : 0.3f;
        box.SetSize({radius * 2, length > 0 ? length : 0.3f, radius * 2});
    }
    auto& body = go.AddComponent<engine::Rigidbody>();
    body.SetIsKinematic(true);
    auto& target = go.AddComponent<Target>();
    // Links the volume back to its owner, so a hit on any bone can be traced to the enemy.
    target._Enemy = &enemy;
    return target;
}

}  // namespace

Players::Bullet& AddBullet(const std::string& name, bool isPlayer) {
    engine::BuildScope scope;
    // Created without a parent, so a bullet is not carried along when the enemy or its gun moves.
    engine::GameObject& go = engine::GameObject::Create(name);
    go.SetTag(Constants::Tags::BULLET);
    auto& sphere = go.AddComponent<engine::SphereCollider>();
    sphere.SetIsTrigger(true);
    sphere.SetRadius(0.05f);
    auto& body = go.AddComponent<engine::Rigidbody>();
    // Kinematic, so gravity and forces leave its flight alone; continuous detection suits a sphere
    // of radius 0.05, which could otherwise pass a thin collider between two steps.
    body.SetIsKinematic(true);
    body.SetContinuous(true);
    auto& bullet = go.AddComponent<Players::Bullet>();
    bullet.IsPlayer = isPlayer;
    bullet._playerBullet = isPlayer;
    bullet._moveLook = &Child(go.transform(), "MoveLook", {0, 0.3f, -1});
    bullet._wind = &Child(go.transform(), "Wind", {});
    // Switched off last, once every field is set: the caller receives a bullet that is out of
    // play.
    go.SetActive(false);
    return bullet;
}

EnemyParts AddEnemy(Levels::Obstacle& obstacle, engine::Vector3 localPosition, const EnemyOptions& options) {
    engine::BuildScope scope;
    // The number is the list's size before this enemy joins it: the first is "Enemy 0", its bullet
    // "Enemy 0/Bullet", both after the obstacle's name.
    const std::string name = obstacle.Name() + "/Enemy " + std::to_string(obstacle._enemies.size());
    engine::GameObject& root = engine::GameObject::Create(name, &obstacle.transform());
    root.SetTag(Constants::Tags::ENEMY);
    root.transform().SetLocalPosition(localPosition);
    // Half a turn about y, so the enemy looks along the obstacle's -z, the side on which
    // CharacterScene.h places its player.
    root.transform().SetLocalRotation(engine::Quaternion::Euler(0, 180, 0));

    auto& enemy = root.AddComponent<Players::Enemy>();
    enemy._speed = options.speed;
    enemy._headBonus = options.headBonus;
    enemy._bodyBonus = options.bodyBonus;
    enemy._isUnderObstacale = options.covered;
    // The points hang on the obstacle and not on the enemy, so they stay where they are while it
    // moves. An uncovered enemy gets neither.
    if (options.covered) {
        enemy._point = &Point(obstacle, name + "/Point", options.point);
        enemy._point2 = &Point(obstacle, name + "/Point2", options.point2);
    }
    for (std::size_t i = 0; i < options.walkPoints.size(); ++i) {
        enemy._walkPoints.emplace_back(
            &Point(obstacle, name + "/Walk " + std::to_string(i), options.walkPoints[i]));
    }
    // The main body: dynamic with its rotation frozen, as a character standing on its feet; no
    // gravity, as these scenes have no ground. It has no solid shape of its own, so it never
    // shoves the parts.
    auto& mainBody = root.AddComponent<engine::Rigidbody>();
    mainBody.SetUseGravity(false);
    mainBody.SetFreezeRotation(true);
    enemy._rigidbody = &mainBody;
    auto& outline = root.AddComponent<engine::Outline>();
    outline.SetEnabled(false);
    enemy._outline = &outline;

    engine::GameObject& bodyObject = engine::GameObject::Create("Body", &root.transform());
    auto& body = bodyObject.AddComponent<Players::Body>();
    // The bones have to exist before the head is looked up below and before the ragdoll branch
    // searches for its three parts.
    engine::HumanoidRig::Build(bodyObject.transform());
    auto& animator =
        bodyObject.AddComponent<engine::Animator>(engine::HumanoidClips::Controller(options.clips));
    body._animator = &animator;
    // Body and enemy share one animator, so either of them drives the same pose.
    enemy._animator = &animator;
    body._moveLook = &Child(bodyObject.transform(), "MoveLook", {0, 2, -3});
    body._headLookAt = &Child(bodyObject.transform(), "HeadLookAt", {0, 1.6f, 0});
    body._head = engine::HumanoidRig::FindBone(bodyObject.transform(), engine::HumanoidRig::kHead);

    // The gun hangs on the body object and not on a hand bone, so arm animation does not move it.
    // In body space its fire point is {0.3, 1.3, 0.3} + {0, 0, 0.3} = {0.3, 1.3, 0.6}.
    engine::Transform& gunTransform = Child(bodyObject.transform(), "Gun", {0.3f, 1.3f, 0.3f});
    auto& gun = gunTransform.gameObject().AddComponent<Players::Gun>();
    gun._firePoint = &Child(gunTransform, "FirePoint", {0, 0, 0.3f});
    gun._moveLook = &Child(gunTransform, "MoveLook", {0, 0.3f, -1});
    gun._timeToFire = options.timeToFire;
    Players::Bullet& bullet = AddBullet(name + "/Bullet", false);
    gun._bullet = &bullet;
    body._gun = &gun;
    enemy._body = &body;

    if (options.ragdoll) {
        engine::Transform& bodyRoot = bodyObject.transform();
        engine::Transform* hips = engine::HumanoidRig::FindBone(bodyRoot, engine::HumanoidRig::kHips);
        engine::Transform* spine = engine::HumanoidRig::FindBone(bodyRoot, engine::HumanoidRig::kSpine);
        engine::Transform* head = engine::HumanoidRig::FindBone(bodyRoot, engine::HumanoidRig::kHead);
        // All three parts come before the joints, because each joint is given the rigidbody
        // AddPart put on the neighbouring bone: spine to hips, head to spine.
        Target& hipsPart = AddPart(*hips, Constants::HumanBody::BODY, enemy);
        Target& spinePart = AddPart(*spine, Constants::HumanBody::BODY, enemy);
        AddPart(*head, Constants::HumanBody::HEAD, enemy);
        auto* hipsBody = hipsPart.GetComponent<engine::Rigidbody>();
        spine->gameObject().AddComponent<engine::CharacterJoint>().SetConnectedBody(hipsBody);
        head->gameObject().AddComponent<engine::CharacterJoint>().SetConnectedBody(
            spinePart.GetComponent<engine::Rigidbody>());
    } else {
        // Without bone volumes, one trigger centred a unit above the feet stands for the whole
        // enemy.
        auto& sphere = root.AddComponent<engine::SphereCollider>();
        sphere.SetIsTrigger(true);
        sphere.SetRadius(options.triggerRadius);
        sphere.SetCenter({0, 1, 0});
    }
    // Joins the list only now, fully linked, and after its name was taken from the list's size.
    obstacle._enemies.emplace_back(&enemy);
    return PartsOf(enemy);
}

// Follows the links from enemy to body to gun to bullet, so it must run after they are set. A
// missing body leaves gun, bullet and bone parts unset.
EnemyParts PartsOf(Players::Enemy& enemy) {
    EnemyParts parts;
    parts.enemy = &enemy;
    parts.body = enemy._body;
    parts.animator = enemy._animator;
    parts.outline = enemy._outline;
    parts.rigidbody = enemy._rigidbody;
    if (Players::Body* body = enemy._body.Get()) {
        parts.gun = body->_gun;
        if (Players::Gun* gun = body->_gun.Get()) parts.bullet = gun->_bullet;
        engine::Transform& bodyRoot = body->transform();
        auto partOf = [&](const char* bone) -> Target* {
            engine::Transform* t = engine::HumanoidRig::FindBone(bodyRoot, bone);
            // Bones carry a Target only in the ragdoll form; otherwise head, hips and spine come
            // back null.
            return t ? t->gameObject().GetComponent<Target>() : nullptr;
        };
        parts.head = partOf(engine::HumanoidRig::kHead);
        parts.hips = partOf(engine::HumanoidRig::kHips);
        parts.spine = partOf(engine::HumanoidRig::kSpine);
    }
    // Looks on the root alone, where only the form without a ragdoll is given a collider here.
    parts.trigger = enemy.gameObject().GetComponent<engine::Collider>();
    return parts;
}

// Just a tag, a position and the Player component, with none of its fields filled in: enough for
// enemies to have somebody to find.
Players::Player& AddStandInPlayer(engine::Vector3 position) {
    engine::BuildScope scope;
    engine::GameObject& go = engine::GameObject::Create("Player");
    go.SetTag(Constants::Tags::PLAYER);
    go.transform().SetPosition(position);
    return go.AddComponent<Players::Player>();
}

}  // namespace GameTest
