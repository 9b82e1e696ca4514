// The trace file under a disk that fills up: one log line, whole lines kept, the run goes on.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(TraceFile, ADeviceThatTakesNothingIsOneLineAndTheTraceStops) {
    LogCapture log;
    ASSERT_TRUE(Trace::Open("/dev/full"));
    // The first line that fails is a log line: the log's sink is busy writing it then.
    Log::Info("a line for the trace");
    for (int i = 0; i < 5; ++i) Trace::Emit("probe", {{"i", i}});
    EXPECT_EQ(log.Count("trace: writing '/dev/full' failed"), 1) << log.Text();
    EXPECT_FALSE(Trace::Enabled());
    Trace::Close();
}

// A file that may grow no further (as a full disk): the line that did not fit is taken back.
TEST(TraceFile, AFileThatCannotGrowEndsAtItsLastWholeLine) {
    const fs::path path = fs::path(::testing::TempDir()) / ("slowshot-trace-" + std::to_string(::getpid()));
    LogCapture log;
    ASSERT_TRUE(Trace::Open(path.string()));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 100; ++i) Trace::Emit("probe", {{"i", i}, {"padding", std::string(37, 'x')}});
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    Trace::Close();

    EXPECT_EQ(log.Count("trace: writing"), 1) << log.Text();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), 1000u);
    EXPECT_EQ(text.back(), '\n') << "cut mid-line";
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
    EXPECT_GT(count, 3);
    fs::remove(path);
}

}  // namespace
}  // namespace engine
