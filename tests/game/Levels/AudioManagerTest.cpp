// The sound and vibration switches and the one-shot player.

#include <gtest/gtest.h>

#include <functional>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Vibration.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/Levels/AudioManager.h"
#include "tests/game/support/GameWorld.h"
#include "tests/game/support/SceneKit.h"

using Levels::AudioManager;

namespace {

// Checks that the audio manager takes its sound and vibration switches from PlayerPrefs, writes
// toggles back, and plays one-shots at the current volume. A test stores its preferences first,
// then calls Load, which builds a scene and returns the live Instance; values stored after Load
// would come too late for that manager. Vibration requests are counted in static state shared
// between tests, so SetUp resets it.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Vibration::ResetForTests(); }
    // The reference belongs to the scene just loaded, so tests that load again in a loop fetch a
    // new one.
    AudioManager& Load(bool withSource = true) {
        world.LoadLevel([&] { GameTest::AddAudioManager(withSource); });
        return *AudioManager::Instance;
    }
    static engine::AudioClipPtr Clip() {
        // 480 samples at 48000 per second make a 10 ms clip.
        return std::make_shared<engine::AudioClip>("Win", std::vector<float>(480, 0.1f), 1, 48000);
    }
    // Goes through _audioSource, so it is meant for scenes loaded with a source.
    float Volume() { return AudioManager::Instance->_audioSource->Volume(); }

    GameTest::GameWorld world;
};

TEST_F(AudioManagerTest, FirstRunWritesBothSwitchesOn) {
    AudioManager& audio = Load();
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("AudioVolume"), 1.0f);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("VibrationIs"), 1);
    EXPECT_TRUE(audio.AudioIs());
    EXPECT_TRUE(audio.IsVibration());
    EXPECT_FLOAT_EQ(Volume(), 1.0f);
}

TEST_F(AudioManagerTest, AVolumeBelowOneIsUsedButCountsAsOffAndTheToggleTurnsItFullyOn) {
    engine::PlayerPrefs::SetFloat("AudioVolume", 0.5f);
    AudioManager& audio = Load();
    EXPECT_FLOAT_EQ(Volume(), 0.5f);
    EXPECT_FALSE(audio.AudioIs());
    // At 0.5 the sound counts as off, so the first toggle goes up to 1 rather than down to 0; the
    // second one goes to 0.
    EXPECT_TRUE(audio.ChangeAudioIs());
    EXPECT_FLOAT_EQ(Volume(), 1.0f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("AudioVolume"), 1.0f);
    EXPECT_FALSE(audio.ChangeAudioIs());
    EXPECT_FLOAT_EQ(Volume(), 0.0f);
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("AudioVolume"), 0.0f);
}

TEST_F(AudioManagerTest, AStoredValueThatIsNoVolumeIsLoggedAndMeansOff) {
    // One value has the right type but is negative, the other is a string under a key that should
    // hold a float.
    for (auto store :
         std::vector<std::function<void()>>{[] { engine::PlayerPrefs::SetFloat("AudioVolume", -3.0f); },
                                            [] { engine::PlayerPrefs::SetString("AudioVolume", "loud"); }}) {
        // Without this the second round would also count the first round's message.
        world.Log().Clear();
        store();
        AudioManager& audio = Load();
        EXPECT_FALSE(audio.AudioIs());
        EXPECT_FLOAT_EQ(Volume(), 0.0f);
        EXPECT_EQ(world.Log().Count("is not a volume"), 1);
    }
}

TEST_F(AudioManagerTest, OnlyAStoredOneMeansVibrationOn) {
    for (int stored : {0, 2, -1}) {
        engine::PlayerPrefs::SetInt("VibrationIs", stored);
        EXPECT_FALSE(Load().IsVibration()) << stored;
    }
    // The loop leaves -1 stored, which means off, so the first toggle turns vibration on and
    // writes 1.
    AudioManager& audio = *AudioManager::Instance;
    EXPECT_TRUE(audio.ChangeVibrationIs());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("VibrationIs"), 1);
    EXPECT_FALSE(audio.ChangeVibrationIs());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("VibrationIs"), 0);
}

TEST_F(AudioManagerTest, VibrationAsksFiftyMillisecondsOnlyWhenOn) {
    AudioManager& audio = Load();
    audio.Vibration();
    EXPECT_EQ(engine::Vibration::RequestCount(), 1);
    EXPECT_EQ(engine::Vibration::LastMilliseconds(), 50);
    audio.ChangeVibrationIs();
    audio.Vibration();
    EXPECT_EQ(engine::Vibration::RequestCount(), 1) << "vibration off: no request at all";
}

TEST_F(AudioManagerTest, OneShotsOverlapAndStillStartSilentlyWithSoundOff) {
    AudioManager& audio = Load();
    auto& mixer = world.Engine().GetModule<engine::AudioMixer>();
    // Starts the log empty, so its three entries are the three shots below.
    mixer.ClearPlayedLog();
    audio.PlayOneShotAudio(Clip());
    audio.PlayOneShotAudio(Clip());
    audio.ChangeAudioIs();
    audio.PlayOneShotAudio(Clip());
    world.Step();  // the mixer starts voices as it mixes
    const auto& log = mixer.PlayedLog();
    ASSERT_EQ(log.size(), 3u);
    // The first two shots keep volume 1 although the sound goes off before the mixer runs: a shot
    // carries the volume of the moment it was requested.
    EXPECT_FLOAT_EQ(log[0].volume, 1.0f);
    EXPECT_FLOAT_EQ(log[1].volume, 1.0f);
    EXPECT_FLOAT_EQ(log[2].volume, 0.0f);
}

TEST_F(AudioManagerTest, WithoutASourceNothingPlaysAndTheSwitchesStillWork) {
    AudioManager& audio = Load(false);
    audio.PlayOneShotAudio(Clip());
    world.Step();
    EXPECT_EQ(world.Engine().GetModule<engine::AudioMixer>().PlayedCount(), 0u);
    // A first run starts switched on, so this toggle turns the sound off even with no source to
    // apply it to.
    EXPECT_FALSE(audio.ChangeAudioIs());
    EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("AudioVolume"), 0.0f);
}

TEST_F(AudioManagerTest, ASecondManagerDestroysItself) {
    AudioManager* second = nullptr;
    world.LoadLevel([&] {
        GameTest::AddAudioManager();
        second = &GameTest::AddAudioManager();
    });
    // Taken before the step, because a raw pointer could not tell afterwards whether the manager
    // still exists.
    engine::Ref<AudioManager> ref(second);
    EXPECT_NE(AudioManager::Instance.Get(), second);
    world.Step();
    EXPECT_FALSE(ref);
}

}  // namespace
