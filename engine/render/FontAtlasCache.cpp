/*
 * Saves a baked atlas as one binary file and reads it back, so later starts can skip the bake.
 * CacheFileFor builds the path from the directory given to SetCacheDirectory, CacheKey hashes the
 * font bytes with the bake settings, and ReadCache accepts only a file that stores the same key.
 * The file holds bare values without names or tags, so ReadCache and WriteCache must handle the
 * same fields in the same order and widths.
 */
#include "engine/render/FontAtlasCache.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <unordered_map>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/render/FontAtlas.h"

namespace engine {
namespace {

constexpr char kMagic[4] = {'S', 'S', 'F', 'A'};
// A font atlas is at most 1024 x 4096 bytes and a few thousand glyphs and pairs; anything larger
// is a damaged file, not a font.
constexpr std::uint32_t kMaxHeight = 4096, kMaxGlyphs = 65536, kMaxPairs = 1u << 20;

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other globals.
std::string& CacheDirectory() {
    static std::string dir;
    return dir;
}

// Writes the value's bytes as they lie in memory, in the machine's byte order, so T has to be a
// plain type of fixed width.
template <typename T>
void Put(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

// False on a short read too, which is how a truncated file is noticed.
template <typename T>
bool Get(std::istream& in, T& value) {
    return bool(in.read(reinterpret_cast<char*>(&value), sizeof value));
}

}  // namespace

void FontAtlas::SetCacheDirectory(const std::string& dir) {
    CacheDirectory() = dir;
}

// Only the stem of the path goes into the name, for example "DejaVuSans-Bold-48px.sdf". Fonts with
// the same stem in different folders share one file, and the key tells them apart.
std::string CacheFileFor(const std::string& fontPath) {
    if (CacheDirectory().empty()) return {};
    const std::string stem = std::filesystem::path(fontPath).stem().string();
    return (std::filesystem::path(CacheDirectory()) / "fonts" /
            (stem + "-" + std::to_string(int(FontAtlas::kBakePixels)) + "px.sdf"))
        .string();
}

std::uint64_t CacheKey(const std::vector<unsigned char>& fontBytes) {
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](std::uint64_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    for (unsigned char b : fontBytes) mix(b);
    // The factor of 1000 keeps fractions of a bake size in the key: 48.0 is mixed in as 48000.
    for (std::uint64_t v : {std::uint64_t(kFontBakeVersion), std::uint64_t(FontAtlas::kBakePixels * 1000.0f),
                            std::uint64_t(FontAtlas::kAtlasWidth), std::uint64_t(fontBytes.size())}) {
        // Goes from the low byte up by shifting, so the key is the same on any byte order.
        for (int i = 0; i < 8; ++i) mix((v >> (8 * i)) & 0xFF);
    }
    return h;
}

// Reads everything into locals and moves them into the members only after the last check, so a
// file that fails halfway leaves nothing behind for Bake to trip over.
bool FontAtlas::ReadCache(const std::string& file, std::uint64_t key) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    std::uint64_t storedKey = 0;
    std::uint32_t height = 0, glyphs = 0, pairs = 0;
    float ascent = 0, descent = 0, lineGap = 0;
    // A file that could not be opened also ends here, since the read fails.
    if (!in.read(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
    if (!Get(in, storedKey) || storedKey != key) return false;
    if (!Get(in, ascent) || !Get(in, descent) || !Get(in, lineGap) || !Get(in, height) || !Get(in, glyphs) ||
        !Get(in, pairs))
        return false;
    // Checked before the counts drive loops and allocations. Zero pairs is valid, as a font may
    // have no kerning beyond the ASCII table.
    if (height == 0 || height > kMaxHeight || glyphs == 0 || glyphs > kMaxGlyphs || pairs > kMaxPairs)
        return false;
    std::unordered_map<std::uint32_t, Glyph> glyphMap;
    for (std::uint32_t i = 0; i < glyphs; ++i) {
        std::uint32_t cp = 0;
        Glyph g;
        // Read as a byte and compared with zero, because loading an arbitrary byte straight into a
        // bool is undefined.
        std::uint8_t visible = 0;
        if (!Get(in, cp) || !Get(in, g.advance) || !Get(in, g.x0) || !Get(in, g.y0) || !Get(in, g.x1) ||
            !Get(in, g.y1) || !Get(in, g.uvMin.x) || !Get(in, g.uvMin.y) || !Get(in, g.uvMax.x) ||
            !Get(in, g.uvMax.y) || !Get(in, visible))
            return false;
        g.visible = visible != 0;
        glyphMap[cp] = g;
    }
    // No count is stored for this table; its size is fixed by Bake.
    std::vector<float> ascii(95 * 95);
    if (!in.read(reinterpret_cast<char*>(ascii.data()), std::streamsize(ascii.size() * sizeof(float))))
        return false;
    std::unordered_map<std::uint64_t, float> kerning;
    for (std::uint32_t i = 0; i < pairs; ++i) {
        std::uint64_t pair = 0;
        float k = 0;
        if (!Get(in, pair) || !Get(in, k)) return false;
        kerning[pair] = k;
    }
    // The height limit above caps this at 1024 * 4096 bytes, 4 MiB.
    std::vector<std::uint8_t> pixels(std::size_t(kAtlasWidth) * height);
    if (!in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()))) return false;
    char extra = 0;
    if (in.read(&extra, 1)) return false;  // longer than it says: not ours
    m_glyphs = std::move(glyphMap);
    m_asciiKerning = std::move(ascii);
    m_kerning = std::move(kerning);
    m_pixels = std::move(pixels);
    m_height = int(height);
    m_ascent = ascent;
    m_descent = descent;
    m_lineGap = lineGap;
    return true;
}

// Needs the pixels still in memory: after ReleasePixels the file would be shorter than its height
// promises. Load calls it straight after Bake.
void FontAtlas::WriteCache(const std::string& file, std::uint64_t key) const {
    std::error_code ec;
    // The error is not checked here; without the directory the stream fails to open and the flush
    // below reports it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Written aside and renamed over, so a reader never sees half a file.
    const std::string temporary = file + ".tmp" + std::to_string(::getpid());
    {
        // The process id in the name keeps two running programs off each other's temporary file.
        // The stream closes at the end of this block, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(kMagic, 4);
        Put(out, key);
        Put(out, m_ascent);
        Put(out, m_descent);
        Put(out, m_lineGap);
        // The casts fix the width at four bytes, matching what ReadCache reads; a plain size_t
        // could take eight.
        Put(out, std::uint32_t(m_height));
        Put(out, std::uint32_t(m_glyphs.size()));
        Put(out, std::uint32_t(m_kerning.size()));
        for (const auto& [cp, g] : m_glyphs) {
            Put(out, cp);
            for (float v : {g.advance, g.x0, g.y0, g.x1, g.y1, g.uvMin.x, g.uvMin.y, g.uvMax.x, g.uvMax.y})
                Put(out, v);
            Put(out, std::uint8_t(g.visible ? 1 : 0));
        }
        out.write(reinterpret_cast<const char*>(m_asciiKerning.data()),
                  std::streamsize(m_asciiKerning.size() * sizeof(float)));
        for (const auto& [pair, k] : m_kerning) {
            Put(out, pair);
            Put(out, k);
        }
        out.write(reinterpret_cast<const char*>(m_pixels.data()), std::streamsize(m_pixels.size()));
        // Stream errors stick, so this one check covers the open and all the writes before it.
        if (!out.flush()) {
            Log::Warning("font: cannot write the baked copy '{}'; the font is baked again next start", file);
            out.close();
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        Log::Warning("font: cannot keep the baked copy '{}' ({}); the font is baked again next start", file,
                     ec.message());
        // Reuses `ec`, so it has to come after the message is logged.
        std::filesystem::remove(temporary, ec);
    }
}

}  // namespace engine
