/*
 * Stores a baked font atlas on disk and loads it back, so that later starts can skip the bake. The
 * file name comes from the font's name and bake size, while a hash of the font bytes and bake
 * settings, kept inside the file, decides whether the copy still applies. WriteCache() and
 * ReadCache() must agree on the order and width of every field, since the format is raw values
 * without tags. Reading checks everything into local containers before touching the atlas, and
 * writing goes through a temporary file.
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
// The most a cache file of those limits can hold.
constexpr std::size_t kMaxCacheBytes = 64 + std::size_t(kMaxGlyphs) * 41 + 95 * 95 * 4 +
                                       std::size_t(kMaxPairs) * 12 +
                                       std::size_t(FontAtlas::kAtlasWidth) * kMaxHeight;

// A local static is built on first use, so it does not depend on the initialization order of other
// globals. Access to the string is not synchronized.
std::string& CacheDirectory() {
    static std::string dir;
    return dir;
}

// Writes the value's bytes in the machine's own byte order. The type decides the width in the
// file, which is why callers cast counts to fixed-size integers.
template <typename T>
void Put(std::ostream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

void FontAtlas::SetCacheDirectory(const std::string& dir) {
    CacheDirectory() = dir;
}

std::string CacheFileFor(const std::string& fontPath) {
    // An empty result makes Load() skip both reading and writing a copy.
    if (CacheDirectory().empty()) return {};
    // Only the bare name is used: "a/Foo.ttf" becomes "fonts/Foo-48px.sdf". Fonts of the same name
    // in different folders share that file, and the key tells them apart.
    const std::string stem = std::filesystem::path(fontPath).stem().string();
    return (std::filesystem::path(CacheDirectory()) / "fonts" /
            (stem + "-" + std::to_string(int(FontAtlas::kBakePixels)) + "px.sdf"))
        .string();
}

std::uint64_t CacheKey(const std::vector<unsigned char>& fontBytes) {
    // FNV-1a's step on eight bytes at a time (a font is read at every start: byte by byte it was
    // a millisecond), then a final mix so every input bit reaches every output bit.
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](std::uint64_t word) {
        h ^= word;
        h *= 1099511628211ull;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= fontBytes.size(); i += 8) {
        std::uint64_t word = 0;
        // Copied rather than cast, because the byte buffer gives no promise about reading it as a
        // 64-bit object.
        std::memcpy(&word, fontBytes.data() + i, 8);
        mix(word);
    }
    // Collects the last 0 to 7 bytes, lowest first: 20 bytes make two full words and a tail of 4.
    // The missing bytes count as zero, and the size mixed in below separates such a file from one
    // that really ends in zeros.
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i + k < fontBytes.size(); ++k) tail |= std::uint64_t(fontBytes[i + k]) << (8 * k);
    mix(tail);
    // Settings are part of the key, so changing the version, bake size or atlas width makes
    // existing copies stale. The factor 1000 keeps fractions of a bake size; 48 goes in as 48000.
    for (std::uint64_t v : {std::uint64_t(kFontBakeVersion), std::uint64_t(FontAtlas::kBakePixels * 1000.0f),
                            std::uint64_t(FontAtlas::kAtlasWidth), std::uint64_t(fontBytes.size())})
        mix(v);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
}

bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, std::size_t maxBytes) {
    out.clear();
    // Opened at the end so that tellg() gives the size, which is checked against the limit before
    // any memory is reserved.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || std::uint64_t(size) > maxBytes) return false;
    out.resize(static_cast<std::size_t>(size));
    in.seekg(0);
    // A file that shrank since its size was taken fails here, and the partial data is dropped.
    if (!in.read(reinterpret_cast<char*>(out.data()), std::streamsize(out.size()))) {
        out.clear();
        return false;
    }
    // A file that grew meanwhile is read to its end (or to the most it may hold).
    for (char c; in.get(c);) {
        if (out.size() >= maxBytes) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<unsigned char>(c));
    }
    return true;
}

namespace {

/// Reads the cache file's fields in order from its bytes; any read past the end fails.
class Fields {
public:
    // Keeps a reference only: the byte vector must outlive this reader and stay unchanged.
    explicit Fields(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    template <typename T>
    bool Get(T& value) {
        return Copy(&value, sizeof value);
    }
    bool Copy(void* to, std::size_t n) {
        // m_at never exceeds the size, so the subtraction cannot wrap, whereas m_at + n could for
        // a huge n.
        if (n > m_bytes.size() - m_at) return false;
        std::memcpy(to, m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::vector<unsigned char>& m_bytes;
    std::size_t m_at = 0;
};

}  // namespace

// Any false return comes before the first member is assigned, so the caller can go straight on to
// a fresh bake.
bool FontAtlas::ReadCache(const std::string& file, std::uint64_t key) {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(file, bytes, kMaxCacheBytes)) return false;
    Fields in(bytes);
    char magic[4] = {};
    std::uint64_t storedKey = 0;
    std::uint32_t height = 0, glyphs = 0, pairs = 0;
    float ascent = 0, descent = 0, lineGap = 0;
    if (!in.Copy(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
    if (!in.Get(storedKey) || storedKey != key) return false;
    if (!in.Get(ascent) || !in.Get(descent) || !in.Get(lineGap) || !in.Get(height) || !in.Get(glyphs) ||
        !in.Get(pairs))
        return false;
    // The counts come from the file and drive loops and allocations, so they are bounded first. A
    // height or glyph count of 0 would give an atlas that Loaded() or the renderer could not use.
    if (height == 0 || height > kMaxHeight || glyphs == 0 || glyphs > kMaxGlyphs || pairs > kMaxPairs)
        return false;
    std::unordered_map<std::uint32_t, Glyph> glyphMap;
    for (std::uint32_t i = 0; i < glyphs; ++i) {
        std::uint32_t cp = 0;
        Glyph g;
        std::uint8_t visible = 0;
        // Read member by member, so struct padding never enters the format: 4 bytes of code point,
        // nine floats and the flag make the 41 bytes per glyph counted in kMaxCacheBytes.
        if (!in.Get(cp) || !in.Get(g.advance) || !in.Get(g.x0) || !in.Get(g.y0) || !in.Get(g.x1) ||
            !in.Get(g.y1) || !in.Get(g.uvMin.x) || !in.Get(g.uvMin.y) || !in.Get(g.uvMax.x) ||
            !in.Get(g.uvMax.y) || !in.Get(visible))
            return false;
        g.visible = visible != 0;
        glyphMap[cp] = g;
    }
    std::vector<float> ascii(95 * 95);
    if (!in.Copy(ascii.data(), ascii.size() * sizeof(float))) return false;
    std::unordered_map<std::uint64_t, float> kerning;
    for (std::uint32_t i = 0; i < pairs; ++i) {
        // 8 bytes of key and 4 of value, the 12 per pair in kMaxCacheBytes.
        std::uint64_t pair = 0;
        float k = 0;
        if (!in.Get(pair) || !in.Get(k)) return false;
        kerning[pair] = k;
    }
    // The width is not stored in the file; it is covered by the key. A height of 512 means 524288
    // bytes must follow.
    std::vector<std::uint8_t> pixels(std::size_t(kAtlasWidth) * height);
    if (!in.Copy(pixels.data(), pixels.size())) return false;
    if (!in.AtEnd()) return false;  // longer than it says: not ours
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

// Needs the pixels still in memory, so it has to run before ReleasePixels(); ReadCache() expects
// width times height bytes at the end.
void FontAtlas::WriteCache(const std::string& file, std::uint64_t key) const {
    std::error_code ec;
    // The error is not examined here: without the directory the stream below fails to open and the
    // flush check reports it.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Written aside and renamed over, so a reader never sees half a file.
    const std::string temporary = file + ".tmp" + std::to_string(::getpid());
    {
        // The inner scope closes the file before it is renamed. The process id in the name keeps
        // two processes from writing to the same temporary file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(kMagic, 4);
        Put(out, key);
        Put(out, m_ascent);
        Put(out, m_descent);
        Put(out, m_lineGap);
        Put(out, std::uint32_t(m_height));
        Put(out, std::uint32_t(m_glyphs.size()));
        Put(out, std::uint32_t(m_kerning.size()));
        // Map order is unspecified, so equal atlases may give files with different bytes; the
        // reader does not depend on the order.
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
        // Stream errors stick, so this one check covers a failed open and every write before it.
        if (!out.flush()) {
            Log::Warning("font: cannot write the baked copy '{}'; the font is baked again next start", file);
            out.close();
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    // Source and target share a directory, so the rename stays within one file system and replaces
    // an older copy in one step.
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        Log::Warning("font: cannot keep the baked copy '{}' ({}); the font is baked again next start", file,
                     ec.message());
        // Runs after the message is logged, because it overwrites `ec`.
        std::filesystem::remove(temporary, ec);
    }
}

}  // namespace engine
