// The sprite atlas, PNG writing and frame-time statistics: CPU only.

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/render/FrameTimeStats.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteAtlas.h"

namespace engine {
namespace {

std::vector<std::uint8_t> Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> px;
    // Four bytes per pixel in RGBA order, always opaque.
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, 255});
    return px;
}

TEST(SpriteAtlasTest, PacksPicturesWithoutOverlapAndFlipsRowsForGl) {
    Engine e;
    SpriteAtlas& atlas = SpriteAtlas::Get();
    // A picture whose top row is red and bottom row blue.
    std::vector<std::uint8_t> twoRows = Solid(4, 1, 255, 0, 0);
    const std::vector<std::uint8_t> blue = Solid(4, 1, 0, 0, 255);
    twoRows.insert(twoRows.end(), blue.begin(), blue.end());
    ASSERT_TRUE(atlas.Add("flag", 4, 2, twoRows));
    ASSERT_TRUE(atlas.Add("coin", 64, 64, Solid(64, 64, 255, 200, 0)));
    ASSERT_TRUE(atlas.Add("hand", 100, 30, Solid(100, 30, 255, 255, 255)));

    Vector2 lo, hi;
    ASSERT_TRUE(atlas.Find("flag", lo, hi));
    // GL samples v upwards: the texel at the picture's low v is its bottom (blue) row.
    auto texel = [&](Vector2 uv) {
        // The two axes scale differently because the texture is only as high as it needs to be.
        // Truncating gives the texel that contains the point, and the row times the width plus x,
        // times 4, is its first byte.
        const int x = int(uv.x * SpriteAtlas::kSize), y = int(uv.y * atlas.Height());
        return &atlas.Pixels()[(std::size_t(y) * SpriteAtlas::kSize + std::size_t(x)) * 4];
    };
    EXPECT_EQ(texel(lo)[2], 255);
    // Byte 0 is red and byte 2 above is blue. The high corner must still fall on a texel of the
    // picture itself, or this would read whatever lies next to it.
    EXPECT_EQ(texel(hi)[0], 255);
    // One shelf of pictures up to 64 high: a texture 128 high holds them, not the whole square.
    EXPECT_EQ(atlas.Height(), 128);
    EXPECT_EQ(atlas.Pixels().size(), std::size_t(SpriteAtlas::kSize) * 128 * 4);

    // Pictures do not overlap.
    struct Box {
        Vector2 lo, hi;
    };
    std::vector<Box> boxes;
    for (const char* name : {"flag", "coin", "hand"}) {
        ASSERT_TRUE(atlas.Find(name, lo, hi));
        boxes.push_back({lo, hi});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            // Two boxes are apart when a gap separates them on at least one axis. The comparison
            // is strict, so boxes that share a border coordinate count as overlapping.
            const bool apart = boxes[i].hi.x < boxes[j].lo.x || boxes[j].hi.x < boxes[i].lo.x ||
                               boxes[i].hi.y < boxes[j].lo.y || boxes[j].hi.y < boxes[i].lo.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }

    // Starts after the valid pictures, so the four lines counted below belong to the four
    // refusals, one each.
    LogCapture log;
    const std::uint32_t version = atlas.Version();
    EXPECT_FALSE(atlas.Add("", 2, 2, Solid(2, 2, 0, 0, 0)));
    // A 2 x 2 picture needs 16 bytes and this one brings 8.
    EXPECT_FALSE(atlas.Add("short", 2, 2, Solid(2, 1, 0, 0, 0)));
    EXPECT_FALSE(atlas.Add("huge", 5000, 2, {}));
    EXPECT_FALSE(atlas.AddFromFile("missing", "/nonexistent/picture.png"));
    EXPECT_EQ(log.Lines().size(), 4u) << log.Text();
    EXPECT_EQ(atlas.Version(), version);
    EXPECT_FALSE(atlas.Has("short"));
}

