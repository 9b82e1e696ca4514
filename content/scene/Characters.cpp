/*
 * Assembles the player, the enemies and their bullets in code: a bone rig, coloured pieces hung on
 * its bones, an animator, a gun in the right hand, and game components with their references
 * filled in. Both sides go through the same helpers, and the Style given to Dress and the
 * arguments of AddGun and ShapeBullet make them differ. The rig has to be built first, since
 * Dress, AddGun and the ragdoll set-up look bones up by name. One list of renderers starts in
 * Dress and grows in AddGun; its first entry becomes the body's renderer, and for an enemy the
 * whole list also goes to the darkening on death.
 */
#include "content/scene/Characters.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "content/behaviours/DarkenOnDeath.h"
#include "content/behaviours/GlowWithSlug.h"
#include "content/behaviours/PlayOnEnable.h"
#include "content/behaviours/TrailEmitter.h"
#include "content/scene/ContactLayers.h"
#include "content/scene/Effects.h"
#include "content/scene/Look.h"
#include "content/scene/SceneTools.h"
#include "content/scene/Sounds.h"
#include "content/scene/Sprites.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidClips.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/core/Engine.h"
#include "engine/core/Prefab.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "game/Constants.h"
#include "game/Levels/Obstacle.h"
#include "game/Players/Body.h"
#include "game/Players/Bullet.h"
#include "game/Players/Enemy.h"
#include "game/Players/Gun.h"
#include "game/Players/Player.h"
#include "game/SliderController.h"
#include "game/Target.h"

