// A recording made by the real executable replays on the real executable to the frame: the bot
// plays with --record, the record is replayed with --script from a copy of the same store, and
// the two runs trace the same lines on the same frames and leave the same store.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"

namespace fs = std::filesystem;

namespace {

int RunGame(const std::string& args) {
    const std::string cmd =
        "SDL_AUDIODRIVER=dummy " + std::string(SLOWSHOT_BINARY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every trace line both runs must share: the bot's own notes are left out (the replay has no
// bot), and so is the analytics session's id, which is the wall clock's.
std::vector<std::string> SharedTrace(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"type\":\"bot\"") != std::string::npos) continue;
        if (line.find("analytics: session ") != std::string::npos) continue;
        lines.push_back(line);
    }
    return lines;
}

std::string StoreText(const fs::path& dir) {
    engine::PrefsStore store;
    if (!store.Open(dir)) return "(cannot be opened)";
    std::ostringstream text;
    for (const std::string& key : store.Keys()) {
        text << key << '=';
        switch (store.KindOf(key).value_or(engine::PrefsStore::Kind::Int)) {
            case engine::PrefsStore::Kind::Int:
                text << store.GetInt(key);
                break;
            case engine::PrefsStore::Kind::Float:
                text << store.GetFloat(key);
                break;
            case engine::PrefsStore::Kind::String:
                text << store.GetString(key);
                break;
        }
        text << '\n';
    }
    return text.str();
}

// A store that starts level `level` on a layout of its own, as a player reaching it would have.
void MakeStoreAtLevel(const fs::path& dir, int level) {
    ASSERT_EQ(RunGame("--headless --frames 1 --data-dir " + dir.string()), 0);
    engine::PrefsStore store;
    ASSERT_TRUE(store.Open(dir));
    store.BeginBatch();
    store.SetInt("Level", level);
    store.SetInt("LevelEnd", 1);
    ASSERT_TRUE(store.EndBatch());
}

class Replay : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("slowshot-replay-" + std::to_string(::getpid()) + "-" + std::string(GetParam()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_P(Replay, ABotRunReplaysToTheFrameFromSeveralStartLevels) {
    const std::string policy = GetParam();
    for (const int level : {1, 12, 57}) {
        SCOPED_TRACE("policy " + policy + ", from level " + std::to_string(level));
        const fs::path start = m_dir / ("start-" + std::to_string(level));
        const fs::path data = m_dir / "data";  // both runs use one path: it shows in the trace
        const fs::path record = m_dir / "input.txt";
        MakeStoreAtLevel(start, level);

        fs::remove_all(data);
        fs::copy(start, data, fs::copy_options::recursive);
        ASSERT_EQ(RunGame("--headless --autoplay " + policy + " --levels 2 --data-dir " + data.string() +
                          " --record " + record.string() + " --trace " + (m_dir / "played.jsonl").string()),
                  0);
        const std::string played = StoreText(data);

        // No --seed was given: the record names the one it was played with.
        std::ifstream in(record);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::size_t at = text.find("--seed ");
        ASSERT_NE(at, std::string::npos) << text;
        const std::string seed = text.substr(at + 7, text.find(' ', at + 7) - at - 7);

        fs::remove_all(data);
        fs::copy(start, data, fs::copy_options::recursive);
        ASSERT_EQ(RunGame("--headless --seed " + seed + " --script " + record.string() + " --data-dir " +
                          data.string() + " --trace " + (m_dir / "replayed.jsonl").string()),
                  0);
        EXPECT_EQ(StoreText(data), played);
        const std::vector<std::string> a = SharedTrace(m_dir / "played.jsonl");
        const std::vector<std::string> b = SharedTrace(m_dir / "replayed.jsonl");
        ASSERT_GT(a.size(), 20u);
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
            ASSERT_EQ(b[i], a[i]) << "line " << i << " of the trace";
        EXPECT_EQ(b.size(), a.size());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryPolicy, Replay, ::testing::Values("clear", "miss", "continue", "restart"));

TEST(ReplayRefusals, AScriptIsNeverRecordedOverItselfNorPlayedBesideTheBot) {
    const fs::path dir =
        fs::temp_directory_path() / ("slowshot-replay-refusals-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "input.txt";
    std::ofstream(script) << "0.5 down 360 900\n0.6 up\n";
    const std::string data = " --headless --frames 5 --data-dir " + (dir / "data").string();
    EXPECT_EQ(RunGame("--script " + script.string() + " --record " + script.string() + data), 2);
    EXPECT_EQ(
        RunGame("--script " + script.string() + " --record " + (dir / "." / "input.txt").string() + data), 2);
    std::ifstream in(script);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "0.5 down 360 900\n0.6 up\n");
    EXPECT_EQ(RunGame("--autoplay --script " + script.string() + data), 2);
    EXPECT_EQ(RunGame("--script " + script.string() + " --record " + (dir / "again.txt").string() + data), 0);
    fs::remove_all(dir);
}

}  // namespace
