#pragma once
// The baked-font cache of FontAtlas: where a baked copy of a font lives and the key that says it
// was made from the same font bytes and the same bake.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Bump whenever the bake changes (code points, padding, edge value, packing, file layout), so
/// copies from an older build are baked over instead of read.
inline constexpr std::uint32_t kFontBakeVersion = 2;

/// The cache file for the font at `fontPath` in the cache directory (named after the font and the
/// bake size); empty when no cache directory is set.
std::string CacheFileFor(const std::string& fontPath);
/// A 64-bit hash of the font's bytes (eight at a time), mixed with the bake version and sizes.
std::uint64_t CacheKey(const std::vector<unsigned char>& fontBytes);
/// The whole of a file in one read; false (and `out` empty) when it cannot be read or holds more
/// than `maxBytes`.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& out, std::size_t maxBytes);

}  // namespace engine