namespace content {

namespace {

using engine::HumanoidRig;
using engine::Vector3;
using MaterialPtr = std::shared_ptr<engine::Material>;

// Materials for one character, one slot per region of the body. `player` picks the pieces as well
// as the colours: Dress adds stripe, collar, cap and visor when it is set, and shirt, tie, hair
// and band when it is not.
struct Style {
    MaterialPtr suit, detail, skin, hair, hands, shoes, eyes;
    bool player = false;
};

// Hands and shoes hold the detail material itself, not a copy, so a change made to that material
// shows on all of them.
Style PlayerStyle() {
    Style s;
    s.suit = Look::Solid("player suit", Palette::kPlayer);
    s.detail = Look::Solid("player detail", Palette::kPlayerDetail);
    s.skin = Look::Solid("skin", Palette::kSkin);
    s.hair = Look::Solid("player cap", Palette::kPlayer);
    s.hands = s.detail;
    s.shoes = s.detail;
    s.eyes = Look::Solid("eyes", engine::Color::FromHex("#1B1B22"));
    s.player = true;
    return s;
}

// `player` keeps its default of false, which is what makes Dress choose the enemy's pieces. The
// hands share the skin material, so enemies read as bare-handed.
Style EnemyStyle() {
    Style s;
    s.suit = Look::Solid("enemy suit", Palette::kEnemySuit);
    s.detail = Look::Solid("enemy accent", Palette::kEnemyAccent);
    s.skin = Look::Solid("skin", Palette::kSkin);
    s.hair = Look::Solid("enemy hair", engine::Color::FromHex("#1E1E24"));
    s.hands = s.skin;
    s.shoes = Look::Solid("enemy shoes", engine::Color::FromHex("#141418"));
    s.eyes = Look::Solid("eyes", engine::Color::FromHex("#1B1B22"));
    return s;
}

// The rig must already be built under `body` and `name` must be one of its bones, because the
// pointer found is dereferenced directly.
engine::Transform& Bone(engine::Transform& body, const char* name) {
    return *HumanoidRig::FindBone(body, name);
}

/// Hangs the character's pieces on the rig's bones; returns every renderer made.
std::vector<engine::MeshRenderer*> Dress(engine::Transform& body, const Style& s) {
    // Order matters at the front of this list: both callers take its first entry, the pelvis, as
    // the body's renderer.
    std::vector<engine::MeshRenderer*> out;
    // Every piece goes through this helper so that its renderer lands in `out`; a piece made by
    // calling Piece directly would be missed when an enemy darkens.
    auto piece = [&](engine::Transform& bone, const char* name, std::shared_ptr<const engine::Mesh> mesh,
                     const MaterialPtr& material, Vector3 at, Vector3 scale, Vector3 euler = {}) {
        out.push_back(&Piece(bone, name, std::move(mesh), material, at, scale, euler));
    };
    engine::Transform& hips = Bone(body, HumanoidRig::kHips);
    engine::Transform& spine = Bone(body, HumanoidRig::kSpine);
    engine::Transform& head = Bone(body, HumanoidRig::kHead);
    piece(hips, "Pelvis", Look::RoundedBox(), s.suit, {0, 0.05f, 0}, {0.34f, 0.24f, 0.22f});
    // The belt is 0.01 wider and deeper than the pelvis, so it shows round it instead of sharing
    // its faces. On an enemy it takes the suit's colour and blends in.
    piece(hips, "Belt", Look::Box(), s.player ? s.detail : s.suit, {0, 0.14f, 0}, {0.35f, 0.05f, 0.23f});
    piece(spine, "Torso", Look::RoundedBox(), s.suit, {0, 0.25f, 0}, {0.42f, 0.5f, 0.25f});
    if (s.player) {
        // The torso is 0.25 deep, so its front face is at z = 0.125. The stripe is centred on that
        // face and half of its 0.02 thickness stands out.
        piece(spine, "Stripe", Look::Box(), s.detail, {0, 0.25f, 0.125f}, {0.09f, 0.46f, 0.02f});
        piece(spine, "Collar", Look::Box(), s.detail, {0, 0.47f, 0}, {0.3f, 0.05f, 0.22f});
    } else {
        // The layers are stepped forward to keep them from flickering through each other: the
        // shirt's front is at 0.121 + 0.01 = 0.131 and the tie's at 0.128 + 0.01 = 0.138, both
        // ahead of the torso's 0.125.
        piece(spine, "Shirt", Look::Box(), Look::Solid("enemy shirt", engine::Color::FromHex("#E8E4DC")),
              {0, 0.38f, 0.121f}, {0.12f, 0.16f, 0.02f});
        piece(spine, "Tie", Look::Box(), s.detail, {0, 0.3f, 0.128f}, {0.06f, 0.28f, 0.02f});
    }
    // A slightly large head, so it reads as the target.
    piece(head, "Head", Look::Sphere(), s.skin, {0, 0.13f, 0}, {0.36f, 0.38f, 0.36f});
    // At this offset the head's surface is at about z = 0.167, so an eye centred at 0.165 is
    // roughly half sunk in it.
    piece(head, "Eye L", Look::Sphere(), s.eyes, {-0.065f, 0.15f, 0.165f}, {0.045f, 0.06f, 0.03f});
    piece(head, "Eye R", Look::Sphere(), s.eyes, {0.065f, 0.15f, 0.165f}, {0.045f, 0.06f, 0.03f});
    if (s.player) {
        // The cap reaches y = 0.22 + 0.12 = 0.34, just over the head's top at 0.13 + 0.19 = 0.32,
        // and is wider than the head, so no skin pokes through at the crown.
        piece(head, "Cap", Look::Sphere(), s.hair, {0, 0.22f, -0.01f}, {0.385f, 0.24f, 0.39f});
        piece(head, "Visor", Look::Box(), s.detail, {0, 0.22f, 0.17f}, {0.24f, 0.035f, 0.14f});
    } else {
        // The hair tops out at y = 0.33, just above the head's 0.32. The band is 0.385 across
        // against the hair's 0.375, so it stays visible round it.
        piece(head, "Hair", Look::Sphere(), s.hair, {0, 0.23f, -0.015f}, {0.375f, 0.2f, 0.38f});
        piece(head, "Band", Look::Cylinder(), s.detail, {0, 0.2f, 0}, {0.385f, 0.06f, 0.385f});
    }
    // Left and right use the same offsets, as each piece is placed relative to its own bone. The
    // bone names are joined from a stem and the side, as in "upperArm.L".
    for (const char* side : {"L", "R"}) {
        const std::string l = side;
        // The joined string is a temporary that lives until the end of this statement, so the
        // pointer from c_str() is good for the lookup but must not be kept.
        engine::Transform& upperArm = Bone(body, ("upperArm." + l).c_str());
        engine::Transform& lowerArm = Bone(body, ("lowerArm." + l).c_str());
        engine::Transform& upperLeg = Bone(body, ("upperLeg." + l).c_str());
        engine::Transform& lowerLeg = Bone(body, ("lowerLeg." + l).c_str());
        // Limb pieces sit at negative y because the limb bones run downwards from their joints.
        piece(upperArm, "Upper arm", Look::Capsule(), s.suit, {0, -0.14f, 0}, {0.12f, 0.16f, 0.12f});
        piece(lowerArm, "Lower arm", Look::Capsule(), s.suit, {0, -0.15f, 0}, {0.1f, 0.16f, 0.1f});
        piece(lowerArm, "Hand", Look::Sphere(), s.hands, {0, -0.31f, 0}, {0.11f, 0.12f, 0.11f});
        piece(upperLeg, "Thigh", Look::Capsule(), s.suit, {0, -0.23f, 0}, {0.16f, 0.24f, 0.16f});
        piece(lowerLeg, "Shin", Look::Capsule(), s.suit, {0, -0.23f, 0}, {0.13f, 0.24f, 0.13f});
        piece(lowerLeg, "Shoe", Look::RoundedBox(), s.shoes, {0, -0.45f, 0.05f}, {0.14f, 0.09f, 0.26f});
    }
    return out;
}

/// The humanoid controller for these clip lengths. A controller is read-only once made, so every
/// character with the same lengths shares one: making its clips is most of a character's cost,
/// and a scene load makes dozens of characters.
std::shared_ptr<const engine::AnimatorController> SharedController(const engine::HumanoidClipLengths& l) {
    // Both statics last for the whole run, so controllers are shared between scene loads as well
    // as within one, and entries are not removed.
    static std::mutex lock;
    static std::vector<
        std::pair<engine::HumanoidClipLengths, std::shared_ptr<const engine::AnimatorController>>>
        made;
    // Held while a missing controller is made, too: a second thread asking for the same lengths
    // waits, then finds the finished one instead of making another.
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& [lengths, controller] : made) {
        // Lengths must compare equal to share; the smallest difference in one clip gives a
        // controller of its own.
        if (lengths == l) return controller;
    }
    made.emplace_back(l, engine::HumanoidClips::Controller(l));
    // The pointer is copied out before the guard unlocks, so a later growth of `made` does not
    // affect what the caller holds.
    return made.back().second;
}

// The lengths pass through Checked first, and its result is the key for the shared controller.
// `source` tells Checked where they came from.
engine::Animator& AddAnimator(engine::GameObject& body, const engine::HumanoidClipLengths& clips,
                              const char* source) {
    return body.AddComponent<engine::Animator>(SharedController(clips.Checked(source)));
}

/// A gun in the right hand, pointing along the forearm; its muzzle, flash and aim view.
Players::Gun& AddGun(engine::Transform& body, float timeToFire, engine::Vector3 aimAt,
                     std::vector<engine::MeshRenderer*>& renderers, float flashScale) {
    engine::Transform& hand = Bone(body, HumanoidRig::kLowerArmR);
    // The same height on the forearm as the hand piece, y = -0.31, so the grip sits in the hand.
    engine::Transform& t = Child(hand, "Gun", {0.0f, -0.31f, 0.02f});
    // A quarter turn about x takes the gun's forward axis, z, onto the forearm's downward -y. The
    // pieces below can then be laid out with z as the direction of fire.
    t.SetLocalRotation(engine::Quaternion::Euler(90.0f, 0.0f, 0.0f));
    const MaterialPtr metal = Look::Solid("gun metal", Palette::kGunMetal);
    // The gun's pieces are appended to the caller's list, so they darken along with their owner
    // and leave the pelvis first.
    renderers.push_back(&Piece(t, "Slide", Look::Box(), metal, {0, 0.03f, 0.07f}, {0.06f, 0.08f, 0.24f}));
    renderers.push_back(
        &Piece(t, "Barrel", Look::Cylinder(), metal, {0, 0.045f, 0.22f}, {0.035f, 0.1f, 0.035f}, {90, 0, 0}));
    renderers.push_back(
        &Piece(t, "Grip", Look::Box(), metal, {0, -0.04f, -0.01f}, {0.05f, 0.12f, 0.06f}, {-12, 0, 0}));
    auto& gun = t.gameObject().AddComponent<Players::Gun>();
    // Level with the barrel's axis at y = 0.045 and 0.14 ahead of the barrel's centre, so bullet
    // and flash start in front of the metal.
    engine::Transform& muzzle = Child(t, "Fire point", {0.0f, 0.045f, 0.36f});
    gun._firePoint = &muzzle;
    // The view looks at a point 4 ahead and 0.15 lower, a downward tilt of about 2 degrees.
    gun._moveLook = &ViewPoint(t, "Aim view", aimAt, aimAt + Vector3{0.0f, -0.15f, 4.0f});
    gun._timeToFire = timeToFire;
    // The flash hangs on the fire point with no offset. A `flashScale` above 1 also brings in the
    // extra star that MuzzleFlash adds.
    gun._fire = &Effects::MuzzleFlash(muzzle, {}, flashScale);
    return gun;
}

/// The pieces every bullet shares: tag, swept trigger, slug and wind ring.
Players::Bullet& ShapeBullet(engine::GameObject& go, bool player, float speedRotationWind,
                             float maxDistance) {
    go.SetTag(Constants::Tags::BULLET);
    auto& sphere = go.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.1f);
    sphere.SetIsTrigger(true);
    // Enemies' own triggers pair with this layer alone, so a bullet on any other layer would pass
    // them unheard.
    sphere.SetLayer(ContactLayers::kShots);
    auto& body = go.AddComponent<engine::Rigidbody>();
    // Kinematic and without gravity, the bullet goes where code moves it rather than where forces
    // would take it.
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    // Swept between steps; otherwise a fast bullet with a 0.1 radius could jump over a part within
    // one step.
    body.SetContinuous(true);
    const engine::Color glow = player ? engine::Color::FromHex("#FFF1B0") : engine::Color::FromHex("#FF6B5A");
    engine::MeshRenderer& slug = Piece(go.transform(), "Slug", Look::Capsule(),
                                       Look::Glow(player ? "player bullet" : "enemy bullet", glow), {},
                                       {0.08f, 0.1f, 0.08f}, {90, 0, 0});
    // A glow round the slug so it reads as a lit point from the camera riding behind it, and a
    // thin dark rim that keeps its shape against the bright sky.
    auto& glowWithSlug = go.AddComponent<GlowWithSlug>();
    // Both callers read the slug back from this component to give it to the trail, so it has to be
    // set before this function returns.
    glowWithSlug.slug = &slug;
    glowWithSlug.glows.emplace_back(&Effects::Halo(
        go.transform(), player ? engine::Color::FromHex("#FFB347") : engine::Color::FromHex("#FF4A3A"),
        player ? 0.42f : 0.5f));
    if (player) go.AddComponent<engine::Outline>(Palette::kPanelSolid, 2.0f);
    // Made for both sides so that `_wind` refers to a real transform. For an enemy it has no
    // gusts.
    engine::Transform& wind = Child(go.transform(), "Wind", {0.0f, 0.0f, -0.05f});
    if (player) {
        const MaterialPtr ring = Look::Glow("bullet wind", engine::Color::FromHex("#D8F0FF"));
        // Six gusts, 60 degrees apart, on a circle of radius 0.085. For i = 1 the place is about
        // (0.043, 0.074), and the piece is turned by the same 60 degrees to follow the ring.
        for (int i = 0; i < 6; ++i) {
            const float a = static_cast<float>(i) * 60.0f;
            const Vector3 at = engine::Quaternion::Euler(0, 0, a) * Vector3{0.085f, 0, 0};
            Piece(wind, "Gust", Look::Box(), ring, at, {0.012f, 0.05f, 0.012f}, {20, 0, a});
        }
    }
    auto& bullet = go.AddComponent<Players::Bullet>();
    bullet.IsPlayer = player;
    bullet._playerBullet = player;
    // Rides 1.7 behind and 0.32 above the bullet, looking at a point 3 ahead of it.
    bullet._moveLook = &ViewPoint(go.transform(), "Bullet view", {0.0f, 0.32f, -1.7f}, {0.0f, 0.05f, 3.0f});
    bullet._wind = &wind;
    bullet._speedRotationWind = speedRotationWind;
    bullet._maxDistance = maxDistance;
    return bullet;
}

