// What the real executable does with inputs it cannot use: a file that is no regular file or is
// too big, a data directory that cannot hold a file, a trace on a full disk. One line each, and
// exit 2 for a refusal; a trace that cannot be written is said once and the run goes on.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Output {
    int code = -1;
    std::string text;  // standard error
};

Output RunGame(const std::string& args) {
    const fs::path err =
        fs::temp_directory_path() / ("slowshot-unusable-" + std::to_string(::getpid()) + ".txt");
    const std::string cmd = "SDL_AUDIODRIVER=dummy " + std::string(SLOWSHOT_BINARY) + " --headless " + args +
                            " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    Output o;
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(err);
    std::stringstream ss;
    ss << in.rdbuf();
    o.text = ss.str();
    fs::remove(err);
    return o;
}

class UnusableInput : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string Data(const std::string& name = "data") const {
        return " --frames 30 --data-dir " + (m_dir / name).string();
    }
    fs::path m_dir = fs::temp_directory_path() / ("slowshot-unusable-dir-" + std::to_string(::getpid()));
};

TEST_F(UnusableInput, ScriptsAndSettingsFilesAreReadOnlyAsRegularFilesUnderABound) {
    // A 200 MB settings file in the data directory (sparse: it takes no disk).
    fs::create_directories(m_dir / "big");
    {
        std::ofstream toml(m_dir / "big" / "slowshot.toml");
        toml << "[ads]\nenabled = false\n";
    }
    fs::resize_file(m_dir / "big" / "slowshot.toml", 200u << 20);
    const struct {
        std::string args;
        const char* said;
    } cases[] = {
        {"--config /dev/zero" + Data(), "'/dev/zero' is not a regular file"},
        {"--config " + (m_dir / "fifo").string() + Data(), "is not a regular file"},  // no hang
        {"--script /dev/zero" + Data(), "/dev/zero: is not a regular file"},
        {"--script " + (m_dir / "fifo").string() + Data(), "is not a regular file"},
        {Data("big"), "is 209715200 bytes; at most 1048576"},
    };
    for (const auto& c : cases) {
        const Output o = RunGame(c.args);
        EXPECT_EQ(o.code, 2) << c.args << "\n" << o.text;
        EXPECT_NE(o.text.find(c.said), std::string::npos) << c.args << "\n" << o.text;
    }
}

TEST_F(UnusableInput, ADataDirectoryThatCannotHoldAFileIsOneLineAndExit2) {
    std::ofstream(m_dir / "afile") << "x";
    for (const fs::path& dir : {m_dir / "afile", m_dir / "afile" / "below"}) {
        const Output o = RunGame("--frames 5 --data-dir " + dir.string());
        EXPECT_EQ(o.code, 2) << o.text;
        EXPECT_NE(o.text.find("slowshot: the data directory '" + dir.string() + "'"), std::string::npos)
            << o.text;
    }
}

TEST_F(UnusableInput, ATraceThatCannotBeWrittenIsSaidOnceAndThePlayGoesOn) {
    const Output o = RunGame("--trace /dev/full" + Data());
    EXPECT_EQ(o.code, 0) << o.text;
    std::size_t count = 0;
    for (std::size_t at = o.text.find("trace: writing '/dev/full' failed"); at != std::string::npos;
         at = o.text.find("trace: writing", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << o.text;
    EXPECT_NE(o.text.find("Slowshot stopping after 30 frames"), std::string::npos) << o.text;
}

}  // namespace
