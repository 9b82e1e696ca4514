// The shipped-files lookup: the first directory that holds the file wins, and only a regular
// file counts.

#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/ShippedFiles.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Works in a directory tree of its own, named by process id, so test processes running at once do
// not share files.
class ShippedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("slowshot-shipped-" + std::to_string(::getpid()));
        // Process ids get reused, so a tree left by a run that never reached TearDown is cleared
        // first.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "first");
        fs::create_directories(m_dir / "second");
    }
    void TearDown() override {
        // The directory list is static state that would outlive the test; NoDirectoriesFindNothing
        // counts on it being empty.
        ShippedFiles::SetDirectories({});
        fs::remove_all(m_dir);
    }
    void Write(const fs::path& relative) {
        // An ofstream creates no directories, so "second/fonts/a.ttf" needs second/fonts made
        // first.
        fs::create_directories((m_dir / relative).parent_path());
        std::ofstream(m_dir / relative) << "x";
    }

    fs::path m_dir;
};

TEST_F(ShippedFilesTest, TheFirstDirectoryHoldingTheFileWins) {
    Write("second/levels.json");
    Write("second/fonts/a.ttf");
    Write("first/fonts/a.ttf");
    // "missing" is never created: the lookup has to step over it and go on to the next directory.
    ShippedFiles::SetDirectories({m_dir / "missing", m_dir / "first", m_dir / "second"});
    EXPECT_EQ(ShippedFiles::Find("levels.json"), m_dir / "second" / "levels.json");
    EXPECT_EQ(ShippedFiles::Find("fonts/a.ttf"), m_dir / "first" / "fonts" / "a.ttf");
    EXPECT_EQ(ShippedFiles::Find("nothing.json"), std::nullopt);
}

TEST_F(ShippedFilesTest, ADirectoryOfTheFilesNameIsNoFile) {
    fs::create_directories(m_dir / "first" / "levels.json");
    Write("second/levels.json");
    ShippedFiles::SetDirectories({m_dir / "first", m_dir / "second"});
    EXPECT_EQ(ShippedFiles::Find("levels.json"), m_dir / "second" / "levels.json");
}

TEST_F(ShippedFilesTest, NoDirectoriesFindNothing) {
    // The file does exist, so nullopt comes from the empty list.
    Write("first/levels.json");
    EXPECT_EQ(ShippedFiles::Find("levels.json"), std::nullopt);
}

}  // namespace
}  // namespace engine