// Turns a bone into a hit volume: tag, collider, body, and a Target pointing back to the enemy.
// The shape is chosen by tag first and then by bone name: a sphere for the head, a pelvis-sized
// box for the hips, and a torso-sized box for anything else. The tag and the bone must therefore
// agree.
Target& AddPart(engine::Transform& bone, const char* tag, Players::Enemy& enemy, float mass) {
    engine::GameObject& go = bone.gameObject();
    go.SetTag(tag);
    const HumanoidRig::BoneDesc* desc = HumanoidRig::Find(go.Name());
    // Halfway along the bone's segment. A bone the rig does not describe falls back to its own
    // origin.
    const Vector3 middle = desc ? desc->segment * 0.5f : Vector3{};
    if (std::string(tag) == Constants::HumanBody::HEAD) {
        auto& sphere = go.AddComponent<engine::SphereCollider>();
        // Same centre as the visible head, with a radius of half its 0.38 height, so what is seen
        // is what can be hit.
        sphere.SetCenter({0, 0.13f, 0});
        sphere.SetRadius(0.19f);
    } else if (go.Name() == HumanoidRig::kHips) {
        auto& box = go.AddComponent<engine::BoxCollider>();
        // A little larger than the visible pelvis on each axis: 0.36 by 0.3 by 0.26 against 0.34
        // by 0.24 by 0.22.
        box.SetCenter({0, 0.04f, 0});
        box.SetSize({0.36f, 0.3f, 0.26f});
    } else {
        auto& box = go.AddComponent<engine::BoxCollider>();
        box.SetCenter(middle);
        box.SetSize({0.44f, 0.5f, 0.28f});
    }
    auto& body = go.AddComponent<engine::Rigidbody>();
    // Kinematic to begin with, so the parts follow the animated bones instead of dropping under
    // gravity.
    body.SetIsKinematic(true);
    body.SetMass(mass);
    body.SetDrag(0.3f);
    // Enough to damp the jitter of a part lying on the ground against its joint's limits, so a
    // fallen ragdoll comes to rest and sleeps; little enough that the fall itself reads the same.
    body.SetAngularDrag(2.0f);
    auto& target = go.AddComponent<Target>();
    target._Enemy = &enemy;
    return target;
}

}  // namespace

