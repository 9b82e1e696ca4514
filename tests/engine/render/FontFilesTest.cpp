// The interface font: a copy that carries its own (in a shipped-files directory) draws with it;
// one that carries none, or a file that is no font, falls back to the system's DejaVu Sans Bold.

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/ShippedFiles.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/FontFiles.h"
#include "tests/engine/render/RenderTestContext.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FontFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("slowshot-fonts-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "carried" / "fonts");
        fs::create_directories(m_dir / "broken" / "fonts");
        fs::create_directories(m_dir / "empty");
    }
    void TearDown() override {
        ShippedFiles::SetDirectories({});
        fs::remove_all(m_dir);
    }
    /// What the renderer logs as it starts with the shipped-files directories `dirs` ("" when
    /// there is no GL context here).
    std::string RendererStartLog(std::vector<fs::path> dirs, LogCapture& log) {
        ShippedFiles::SetDirectories(std::move(dirs));
        test::RenderTestContext context(GraphicsApi::OpenGL33, 64, 64);
        if (!context.SkipReason().empty()) return "";
        return log.Text();
    }

    fs::path m_dir;
};

TEST_F(FontFilesTest, CarriedCopiesComeFirstInTheirDirectoriesOrder) {
    ShippedFiles::SetDirectories({m_dir / "a", m_dir / "b"});
    const std::vector<fs::path> candidates = FontFiles::Candidates();
    ASSERT_GE(candidates.size(), 3u);
    EXPECT_EQ(candidates[0], m_dir / "a" / FontFiles::kShippedFont);
    EXPECT_EQ(candidates[1], m_dir / "b" / FontFiles::kShippedFont);
    EXPECT_EQ(candidates[2], fs::path(FontAtlas::kDefaultFontPath));
}

TEST_F(FontFilesTest, TheInterfaceDrawsWithACarriedFontAndFallsBackPastABrokenOne) {
    if (!fs::exists(FontAtlas::kDefaultFontPath)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    const fs::path carried = m_dir / "carried" / FontFiles::kShippedFont;
    const fs::path broken = m_dir / "broken" / FontFiles::kShippedFont;
    fs::copy_file(FontAtlas::kDefaultFontPath, carried);
    std::ofstream(broken) << "not a font";
    {
        LogCapture log;
        const std::string text = RendererStartLog({m_dir / "empty", m_dir / "carried"}, log);
        if (text.empty()) GTEST_SKIP() << "no offscreen GL context here";
        EXPECT_NE(text.find("glyphs of '" + carried.string() + "'"), std::string::npos) << text;
    }
    {
        LogCapture log;
        const std::string text = RendererStartLog({m_dir / "broken"}, log);
        EXPECT_NE(text.find("'" + broken.string() + "' is not a TrueType font"), std::string::npos) << text;
        EXPECT_NE(text.find(std::string("glyphs of '") + FontAtlas::kDefaultFontPath + "'"),
                  std::string::npos)
            << text;
    }
}

}  // namespace
}  // namespace engine
