/*
 * Checks that ReadBoundedFile returns the text of a regular file within the byte limit and
 * otherwise gives no text but a problem message, using real files, a FIFO, a device and a
 * directory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/BoundedFile.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(BoundedFile, ReadsARegularFileUpToTheBoundAndRefusesEverythingElseAtOnce) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const fs::path dir = fs::path(::testing::TempDir()) / ("slowshot-bounded-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ten.txt") << "0123456789";
    std::ofstream(dir / "empty.txt");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    // The limit is inclusive: ten bytes pass at 10 and are refused at 9 below.
    EXPECT_EQ(ReadBoundedFile(dir / "ten.txt", 10).text, "0123456789");
    // An empty file yields an empty string, which differs from the missing text of a refusal.
    EXPECT_EQ(ReadBoundedFile(dir / "empty.txt", 10).text, "");
    const struct {
        fs::path path;
        const char* problem;
    } refused[] = {
        {dir / "ten.txt", "is 10 bytes; at most 9"},
        {dir / "fifo", "is not a regular file"},  // never waits for a writer
        {"/dev/zero", "is not a regular file"},
        {dir, "is not a regular file"},
        {dir / "missing", "cannot be opened"},
    };
    for (const auto& r : refused) {
        const BoundedFileRead read = ReadBoundedFile(r.path, 9);
        EXPECT_FALSE(read.text) << r.path;
        EXPECT_NE(read.problem.find(r.problem), std::string::npos) << r.path << ": " << read.problem;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace engine