// The builder captures copies of the two numbers and a Ref to the spray rather than `tuning`, so
// it does not depend on the caller's reference staying alive.
Players::Bullet& Characters::BulletTemplate(const Tuning& tuning, engine::GameObject& hitEffect) {
    engine::Ref<engine::ParticleSystem> hit(hitEffect.GetComponent<engine::ParticleSystem>());
    const float spin = tuning.bullet.speedRotationWind;
    const float reach = tuning.bullet.maxDistance;
    engine::Prefab prefab("Player bullet",
                          [hit, spin, reach](engine::Transform* parent) -> engine::GameObject& {
                              engine::GameObject& go = engine::GameObject::Create("Player bullet", parent);
                              // Resting until a gun releases it.
                              go.SetActive(false);
                              Players::Bullet& bullet = ShapeBullet(go, true, spin, reach);
                              bullet._HitEffect = hit;
                              // The trail needs the slug that ShapeBullet stored in GlowWithSlug,
                              // so ShapeBullet has to run first.
                              Effects::Trail(go.transform(), true).GetComponent<TrailEmitter>()->slug =
                                  go.GetComponent<GlowWithSlug>()->slug;
                              return go;
                          });
    engine::BuildScope scope;
    engine::GameObject& go = engine::Object::Instantiate(prefab, nullptr);
    return *go.GetComponent<Players::Bullet>();
}

