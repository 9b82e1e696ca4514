// The shipped game with the bot, through the real executable: `--autoplay --levels 2` plays the
// first two levels of a fresh installation headless (start button, the tutorial shot, the next
// button and its interstitial) and quits with exit code 0; the trace says what the bot did.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

TEST(AppAutoplay, PlaysTwoShippedLevelsInARowAndQuits) {
    const fs::path dir = fs::temp_directory_path() / ("slowshot-autoplay-app-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path trace = dir / "trace.jsonl";
    const std::string cmd = std::string(SLOWSHOT_BINARY) + " --headless --autoplay --levels 2 --data-dir " +
                            (dir / "data").string() + " --trace " + trace.string() + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::vector<nlohmann::json> ends;
    std::vector<std::string> taps;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("type", "") != "bot") continue;
        if (j["event"] == "level_end") ends.push_back(j);
        if (j["event"] == "tap") taps.push_back(j["what"]);
    }
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0]["level"], 1);
    EXPECT_EQ(ends[1]["level"], 2);
    for (const auto& e : ends) EXPECT_TRUE(e["cleared"].get<bool>()) << e.dump();
    ASSERT_FALSE(taps.empty());
    EXPECT_EQ(taps.front(), "start");
    EXPECT_NE(std::find(taps.begin(), taps.end(), "next"), taps.end());
    fs::remove_all(dir);
}

}  // namespace
