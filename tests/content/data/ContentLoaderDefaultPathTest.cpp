// Which level file the game plays: the one named by --content ($SLOWSHOT_CONTENT), else an
// installed copy's own share/slowshot/levels.json, else the source tree's (a build tree). The
// designer's F5 reads the same one.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "content/DesignerReload.h"
#include "content/data/ContentLoader.h"
#include "engine/core/ShippedFiles.h"
#include "tests/content/ContentWorld.h"

namespace ContentTest {
namespace {

namespace fs = std::filesystem;

/// A pretend installed copy's data directory, and no $SLOWSHOT_CONTENT, for the test's length.
class ContentLoaderDefaultPath : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Shipped(), nullptr);  // the process's shared copy, read before the lookup moves
        m_dir = fs::temp_directory_path() / ("slowshot-installed-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "share");
        if (const char* env = std::getenv("SLOWSHOT_CONTENT")) m_savedEnv = env;
        ::unsetenv("SLOWSHOT_CONTENT");
    }
    void TearDown() override {
        engine::ShippedFiles::SetDirectories({});
        if (m_savedEnv) ::setenv("SLOWSHOT_CONTENT", m_savedEnv->c_str(), 1);
        fs::remove_all(m_dir);
    }

    fs::path m_dir;
    std::optional<std::string> m_savedEnv;
};

TEST_F(ContentLoaderDefaultPath, TheNamedFileThenTheInstalledOneThenTheSourceTrees) {
    const fs::path installed = m_dir / "share" / "levels.json";
    engine::ShippedFiles::SetDirectories({m_dir / "share"});

    // An installed copy whose data is missing still plays, from the build tree it came from.
    EXPECT_EQ(content::ContentLoader::DefaultPath(), content::ContentLoader::BuildTreePath());

    std::ofstream(installed) << "{}";
    EXPECT_EQ(content::ContentLoader::DefaultPath(), installed);

    ::setenv("SLOWSHOT_CONTENT", "/elsewhere/other.json", 1);
    EXPECT_EQ(content::ContentLoader::DefaultPath(), fs::path("/elsewhere/other.json"));
    ::setenv("SLOWSHOT_CONTENT", "", 1);  // set but empty counts as not set
    EXPECT_EQ(content::ContentLoader::DefaultPath(), installed);
}

TEST_F(ContentLoaderDefaultPath, AnInstalledCopysF5ReadsItsOwnFile) {
    const fs::path installed = m_dir / "share" / "levels.json";
    std::ofstream(installed) << "{\"version\": 1";  // cut short: refused, with its name
    engine::ShippedFiles::SetDirectories({m_dir / "share"});
    ContentWorld w(1);
    content::RegisterScenes(w.Engine(), Shipped());
    ASSERT_TRUE(w.Engine().LoadSceneNow(content::kLevelScene));
    content::DesignerReload& reload = content::DesignerReload::Attach(w.Engine(), Shipped());
    engine::LogCapture log;
    EXPECT_FALSE(reload.Reload());
    EXPECT_NE(reload.Problem().find(installed.string()), std::string::npos) << reload.Problem();
    EXPECT_FALSE(log.Contains(content::ContentLoader::BuildTreePath().string())) << log.Text();
}

}  // namespace
}  // namespace ContentTest
