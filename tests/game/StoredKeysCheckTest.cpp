// The check of what the store holds, run before the first scene: each value the game cannot use
// is reported once and replaced by a sane one; every sound value is kept.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/StoredKeysCheck.h"

namespace {

namespace fs = std::filesystem;
using engine::PlayerPrefs;

/// The keys a returning player's store holds, all sound.
void SoundStore() {
    // Cases damage one entry of this set, so each value must pass the check by itself and the
    // whole set must count as zero problems. A key left out could be reported as missing and spoil
    // the count of one that the damaged cases expect.
    PlayerPrefs::SetInt("FirstSession", 0);
    PlayerPrefs::SetInt("IsContinue", 0);
    // The kind matters as much as the value: volume is stored as a float and the flags as ints. A
    // flag stored as 1.0f is reported even though it equals 1.
    PlayerPrefs::SetFloat("AudioVolume", 1.0f);
    PlayerPrefs::SetInt("VibrationIs", 1);
    PlayerPrefs::SetInt("Level", 12);
    PlayerPrefs::SetInt("LevelEnd", 0);
    PlayerPrefs::SetString("Ids", R"({"WayId":11,"ObstacleIds":[],"EnvironmentIds":[],"WindowIds":[]})");
    PlayerPrefs::SetInt("Coins", 340);
}

// One row of the table: the damage done to a sound store, the report it must cause and the value
// left behind. A row describes a single problem, because the test body accepts only a count of 0
// or 1.
struct StoredCase {
    const char* name;
    std::function<void()> damage;  ///< applied to the sound store
    const char* logged;            ///< a text the one log line holds; null: nothing is logged
    std::function<void()> expect;  ///< what the game reads afterwards
    // Changes only the count expected from the second run: 1 instead of 0, since a value that was
    // not repaired is found again.
    bool reportOnly = false;       ///< left as it is (and so reported again next launch)
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredCase. Failures then show the case name instead of the raw bytes of the struct.
void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << c.name;
}

// Gives each case its own temporary directory, so a repair written by one case cannot be read by
// the next.
class StoredKeysCheckTest : public ::testing::TestWithParam<StoredCase> {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place with a unique suffix, so the pattern
        // has to be a writable string, and m_dir is taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "slowshot-stored-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        ASSERT_TRUE(PlayerPrefs::Open(m_dir));
    }
    void TearDown() override {
        // The store is closed before its directory is deleted, the reverse of the order in SetUp.
        PlayerPrefs::Close();
        fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_P(StoredKeysCheckTest, ReportsOnceAndTheGameReadsASaneValue) {
    SoundStore();
    GetParam().damage();
    // Capturing starts after the store is filled and damaged, so the counts below cover only what
    // the check itself logs.
    engine::LogCapture log;
    const int problems = StoredKeysCheck::Run();
    if (GetParam().logged == nullptr) {
        EXPECT_EQ(problems, 0) << log.Text();
        EXPECT_EQ(log.Count("prefs:"), 0) << log.Text();
    } else {
        // The returned count and the number of log lines are compared separately: a silent repair
        // fails one, a problem reported twice fails the other.
        EXPECT_EQ(problems, 1) << log.Text();
        EXPECT_EQ(log.Count("prefs:"), 1) << log.Text();
        EXPECT_TRUE(log.Contains(GetParam().logged)) << log.Text();
    }
    // The same expectation runs twice, here on the open store and again after reopening, so a
    // repair made only in memory would fail the second time.
    GetParam().expect();
    // The repair is in the file: the next launch reads the same and says nothing more.
    PlayerPrefs::Close();
    ASSERT_TRUE(PlayerPrefs::Open(m_dir));
    GetParam().expect();
    EXPECT_EQ(StoredKeysCheck::Run(), GetParam().reportOnly ? 1 : 0);
}

// The fallback -12345 is a value no case expects, so a key that is absent cannot pass as a correct
// 0 or 1. The lambda captures nothing, so the value must be a constant expression or a literal.
#define EXPECT_INT(key, value) [] { EXPECT_EQ(PlayerPrefs::GetInt(key, -12345), value) << key; }

// The lambda at the end turns each row's name into the test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredKeysCheckTest,
    ::testing::Values(
        StoredCase{"SoundStoreIsLeftAlone", [] {}, nullptr, EXPECT_INT("Level", 12)},
        StoredCase{"LevelAtIntMaxIsTheHighestLevel", [] { PlayerPrefs::SetInt("Level", INT_MAX); },
                   "2147483647", EXPECT_INT("Level", StoredKeysCheck::kHighestLevel)},
        StoredCase{"LevelAtIntMinIsLevel1", [] { PlayerPrefs::SetInt("Level", INT_MIN); }, "-2147483648",
                   EXPECT_INT("Level", 1)},
        StoredCase{"LevelZeroIsLevel1", [] { PlayerPrefs::SetInt("Level", 0); }, "\"Level\" holds 0",
                   EXPECT_INT("Level", 1)},
        StoredCase{"LevelAsTextIsReportedAndLevel1", [] { PlayerPrefs::SetString("Level", "12"); },
                   "\"Level\" holds text (\"12\")", EXPECT_INT("Level", 1)},
        StoredCase{"NegativeCoinsAreZero", [] { PlayerPrefs::SetInt("Coins", -50); }, "\"Coins\" holds -50",
                   EXPECT_INT("Coins", 0)},
        StoredCase{"CoinsNearTheLimitAreKept", [] { PlayerPrefs::SetInt("Coins", INT_MAX - 5); }, nullptr,
                   EXPECT_INT("Coins", INT_MAX - 5)},
        StoredCase{"CoinsAsADecimalAreReported", [] { PlayerPrefs::SetFloat("Coins", 12.5f); },
                   "\"Coins\" holds a decimal number", EXPECT_INT("Coins", 0)},
        // The flags' readers ask "is it 1?": anything else is repaired to 0, as it already read.
        StoredCase{"LevelEndOtherThan0Or1PlaysTheSavedLayout", [] { PlayerPrefs::SetInt("LevelEnd", 2); },
                   "\"LevelEnd\" holds 2", EXPECT_INT("LevelEnd", 0)},
        StoredCase{"LevelEndAsTextPlaysTheSavedLayout", [] { PlayerPrefs::SetString("LevelEnd", "1"); },
                   "\"LevelEnd\" holds text", EXPECT_INT("LevelEnd", 0)},
        StoredCase{"IsContinueOtherThan0Or1WaitsOnTheStartScreen",
                   [] { PlayerPrefs::SetInt("IsContinue", 2); }, "\"IsContinue\" holds 2",
                   EXPECT_INT("IsContinue", 0)},
        StoredCase{"VibrationOtherThan0Or1IsOff", [] { PlayerPrefs::SetInt("VibrationIs", 2); },
                   "\"VibrationIs\" holds 2", EXPECT_INT("VibrationIs", 0)},
        StoredCase{"VibrationAsADecimalIsOff", [] { PlayerPrefs::SetFloat("VibrationIs", 1.0f); },
                   "\"VibrationIs\" holds a decimal number", EXPECT_INT("VibrationIs", 0)},
        StoredCase{"VolumeAboveOneIsOne", [] { PlayerPrefs::SetFloat("AudioVolume", 5.0f); },
                   "\"AudioVolume\"", [] { EXPECT_EQ(PlayerPrefs::GetFloat("AudioVolume"), 1.0f); }},
        StoredCase{"NegativeInfiniteVolumeIsZero",
                   [] { PlayerPrefs::SetFloat("AudioVolume", -std::numeric_limits<float>::infinity()); },
                   "\"AudioVolume\"", [] { EXPECT_EQ(PlayerPrefs::GetFloat("AudioVolume", 9.0f), 0.0f); }},
        StoredCase{"VolumeBetweenZeroAndOneIsKept", [] { PlayerPrefs::SetFloat("AudioVolume", 0.5f); },
                   nullptr, [] { EXPECT_EQ(PlayerPrefs::GetFloat("AudioVolume"), 0.5f); }},
        StoredCase{"FirstSessionOfAnotherKindIsReportedAndStillPresent",
                   [] { PlayerPrefs::SetString("FirstSession", "x"); }, "\"FirstSession\" holds text",
                   [] { EXPECT_TRUE(PlayerPrefs::HasKey("FirstSession")); }, true},
        StoredCase{"StrangerKeysAreReportedAndLeftAlone", [] { PlayerPrefs::SetInt("Levem", 12); },
                   "\"Levem\"", EXPECT_INT("Levem", 12), true},
        // Text written into the file by anyone: escaped, and cut to a short prefix.
        StoredCase{"HostileTextIsShownEscapedAndShort",
                   [] {
                       // The explicit length 10 keeps the bytes after the embedded NUL; without it
                       // the string would end after "a".
                       PlayerPrefs::SetString("Level",
                                              std::string("a\0b\x1b[2J\nc\xff", 10) + std::string(3000, 'x'));
                   },
                   "\"Level\" holds text "
                   "(\"a\\x00b\\x1B[2J\\x0Ac\\xFFxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                   "xxxxxxxxxxxxxxxxx...\")",
                   EXPECT_INT("Level", 1)}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// Keys are outside text as well; a store full of strange keys still gives one short line.
TEST(StoredKeysCheckStrangers, HostileKeysAreShownEscapedShortAndFew) {
    std::string pattern = (fs::temp_directory_path() / "slowshot-stored-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    ASSERT_TRUE(PlayerPrefs::Open(pattern));
    SoundStore();
    // Each key is two characters, 3000 k's and its number, so the number lies far beyond the cut
    // and the shown keys look alike.
    for (int i = 0; i < 12; ++i) PlayerPrefs::SetInt("\x1b]" + std::string(3000, 'k') + std::to_string(i), i);
    engine::LogCapture log;
    // Twelve unknown keys count as one problem, not twelve.
    EXPECT_EQ(StoredKeysCheck::Run(), 1);
    ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
    const std::string line = log.Lines()[0].text;
    // The cut leaves 80 characters of the key: ESC, the bracket and 78 k's. The escape is written
    // as four characters but counts as one.
    EXPECT_NE(line.find("(\"\\x1B]" + std::string(78, 'k') + "...\", "), std::string::npos) << line;
    // Twelve keys with two left over means ten are listed.
    EXPECT_NE(line.find(" and 2 more)"), std::string::npos) << line;
    // Ten shown keys of 88 characters with their separators take about 900, which leaves some 300
    // for the rest of the line.
    EXPECT_LT(line.size(), 1200u);
    PlayerPrefs::Close();
    fs::remove_all(pattern);
}

TEST(StoredKeysCheckMissing, AKeyEveryLaunchWritesMissingFromAWrittenStoreIsReported) {
    std::string pattern = (fs::temp_directory_path() / "slowshot-stored-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    ASSERT_TRUE(PlayerPrefs::Open(pattern));
    // Written out by hand because SoundStore would also set "Level". "Ids" is absent too, yet the
    // expected count stays 1, so its absence is not a problem here.
    PlayerPrefs::SetInt("FirstSession", 0);
    PlayerPrefs::SetInt("IsContinue", 0);
    PlayerPrefs::SetFloat("AudioVolume", 1.0f);
    PlayerPrefs::SetInt("VibrationIs", 1);
    PlayerPrefs::SetInt("LevelEnd", 0);
    PlayerPrefs::SetInt("Coins", 90);
    engine::LogCapture log;
    EXPECT_EQ(StoredKeysCheck::Run(), 1);
    EXPECT_TRUE(log.Contains("\"Level\" is missing")) << log.Text();
    PlayerPrefs::Close();

    // A first launch has nothing yet: no word.
    ASSERT_TRUE(PlayerPrefs::Open(fs::path(pattern) / "fresh"));
    // An empty store gives 0 where the partly filled one gave 1: a missing key counts only once
    // something has been written.
    EXPECT_EQ(StoredKeysCheck::Run(), 0);
    PlayerPrefs::Close();
    // Also removes the "fresh" store, which lies inside this directory.
    fs::remove_all(pattern);
}

}  // namespace
