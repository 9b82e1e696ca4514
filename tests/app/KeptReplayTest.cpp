// The replays the game keeps play their levels exactly through the real executable: the bot plays
// a few levels, and each kept replay, played with --replay, traces the lines its level traced
// (on the same frames, at the same times) and leaves the stored keys the level left. The
// longer sweep is scripts/replay-sweep.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/LevelReplay.h"
#include "app/LevelReplayLink.h"

namespace fs = std::filesystem;

namespace {

int RunGame(const std::string& args, const std::string& env = "") {
    const std::string cmd =
        "SDL_AUDIODRIVER=dummy " + env + " " + std::string(SLOWSHOT_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What a replay shares with its level: not the bot's notes (a replay has no bot), nor the ad
// network's lines and the analytics session (a replay's process starts both afresh in its first
// scene), nor the lines of a process's start and end.
bool Shared(const nlohmann::json& line) {
    const std::string type = line.value("type", "");
    if (type == "bot" || type == "ad" || type == "startup") return false;
    if (type == "analytics") {
        const std::string name = line.value("event", "");
        for (const char* skipped : {"$", "session_", "banner_", "interstitial_", "rewarded_"})
            if (name.rfind(skipped, 0) == 0) return false;
        return true;
    }
    if (type == "log") {
        const std::string text = line.value("text", "");
        for (const char* skipped :
             {"ad", "Ad ", "Banner", "Interstitial", "Rewarded", "analytics:", "AmplitudeManager",
              "Slowshot stopping", "prefs: opened", "prefs: closed", "vibration: no haptic device"})
            if (text.rfind(skipped, 0) == 0) return false;
        return true;
    }
    return !(type == "prefs" && line.value("key", "") == "FirstSession");
}

// Each level of a trace: its shared lines from its start to its end (which names the keys left).
std::vector<std::vector<std::string>> Levels(const fs::path& trace) {
    std::vector<std::vector<std::string>> levels;
    bool inLevel = false;
    std::ifstream in(trace);
    for (std::string text; std::getline(in, text);) {
        nlohmann::json line = nlohmann::json::parse(text);
        const bool marker = line.value("type", "") == "replay";
        if (marker && line.value("event", "") == "level_start") {
            levels.emplace_back();
            inLevel = true;
            continue;
        }
        if (!inLevel || !Shared(line)) continue;
        if (line.value("type", "") == "scene") {
            // The replay's process loads its level first; the run had loaded others before.
            line.erase("event");
            line.erase("loads");
        }
        levels.back().push_back(line.dump());
        if (marker && line.value("event", "") == "level_end") inLevel = false;
    }
    return levels;
}

std::vector<fs::path> Kept(const fs::path& data) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(data / "replays")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class KeptReplay : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("slowshot-kept-" + std::to_string(::getpid()) + "-" + std::string(GetParam()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "tmp");
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(KeptReplay, EachKeptLevelReplaysToTheFrame) {
    const std::string policy = GetParam();
    const fs::path data = m_dir / "data";
    ASSERT_EQ(RunGame("--headless --autoplay " + policy + " --levels 3 --data-dir " + data.string() +
                      " --trace " + (m_dir / "played.jsonl").string()),
              0);
    const std::vector<std::vector<std::string>> played = Levels(m_dir / "played.jsonl");
    const std::vector<fs::path> kept = Kept(data);
    ASSERT_EQ(kept.size(), played.size());
    ASSERT_GE(kept.size(), 3u);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i].filename().string());
        const fs::path trace = m_dir / ("replayed-" + std::to_string(i) + ".jsonl");
        // Its own temporary directory, to see that the throwaway store goes with the run.
        ASSERT_EQ(RunGame("--headless --replay " + kept[i].string() + " --trace " + trace.string(),
                          "TMPDIR=" + (m_dir / "tmp").string()),
                  0);
        EXPECT_TRUE(fs::is_empty(m_dir / "tmp"));
        const std::vector<std::vector<std::string>> replayed = Levels(trace);
        ASSERT_EQ(replayed.size(), 1u);
        const std::vector<std::string>& a = played[i];
        const std::vector<std::string>& b = replayed[0];
        ASSERT_GT(a.size(), 5u);
        for (std::size_t line = 0; line < a.size() && line < b.size(); ++line)
            ASSERT_EQ(b[line], a[line]) << "line " << line << " of the level";
        EXPECT_EQ(b.size(), a.size());
        // The last line is the level's end with the stored keys it left.
        EXPECT_NE(b.back().find("\"level_end\""), std::string::npos) << b.back();
    }
}

// A shared link carries the same level in its compact form, with the random source named by seed
// and draw count: played from it, each level traces what its file's replay traced.
TEST_P(KeptReplay, EachKeptLevelPlaysTheSameFromItsLinkForm) {
    const std::string policy = GetParam();
    const fs::path data = m_dir / "data";
    ASSERT_EQ(RunGame("--headless --autoplay " + policy + " --levels 3 --data-dir " + data.string() +
                      " --trace " + (m_dir / "played.jsonl").string()),
              0);
    const std::vector<std::vector<std::string>> played = Levels(m_dir / "played.jsonl");
    const std::vector<fs::path> kept = Kept(data);
    ASSERT_EQ(kept.size(), played.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(kept[i].filename().string());
        std::ifstream in(kept[i]);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::string problem;
        const std::optional<app::LevelReplay> level = app::LevelReplay::FromText(text, problem);
        ASSERT_TRUE(level) << problem;
        ASSERT_TRUE(level->randomOrigin) << "the kept file names its random source's origin";
        const std::optional<std::string> bytes = app::LevelReplayLink::ToBytes(*level);
        ASSERT_TRUE(bytes);
        const fs::path link = m_dir / ("link-" + std::to_string(i) + ".bin");
        std::ofstream(link, std::ios::binary) << *bytes;
        const fs::path trace = m_dir / ("linked-" + std::to_string(i) + ".jsonl");
        ASSERT_EQ(RunGame("--headless --replay " + link.string() + " --trace " + trace.string()), 0);
        const std::vector<std::vector<std::string>> replayed = Levels(trace);
        ASSERT_EQ(replayed.size(), 1u);
        EXPECT_EQ(replayed[0], played[i]);
    }
    // A link of another build is refused like a file of one.
    std::ifstream in(kept.front());
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::string problem;
    app::LevelReplay other = *app::LevelReplay::FromText(text, problem);
    other.build = "0.0.1";
    std::ofstream(m_dir / "other.bin", std::ios::binary) << *app::LevelReplayLink::ToBytes(other);
    EXPECT_EQ(RunGame("--headless --replay " + (m_dir / "other.bin").string()), 2);

    // As the page opens a link: --shared-replay plays it on its throwaway store, never opening the
    // data directory given; refused, it is one log line and the game plays on from that directory.
    const fs::path untouched = m_dir / "untouched";
    const fs::path sharedTrace = m_dir / "shared.jsonl";
    ASSERT_EQ(RunGame("--headless --shared-replay " + (m_dir / "link-0.bin").string() + " --data-dir " +
                      untouched.string() + " --trace " + sharedTrace.string()),
              0);
    EXPECT_EQ(Levels(sharedTrace).at(0), played[0]);
    EXPECT_FALSE(fs::exists(untouched));
    const fs::path refusedLog = m_dir / "refused.log";
    const std::string cmd = "SDL_AUDIODRIVER=dummy " + std::string(SLOWSHOT_BINARY) +
                            " --headless --frames 30 --shared-replay " + (m_dir / "other.bin").string() +
                            " --data-dir " + untouched.string() + " >/dev/null 2>" + refusedLog.string();
    const int status = std::system(cmd.c_str());
    ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    std::ifstream refused(refusedLog);
    const std::string said((std::istreambuf_iterator<char>(refused)), {});
    EXPECT_NE(said.find("was played by build 0.0.1; this is build"), std::string::npos);
    EXPECT_NE(said.find("the game starts as usual"), std::string::npos);
    EXPECT_TRUE(fs::exists(untouched / "prefs.sqlite3"));
}

INSTANTIATE_TEST_SUITE_P(EveryPolicy, KeptReplay, ::testing::Values("clear", "miss", "continue", "restart"));

TEST(KeptReplays, OnlyTheNewestStayAndAFolderThatCannotHoldThemLosesNothingElse) {
    const fs::path dir = fs::temp_directory_path() / ("slowshot-kept-bounds-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path data = dir / "data";
    fs::create_directories(data / "replays");
    std::ofstream(data / "replays" / "replay-19990101T000000.000Z-000-level-1.json.tmp") << "{";
    ASSERT_EQ(RunGame("--headless --autoplay miss --levels 12 --data-dir " + data.string()), 0);
    const std::vector<fs::path> kept = Kept(data);
    EXPECT_EQ(kept.size(), 10u);
    for (const fs::path& file : kept) EXPECT_EQ(file.extension(), ".json") << file;

    // A file where the folder should be: each level's replay fails in one log line, and the
    // level's progress is kept as always.
    const fs::path blocked = dir / "blocked";
    fs::create_directories(blocked);
    std::ofstream(blocked / "replays") << "not a folder";
    ASSERT_EQ(RunGame("--headless --autoplay --levels 2 --data-dir " + blocked.string() + " --trace " +
                      (dir / "blocked.jsonl").string()),
              0);
    std::ifstream in(dir / "blocked.jsonl");
    int warnings = 0;
    bool levelThree = false;
    for (std::string line; std::getline(in, line);) {
        warnings += line.find("level replay: cannot write") != std::string::npos;
        levelThree |= line.find("\"key\":\"Level\",\"kind\":\"int\",\"value\":3") != std::string::npos;
    }
    EXPECT_GE(warnings, 2);
    EXPECT_TRUE(levelThree);
    fs::remove_all(dir);
}

TEST(KeptReplays, AnotherBuildOrLevelFileOrNoReplayIsOneLineAndExitTwoAndAGoodOneSendsNothing) {
    const fs::path dir = fs::temp_directory_path() / ("slowshot-kept-refused-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path data = dir / "data";
    ASSERT_EQ(RunGame("--headless --autoplay --levels 1 --data-dir " + data.string()), 0);
    const fs::path good = Kept(data).front();
    std::ifstream in(good);
    const nlohmann::json doc = nlohmann::json::parse(in);
    struct Case {
        std::string name, text, says;
    };
    nlohmann::json otherBuild = doc, otherContent = doc;
    otherBuild["build"] = "0.0.1";
    otherContent["content_hash"] = "fnv1a64:0000000000000000";
    const std::vector<Case> cases = {{"build.json", otherBuild.dump(), "was played by build 0.0.1"},
                                     {"content.json", otherContent.dump(), "another level file"},
                                     {"text.json", "a replay, honestly", "is not a JSON object"},
                                     {"empty.json", "", "is not a JSON object"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / c.name) << c.text;
        const std::string err = (dir / (c.name + ".err")).string();
        const std::string cmd = "SDL_AUDIODRIVER=dummy " + std::string(SLOWSHOT_BINARY) +
                                " --headless --replay " + (dir / c.name).string() + " >/dev/null 2>" + err;
        const int status = std::system(cmd.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
        std::ifstream errors(err);
        const std::string said((std::istreambuf_iterator<char>(errors)), {});
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }

    // A good one plays, and sends nothing even where an analytics account is configured.
    const fs::path trace = dir / "good.jsonl";
    EXPECT_EQ(RunGame("--headless --replay " + good.string() + " --trace " + trace.string(),
                      "SLOWSHOT_ANALYTICS_API_KEY=0123456789abcdef0123456789abcdef "
                      "SLOWSHOT_ANALYTICS_ENDPOINT=http://127.0.0.1:9/batch"),
              0);
    std::ifstream lines(trace);
    const std::string text((std::istreambuf_iterator<char>(lines)), {});
    EXPECT_NE(text.find("a replay sends nothing"), std::string::npos);
    fs::remove_all(dir);
}

}  // namespace
