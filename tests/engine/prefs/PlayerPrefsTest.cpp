/*
 * Drives the process-wide preferences facade through one whole life: use with no file, open on a
 * temporary directory, write, close and reopen. Every step works on the same static store, so the
 * order matters: the key written in memory first has to turn up in the file after the first Open.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(PlayerPrefsTest, TheFacadeUsesOneProcessWideStore) {
    std::string pattern = (fs::temp_directory_path() / "slowshot-playerprefs-XXXXXX").string();
    // mkdtemp replaces the X characters inside the string itself, so the pattern is the real
    // directory name only after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;

    {
        // Before Open: in memory with one log line, and the game goes on.
        LogCapture log;
        PlayerPrefs::SetInt("FirstSession", 0);
        EXPECT_TRUE(PlayerPrefs::HasKey("FirstSession"));
        EXPECT_EQ(PlayerPrefs::GetInt("Level"), 0);
        EXPECT_EQ(log.Count("in memory"), 1) << log.Text();
    }

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    PlayerPrefs::SetInt("Level", 3);
    PlayerPrefs::SetFloat("AudioVolume", 1.0f);
    PlayerPrefs::SetString("Ids", "{}");
    EXPECT_EQ(&PlayerPrefs::Store(), &PlayerPrefs::Store());
    EXPECT_EQ(PlayerPrefs::Store().FilePath(), dir / PrefsStore::kFileName);
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::Store().HasKey("Level"));

    ASSERT_TRUE(PlayerPrefs::Open(dir));
    EXPECT_TRUE(PlayerPrefs::HasKey("FirstSession"));  // written before Open, saved by it
    EXPECT_EQ(PlayerPrefs::GetInt("Level"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("AudioVolume"), 1.0f);
    EXPECT_EQ(PlayerPrefs::GetString("Ids"), "{}");
    // "Ids" holds a string, so an int read gives the caller's 4.
    EXPECT_EQ(PlayerPrefs::GetInt("Ids", 4), 4);
    EXPECT_EQ(PlayerPrefs::GetString("Coins", "none"), "none");
    PlayerPrefs::Close();

    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace engine
