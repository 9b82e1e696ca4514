#pragma once
// The named pictures an Image can show (Sprite::Named): RGBA pixels given by content (drawn in
// code or loaded from PNG files), packed into one texture so the whole interface draws in one
// call. CPU side only; the renderer uploads it after each change. One atlas per engine.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

namespace engine {

class SpriteAtlas : public EngineModule {
public:
    /// Width of the atlas texture in pixels and the most its height grows to; a picture may be at
    /// most this big (less padding).
    static constexpr int kSize = 1024;
    /// Largest side of one picture.
    static constexpr int kMaxPicture = kSize - 4;

    /// The current engine's atlas (created on first use).
    static SpriteAtlas& Get() { return Engine::Current().GetModule<SpriteAtlas>(); }

    /// Adds or replaces `name`: `width` x `height` RGBA8 pixels, rows from the top. Refused
    /// (logged) for an empty name, a size outside 1..kMaxPicture, a pixel count that does not
    /// match, or when the atlas is full.
    bool Add(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba);
    /// The same with pixels the caller keeps as well (painted once per process, given to every
    /// engine's atlas): shared, not copied. Null pixels are refused like a wrong count.
    bool AddShared(const std::string& name, int width, int height,
                   std::shared_ptr<const std::vector<std::uint8_t>> rgba);
    /// Adds a PNG (or any format stb_image reads). Refused (logged) when the file cannot be read.
    bool AddFromFile(const std::string& name, const std::string& path);
    bool Has(const std::string& name) const { return m_pictures.count(name) != 0; }

    /// Texture coordinates of a picture: (u0, v0) at its bottom left, (u1, v1) at its top right,
    /// v up as GL samples them. False when there is no such picture.
    bool Find(const std::string& name, Vector2& uvMin, Vector2& uvMax) const;

    /// No picture yet.
    bool Empty() const { return m_pictures.empty(); }
    /// Height of the texture the pictures are packed into: the smallest power of two that holds
    /// them, up to kSize, so a few pictures do not cost the driver a kSize x kSize texture. (A
    /// power of two, so a texture coordinate scaled by a change of height stays exact.)
    int Height() const { return m_height; }
    /// Calls `place(x, y, width, height, rgba)` for every picture: its bottom-left corner in the
    /// atlas (y up) and its pixels, rows from the top. The renderer uploads picture by picture
    /// from these, so no packed copy of the atlas is kept beside the texture.
    template <typename Place>
    void ForEachPicture(Place&& place) const {
        for (const auto& [name, p] : m_pictures) place(p.x, p.y, p.width, p.height, p.rgba->data());
    }
    /// The packed pixels, kSize x Height() RGBA8, row 0 at the bottom (what the texture holds); empty
    /// before the first picture. Painted on the first call after a change, and kept until the
    /// next one: for tools and tests, which look at the atlas as a whole.
    const std::vector<std::uint8_t>& Pixels() const;
    /// Bumped by every change, so the renderer knows to upload again.
    std::uint32_t Version() const { return m_version; }

private:
    struct Picture {
        int width = 0, height = 0;
        std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // never null
        int x = 0, y = 0;  // place in the atlas (bottom-left corner, y up)
    };
    bool Repack();
    void Paint() const;

    std::unordered_map<std::string, Picture> m_pictures;
    mutable std::vector<std::uint8_t> m_pixels;
    mutable bool m_pixelsStale = false;
    std::uint32_t m_version = 0;
    static constexpr int kMinHeight = 64;
    int m_height = kMinHeight;
};

}  // namespace engine
