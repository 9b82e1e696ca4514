// The baked-font cache: a second load reads the copy and gives the same atlas; a damaged or
// foreign copy is reported and baked over.

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/FontAtlas.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Points the static cache directory at a folder of the test's own, so each test starts with no
// baked copy and the first Load has to bake.
class FontAtlasCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp at once but TearDown still runs; m_dir is then empty and
        // there is nothing to remove.
        if (!fs::exists(FontAtlas::kDefaultFontPath)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        m_dir = fs::temp_directory_path() /
                ("slowshot-font-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        FontAtlas::SetCacheDirectory(m_dir.string());
    }
    void TearDown() override {
        // The setting outlives the fixture, so it is put back before the folder goes.
        FontAtlas::SetCacheDirectory("");
        fs::remove_all(m_dir);
    }
    fs::path CacheFile() const { return m_dir / "fonts" / "DejaVuSans-Bold-48px.sdf"; }

    static void ExpectSame(const FontAtlas& a, const FontAtlas& b) {
        ASSERT_EQ(a.Height(), b.Height());
        EXPECT_EQ(a.Pixels(), b.Pixels());
        EXPECT_FLOAT_EQ(a.LineHeight(), b.LineHeight());
        // Two plain letters, the star U+2605 and the accented é cover glyphs inside and outside
        // ASCII.
        for (std::uint32_t cp : {std::uint32_t('A'), std::uint32_t('W'), 0x2605u, 0xE9u}) {
            const FontAtlas::Glyph* x = a.Find(cp);
            const FontAtlas::Glyph* y = b.Find(cp);
            ASSERT_TRUE(x && y);
            EXPECT_FLOAT_EQ(x->advance, y->advance);
            EXPECT_FLOAT_EQ(x->uvMax.x, y->uvMax.x);
            EXPECT_EQ(x->visible, y->visible);
        }
        EXPECT_FLOAT_EQ(a.Kerning('A', 'V'), b.Kerning('A', 'V'));
        EXPECT_FLOAT_EQ(a.MeasureLine("Level 12 — done", 30), b.MeasureLine("Level 12 — done", 30));
    }

    fs::path m_dir;
};

TEST_F(FontAtlasCacheTest, SecondLoadReadsTheBakedCopyAndMatchesTheBake) {
    FontAtlas baked;
    ASSERT_TRUE(baked.Load(FontAtlas::kDefaultFontPath));
    ASSERT_TRUE(fs::exists(CacheFile()));
    // Capture starts after the bake, so the line checked below can come only from the second load.
    LogCapture log;
    FontAtlas cached;
    ASSERT_TRUE(cached.Load(FontAtlas::kDefaultFontPath));
    EXPECT_TRUE(log.Contains("from the baked copy")) << log.Text();
    ExpectSame(baked, cached);
}

TEST_F(FontAtlasCacheTest, DamagedOrForeignCopyIsReportedAndBakedOver) {
    FontAtlas first;
    ASSERT_TRUE(first.Load(FontAtlas::kDefaultFontPath));
    // The size of a good copy; each spoiled one has to be back at this length after its reload.
    const auto size = fs::file_size(CacheFile());
    struct Case {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"truncated", [&] { fs::resize_file(CacheFile(), size / 2); }},
        {"another key",
         [&] {
             // Opening for both input and output keeps the existing content. One byte at offset 5
             // changes and the length does not, so a size check alone would miss it.
             std::fstream f(CacheFile(), std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(5);
             f.put('\x5A');
         }},
        {"not ours", [&] { std::ofstream(CacheFile(), std::ios::trunc) << "hello"; }},
    };
    // The cases share one file, and each reload writes a good copy for the next case to spoil.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.spoil();
        LogCapture log;
        FontAtlas again;
        ASSERT_TRUE(again.Load(FontAtlas::kDefaultFontPath));
        EXPECT_TRUE(log.Contains("baking again")) << log.Text();
        // The result must match the first bake, so nothing from the damaged copy has leaked into
        // the atlas.
        ExpectSame(first, again);
        EXPECT_EQ(fs::file_size(CacheFile()), size);  // written anew
    }
}

}  // namespace
}  // namespace engine