TEST(SpriteAtlasTest, AFullAtlasRefusesTheNewPictureAndKeepsTheOld) {
    Engine e;
    SpriteAtlas& atlas = SpriteAtlas::Get();
    const int big = SpriteAtlas::kMaxPicture;
    // A picture of the largest allowed size pushes the atlas to its full height, and what is left
    // cannot take even a 64 x 64 one.
    ASSERT_TRUE(atlas.Add("big", big, big, Solid(big, big, 1, 2, 3)));
    EXPECT_EQ(atlas.Height(), SpriteAtlas::kSize);
    LogCapture log;
    EXPECT_FALSE(atlas.Add("more", 64, 64, Solid(64, 64, 0, 0, 0)));
    EXPECT_TRUE(log.Contains("no room")) << log.Text();
    EXPECT_TRUE(atlas.Has("big"));
    EXPECT_FALSE(atlas.Has("more"));
}

TEST(ScreenshotTest, WritesAPngThatReadsBackTheSame) {
    const int w = 3, h = 2;
    // Every pixel differs from the others, so swapped rows, columns or channels would show in the
    // comparison.
    const std::vector<std::uint8_t> px = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,  255, 255,
                                          10,  20, 30, 255, 40, 50,  60, 255, 70, 80, 90,  255};
    const std::string path =
        (std::filesystem::path(::testing::TempDir()) / "slowshot-shot-test.png").string();
    ASSERT_TRUE(Screenshot::WritePng(path, w, h, px));
    int rw = 0, rh = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the bytes can be compared one to one
    // with the input.
    stbi_uc* back = stbi_load(path.c_str(), &rw, &rh, &channels, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + px.size()), px);
    stbi_image_free(back);
    std::remove(path.c_str());

    // Pixel (1, 1) starts at byte (1 * 3 + 1) * 4 = 16, where 40, 50, 60 stand.
    EXPECT_TRUE(Screenshot::PixelAt(px, w, h, 1, 1) == Color(40 / 255.0f, 50 / 255.0f, 60 / 255.0f, 1.0f));
    // x = 3 is just past the right edge; it must give clear, not the first pixel of the next row.
    EXPECT_TRUE(Screenshot::PixelAt(px, w, h, 3, 0) == Color::Clear());

    LogCapture log;
    // Three bytes where 3 x 2 pixels need 24. This and the folder that does not exist must each
    // log one line.
    EXPECT_FALSE(Screenshot::WritePng(path, w, h, {1, 2, 3}));
    EXPECT_FALSE(Screenshot::WritePng("/nonexistent-dir/x.png", w, h, px));
    EXPECT_EQ(log.Lines().size(), 2u) << log.Text();
}

TEST(FrameTimeStatsTest, MedianPercentileAndWorst) {
    EXPECT_EQ(FrameTimeStats::From({}).frames, 0);
    // The times are out of order, so the median is right only if they are ranked first.
    const FrameTimeStats odd = FrameTimeStats::From({0.003, 0.001, 0.002});
    EXPECT_DOUBLE_EQ(odd.median, 0.002);
    EXPECT_DOUBLE_EQ(odd.worst, 0.003);
    // An even count has two middle values, 2 ms and 3 ms, and the median is their mean.
    EXPECT_DOUBLE_EQ(FrameTimeStats::From({0.001, 0.002, 0.003, 0.004}).median, 0.0025);
    // 100 frames of 1 ms with five 10 ms hitches: the 95th is still 1 ms, the 96th a hitch.
    std::vector<double> frames(95, 0.001);
    frames.insert(frames.end(), 5, 0.010);
    const FrameTimeStats s = FrameTimeStats::From(frames);
    EXPECT_DOUBLE_EQ(s.p95, 0.001);
    EXPECT_DOUBLE_EQ(s.worst, 0.010);
    frames.push_back(0.010);
    // With 101 frames 95 % is 95.95, which rounds up to the 96th time. Only 95 frames are fast, so
    // that one is a hitch.
    EXPECT_DOUBLE_EQ(FrameTimeStats::From(frames).p95, 0.010);
    EXPECT_EQ(s.Describe(), "median 1.00 ms, p95 1.00 ms, worst 10.00 ms (100 frames)");
}

}  // namespace
}  // namespace engine
