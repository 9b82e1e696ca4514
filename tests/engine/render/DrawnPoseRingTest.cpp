/*
 * These tests record the poses of followed renderers at chosen times and read back what was drawn
 * at any moment between them. Each test makes an Engine first, builds its scene, calls Follow,
 * then alternates scene changes with Sample before asking for a time. Answers come in the order of
 * following, so poses[0] is the first renderer followed. The last test hands such a ring to a
 * stage, which replays it at an offset inside the same live scene.
 */
#include "engine/render/DrawnPoseRing.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Meshes.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/PoseStage.h"
#include "engine/render/RenderWorld.h"

namespace engine {
namespace {

// The mesh and material are made at the first call and shared by each later box, across tests too,
// so boxes differ only in name and position.
MeshRenderer& Box(const std::string& name, Vector3 at) {
    static const auto mesh = Meshes::Box();
    static const auto material = std::make_shared<Material>("m");
    GameObject& go = GameObject::Create(name);
    go.transform().SetPosition(at);
    return go.AddComponent<MeshRenderer>(mesh, material);
}

TEST(DrawnPoseRingTest, BlendsBetweenSamplesAndRemembersWhatWasHidden) {
    Engine e;
    MeshRenderer& a = Box("a", {0, 0, 0});
    DrawnPoseRing ring(8);
    ring.Follow(a);
    ring.Follow(a);  // once only
    ASSERT_EQ(ring.MeshLooks().size(), 1u);
    ring.Sample(1.0);
    a.transform().SetPosition({10, 0, 0});
    a.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    ring.Sample(2.0);
    a.gameObject().SetActive(false);
    ring.Sample(3.0);

    std::vector<DrawnPoseRing::Pose> poses;
    // A quarter of the way from sample 1.0 to 2.0: x is 0.25 * 10 = 2.5 and the turn is 0.25 * 90
    // = 22.5 degrees.
    ring.PosesAt(1.25, poses);
    ASSERT_EQ(poses.size(), 1u);
    EXPECT_TRUE(poses[0].shown);
    EXPECT_NEAR(poses[0].position.x, 2.5f, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(poses[0].rotation, Quaternion::Euler(0, 22.5f, 0)), 0.0f, 0.1f);
    // Before the first and after the last sample: clamped to them.
    ring.PosesAt(0.0, poses);
    EXPECT_NEAR(poses[0].position.x, 0.0f, 1e-4f);
    ring.PosesAt(5.0, poses);
    EXPECT_FALSE(poses[0].shown);
    // Hidden at the later end of a span: drawn where it was until then, not slid toward it.
    ring.PosesAt(2.5, poses);
    EXPECT_TRUE(poses[0].shown);
    EXPECT_NEAR(poses[0].position.x, 10.0f, 1e-4f);
}

TEST(DrawnPoseRingTest, AFullRingDropsItsOldestAndAllocatesNoMore) {
    Engine e;
    MeshRenderer& a = Box("a", {0, 0, 0});
    DrawnPoseRing ring(4);
    ring.Follow(a);
    for (int i = 0; i < 4; ++i) {
        a.transform().SetPosition({float(i), 0, 0});
        ring.Sample(double(i));
    }
    // Measured once the ring is full, so the six samples that follow must reuse the storage
    // already held.
    const std::size_t bytes = ring.Bytes();
    for (int i = 4; i < 10; ++i) {
        a.transform().SetPosition({float(i), 0, 0});
        ring.Sample(double(i));
    }
    EXPECT_EQ(ring.Size(), 4u);
    // Ten samples at times 0 to 9 went into four places, which leaves 6, 7, 8 and 9.
    EXPECT_DOUBLE_EQ(ring.OldestTime(), 6.0);
    EXPECT_DOUBLE_EQ(ring.NewestTime(), 9.0);
    EXPECT_EQ(ring.Bytes(), bytes);
    // A sample at a time already held replaces the newest, and time never runs backwards.
    a.transform().SetPosition({100, 0, 0});
    // 8.0 lies before the newest time, 9.0: the new pose overwrites the newest sample but the time
    // stays 9.0, so reading 9.0 finds x = 100.
    ring.Sample(8.0);
    EXPECT_EQ(ring.Size(), 4u);
    EXPECT_DOUBLE_EQ(ring.NewestTime(), 9.0);
    std::vector<DrawnPoseRing::Pose> poses;
    ring.PosesAt(9.0, poses);
    EXPECT_NEAR(poses[0].position.x, 100.0f, 1e-3f);
}

TEST(DrawnPoseRingTest, LateFollowersAndDestroyedRenderersAreNotDrawnWhenTheyWereNotThere) {
    Engine e;
    MeshRenderer& a = Box("a", {0, 0, 0});
    MeshRenderer& b = Box("b", {5, 0, 0});
    DrawnPoseRing ring(8);
    ring.Follow(a);
    ring.Sample(1.0);
    // b joins after the sample at 1.0, so its place in the answer for 1.0 exists but is not shown.
    ring.Follow(b);
    ring.Sample(2.0);
    Object::Destroy(a.gameObject());
    e.Tick(1.0 / 60);
    ring.Sample(3.0);
    std::vector<DrawnPoseRing::Pose> poses;
    ring.PosesAt(1.0, poses);
    ASSERT_EQ(poses.size(), 2u);
    EXPECT_TRUE(poses[0].shown);
    EXPECT_FALSE(poses[1].shown);
    // The destroyed renderer keeps its place, so b is still poses[1].
    ring.PosesAt(3.0, poses);
    EXPECT_FALSE(poses[0].shown);
    EXPECT_TRUE(poses[1].shown);
}

TEST(DrawnPoseRingTest, KeepsTheParticlesEachSampleDrew) {
    Engine e;
    GameObject& go = GameObject::Create("fx");
    go.transform().SetPosition({0, 2, 0});
    ParticleSettings s;
    // With nothing emitted by itself and no start speed, the only particles are the three from
    // Emit, resting at the emitter's height of 2.
    s.playOnAwake = false;
    s.rateOverTime = 0;
    s.startSpeed = 0;
    s.randomSeed = 3;
    auto& system = go.AddComponent<ParticleSystem>(s);
    auto& renderer = go.AddComponent<ParticleRenderer>(ParticleRenderer::Blend::Additive);
    DrawnPoseRing ring(4);
    ring.Follow(renderer);
    ring.Sample(1.0);
    system.Emit(3);
    ring.Sample(2.0);
    std::vector<DrawnPoseRing::Dot> dots;
    // Particles are not blended: between samples the earlier one counts, and the sample at 1.0 had
    // none.
    ring.DotsAt(1.5, 0, dots);
    EXPECT_TRUE(dots.empty());
    ring.DotsAt(2.0, 0, dots);
    ASSERT_EQ(dots.size(), 3u);
    EXPECT_NEAR(dots[0].position.y, 2.0f, 1e-4f);  // in world space
    EXPECT_EQ(ring.DotLooks()[0].blend, ParticleRenderer::Blend::Additive);
}

TEST(PoseStageTest, StandsTheRecordingAwayFromTheLiveSceneAndLeavesNoTrace) {
    Engine e;
    MeshRenderer& mover = Box("mover", {0, 0, 0});
    Box("near", {3, 0, 0});
    Box("far", {500, 0, 0});
    DrawnPoseRing ring(8);
    ring.Follow(mover);
    ring.Sample(0.0);
    mover.transform().SetPosition({0, 4, 0});
    ring.Sample(1.0);
    // Counted before the stage adds anything, to compare with the count after Close and a tick.
    const std::size_t live = RenderWorld::Get().MeshRenderers().size();
    const Vector3 offset{8000, 0, 0};

    PoseStage stage;
    // Around the origin with a reach of 50, the box at x = 3 is inside and the one at 500 is
    // outside.
    stage.Open(ring, {0, 0, 0}, 50.0f, offset);
    // The near box is copied once; the far one and the followed one are not.
    EXPECT_EQ(stage.StillCount(), 1);
    // Halfway between y = 0 and y = 4 gives y = 2, and the offset adds 8000 to x.
    stage.Show(0.5);
    GameObject* standIn = nullptr;
    for (GameObject* go : e.Objects())
        if (go->Name() == "Stand-in") standIn = go;
    ASSERT_NE(standIn, nullptr);
    EXPECT_TRUE(standIn->ActiveInHierarchy());
    EXPECT_NEAR(Vector3::Distance(standIn->transform().Position(), Vector3{8000, 2, 0}), 0.0f, 1e-3f);
    // The live renderer stays where the scene put it.
    EXPECT_NEAR(mover.transform().Position().y, 4.0f, 1e-6f);

    stage.Close();
    e.Tick(1.0 / 60);
    EXPECT_FALSE(stage.IsOpen());
    EXPECT_EQ(RenderWorld::Get().MeshRenderers().size(), live);
}

}  // namespace
}  // namespace engine