// The root carries the tag, trigger and rigid body, while the rig, animator and gun hang on a
// child model. Clips can then move the model's bones without touching the collider.
PlayerParts Characters::Player(const Tuning& tuning, const std::vector<SliderController*>& bars) {
    engine::BuildScope scope;
    engine::GameObject& root = engine::GameObject::Create("Player");
    root.SetTag(Constants::Tags::PLAYER);
    auto& capsule = root.AddComponent<engine::CapsuleCollider>();
    capsule.SetIsTrigger(true);
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.8f);
    // Half of the 1.8 height, so the capsule runs from the feet at y = 0 to 1.8.
    capsule.SetCenter({0.0f, 0.9f, 0.0f});
    auto& rigidbody = root.AddComponent<engine::Rigidbody>();
    rigidbody.SetIsKinematic(true);
    rigidbody.SetUseGravity(false);

    engine::GameObject& model = engine::GameObject::Create("Player body", &root.transform());
    HumanoidRig::Build(model.transform());
    std::vector<engine::MeshRenderer*> renderers = Dress(model.transform(), PlayerStyle());
    engine::Animator& animator =
        AddAnimator(model, tuning.player.clips, "the player's clips in the content file");
    auto& body = model.AddComponent<Players::Body>();
    body._animator = &animator;
    body._moveLook =
        &ViewPoint(model.transform(), "Follow view", tuning.camera.followAt, tuning.camera.followLookAt);
    body._head = HumanoidRig::FindBone(model.transform(), HumanoidRig::kHead);
    body._headLookAt = &Child(model.transform(), "Head look", {0.0f, 1.6f, 0.0f});
    // The gun takes its bullet from the level generator's template on first use.
    body._gun = &AddGun(model.transform(), tuning.gunTimeToFire, tuning.camera.aimAt, renderers, 1.0f);
    // This is the pelvis. AddGun only appends, so the gun's pieces cannot take its place.
    body._meshRenderer = renderers.front();

    auto& player = root.AddComponent<Players::Player>();
    player._body = &body;
    player._rigidbody = &rigidbody;
    player._speed = tuning.player.speed;
    player._clip = Sounds::Shot();
    player._image = engine::Sprite::Named(SpriteNames::kMarkerDone);
    // The player keeps all the bar variants in the order given; an empty list leaves it without
    // bars.
    for (SliderController* bar : bars) player._slider1.emplace_back(bar);

    PlayerParts parts;
    parts.player = &player;
    parts.root = &root.transform();
    return parts;
}

// Builds in dependency order: the gun before the bullet it holds, the ragdoll parts before the
// joints between their bodies, and the full list of renderers before the darkening that uses it.
Players::Enemy& Characters::Enemy(Levels::Obstacle& obstacle, const EnemyDef& def, int index,
                                  const Tuning& tuning) {
    engine::BuildScope scope;
    engine::Transform& frame = obstacle.transform();
    const std::string name = "Enemy " + std::to_string(index);
    engine::GameObject& root = engine::GameObject::Create(name, &frame);
    root.SetTag(Constants::Tags::ENEMY);
    root.transform().SetLocalPosition(def.at);
    root.transform().SetLocalRotation(engine::Quaternion::Euler(0.0f, def.yaw, 0.0f));

    auto& enemy = root.AddComponent<Players::Enemy>();
    enemy._speed = def.speed;
    enemy._headBonus = def.headBonus;
    enemy._bodyBonus = def.bodyBonus;
    enemy._isUnderObstacale = def.covered;
    if (def.covered) {
        // These points hang under the obstacle, not the enemy, so they stay put while the enemy
        // walks between them. Without cover, neither is made.
        enemy._point = &Child(frame, name + " step out", def.coverPoint);
        enemy._point2 = &Child(frame, name + " step back", def.coverPoint2);
    }
    // Kept in the order of `def.walk`; an empty list leaves the enemy with no walk points.
    for (std::size_t i = 0; i < def.walk.size(); ++i)
        enemy._walkPoints.emplace_back(&Child(frame, name + " walk " + std::to_string(i), def.walk[i]));

    // The main body stands for the character as a whole: it takes the blast's push. It has no
    // shape of its own (the parts have theirs) and no gravity, as the animator holds it up.
    auto& mainBody = root.AddComponent<engine::Rigidbody>();
    mainBody.SetUseGravity(false);
    // With rotation frozen, a push slides the character without tipping it over, and the drag
    // below wears the push off.
    mainBody.SetFreezeRotation(true);
    mainBody.SetDrag(4.0f);
    enemy._rigidbody = &mainBody;
    // Its own trigger wraps the torso and head, just outside the hit volumes, so whatever it hears
    // is nearest to a part tagged "Head" or "Body" and settles as a hit on that part. On the
    // enemy-sense layer it hears only bullets and blasts, never its own ragdoll or the cover.
    auto& sense = root.AddComponent<engine::CapsuleCollider>();
    sense.SetIsTrigger(true);
    // With a height of 1.06 this spans y = 0.83 to 1.89, from just above the hips to over the
    // head.
    sense.SetCenter({0.0f, 1.36f, 0.0f});
    sense.SetRadius(0.24f);
    sense.SetHeight(1.06f);
    sense.SetLayer(ContactLayers::kEnemySense);
    auto& outline = root.AddComponent<engine::Outline>(Palette::kOutline, 3.0f);
    // Starts switched off; the enemy holds the reference through which it can be shown.
    outline.SetEnabled(false);
    enemy._outline = &outline;

    engine::GameObject& model = engine::GameObject::Create("Body", &root.transform());
    HumanoidRig::Build(model.transform());
    std::vector<engine::MeshRenderer*> renderers = Dress(model.transform(), EnemyStyle());
    engine::Animator& animator =
        AddAnimator(model, tuning.enemy.clips, "the enemies' clips in the content file");
    auto& body = model.AddComponent<Players::Body>();
    body._animator = &animator;
    // The enemy and its body share one animator, so both act on the same animation state.
    enemy._animator = &animator;
    body._moveLook = &ViewPoint(model.transform(), "Follow view", {0.6f, 2.4f, -3.0f}, {0.0f, 1.2f, 3.0f});
    body._head = HumanoidRig::FindBone(model.transform(), HumanoidRig::kHead);
    body._headLookAt = &Child(model.transform(), "Head look", {0.0f, 1.6f, 0.0f});
    // The enemies' flash is larger: it is seen from the runner, at the far end of the stop.
    Players::Gun& gun =
        AddGun(model.transform(), tuning.enemy.timeToFire, tuning.camera.aimAt, renderers, 3.0f);
    body._gun = &gun;
    body._meshRenderer = renderers.front();
    enemy._body = &body;

    // Its own bullet rests beside it until the alarm: no steering, no look-ahead, no kills.
    engine::GameObject& bulletObject = engine::GameObject::Create(name + " bullet", &frame);
    // Switched off before its components go on, so the shot sound and the looping trail wait until
    // the bullet is released.
    bulletObject.SetActive(false);
    Players::Bullet& bullet = ShapeBullet(bulletObject, false, 0.0f, 0.0f);
    bulletObject.AddComponent<PlayOnEnable>().clip = Sounds::EnemyShot();
    // A red tracer, so the losing shot is seen on its way.
    Effects::Trail(bulletObject.transform(), false).GetComponent<TrailEmitter>()->slug =
        bulletObject.GetComponent<GlowWithSlug>()->slug;
    // The enemy's gun is handed its bullet here, unlike the player's, which gets one on first use.
    gun._bullet = &bullet;

    // Ragdoll: the hips, spine and head carry the hit volumes; death lets them fall.
    engine::Transform& bodyRoot = model.transform();
    engine::Transform& hips = Bone(bodyRoot, HumanoidRig::kHips);
    engine::Transform& spine = Bone(bodyRoot, HumanoidRig::kSpine);
    engine::Transform& head = Bone(bodyRoot, HumanoidRig::kHead);
    // The Targets of hips and spine are kept because the joints below reach their rigid bodies
    // through them. Nothing is jointed to the head, so its result is dropped.
    Target& hipsPart = AddPart(hips, Constants::HumanBody::BODY, enemy, 8.0f);
    Target& spinePart = AddPart(spine, Constants::HumanBody::BODY, enemy, 8.0f);
    AddPart(head, Constants::HumanBody::HEAD, enemy, 3.0f);
    // The chain runs head to spine to hips. Each joint sits on the upper part and names the lower
    // one's body, which AddPart must already have added.
    auto& waist = spine.gameObject().AddComponent<engine::CharacterJoint>();
    waist.SetConnectedBody(hipsPart.GetComponent<engine::Rigidbody>());
    waist.SetSwingLimits(35.0f, 25.0f);
    auto& neck = head.gameObject().AddComponent<engine::CharacterJoint>();
    neck.SetConnectedBody(spinePart.GetComponent<engine::Rigidbody>());
    // The neck may swing a little further than the waist, 40 and 30 degrees against 35 and 25.
    neck.SetSwingLimits(40.0f, 30.0f);

    auto& darken = root.AddComponent<DarkenOnDeath>();
    darken.enemy = &enemy;
    // Covers the gun's three pieces as well as the character's own; the bullet's slug is not in
    // the list.
    for (engine::MeshRenderer* r : renderers) darken.renderers.emplace_back(r);

    // Joined to the obstacle's list last, when all the references above are filled in.
    obstacle._enemies.emplace_back(&enemy);
    return enemy;
}

}  // namespace content
