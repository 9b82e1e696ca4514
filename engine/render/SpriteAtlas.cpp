/*
 * Packs named RGBA pictures into one atlas and answers where each one lies. An accepted change
 * goes through AddShared, which checks the picture, stores it and repacks everything. Repacking
 * can move any picture and change the height, so coordinates from Find hold only until Version
 * changes. The combined pixels are painted lazily, when Pixels is called.
 */
#include "engine/render/SpriteAtlas.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr int kPadding = 2;  // between pictures, so linear filtering never bleeds a neighbour in
}

bool SpriteAtlas::Add(const std::string& name, int width, int height, std::vector<std::uint8_t> rgba) {
    return AddShared(name, width, height, std::make_shared<const std::vector<std::uint8_t>>(std::move(rgba)));
}

bool SpriteAtlas::AddShared(const std::string& name, int width, int height,
                            std::shared_ptr<const std::vector<std::uint8_t>> rgba) {
    if (name.empty()) {
        Log::Error("sprite atlas: a picture needs a name; refused");
        return false;
    }
    if (width < 1 || height < 1 || width > kMaxPicture || height > kMaxPicture) {
        Log::Error("sprite atlas: picture '{}' is {}x{}, outside 1..{} a side; refused", name, width, height,
                   kMaxPicture);
        return false;
    }
    // Null pixels count as 0 bytes, which never matches since the smallest picture needs 4. This
    // keeps stored pixel pointers non-null.
    const std::size_t bytes = rgba ? rgba->size() : 0;
    if (bytes != std::size_t(width) * std::size_t(height) * 4) {
        Log::Error("sprite atlas: picture '{}' has {} bytes for {}x{} RGBA; refused", name, bytes, width,
                   height);
        return false;
    }
    auto previous = m_pictures.find(name);
    Picture old;
    const bool replacing = previous != m_pictures.end();
    // The old picture is kept aside so that a failed repack can put it back.
    if (replacing) old = std::move(previous->second);
    m_pictures[name] = Picture{width, height, std::move(rgba), 0, 0};
    if (!Repack()) {
        Log::Error("sprite atlas: no room for picture '{}' ({}x{}); refused", name, width, height);
        if (replacing) {
            m_pictures[name] = std::move(old);
        } else {
            m_pictures.erase(name);
        }
        // The failed attempt may have already moved some pictures, so the restored set is packed
        // again. This raises the version even though the picture was refused.
        Repack();
        return false;
    }
    return true;
}

bool SpriteAtlas::AddFromFile(const std::string& name, const std::string& path) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks stb_image for RGBA whatever the file holds, matching the size check in
    // AddShared.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        Log::Error("sprite atlas: cannot read picture '{}' from '{}' ({})", name, path,
                   stbi_failure_reason());
        return false;
    }
    std::vector<std::uint8_t> rgba(data, data + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(data);
    return Add(name, w, h, std::move(rgba));
}

bool SpriteAtlas::Find(const std::string& name, Vector2& uvMin, Vector2& uvMax) const {
    auto it = m_pictures.find(name);
    if (it == m_pictures.end()) return false;
    const Picture& p = it->second;
    const float s = 1.0f / float(kSize), t = 1.0f / float(m_height);
    // Half a texel in from the edges keeps the border pixels from blending with the padding.
    uvMin = {(float(p.x) + 0.5f) * s, (float(p.y) + 0.5f) * t};
    uvMax = {(float(p.x + p.width) - 0.5f) * s, (float(p.y + p.height) - 0.5f) * t};
    return true;
}

// Fills rows from left to right and opens a new one when the width runs out. With pictures 500
// wide, two fit at x 2 and 504; a third would need 1006 + 500 + 2 pixels, beyond 1024, so it
// starts the next shelf. On false, positions may be half updated and the caller must repack.
bool SpriteAtlas::Repack() {
    // Shelves, tallest pictures first.
    std::vector<Picture*> order;
    order.reserve(m_pictures.size());
    for (auto& [name, p] : m_pictures) order.push_back(&p);
    // Tallest first means the first picture on a shelf sets its height, so little space is lost
    // above the others.
    std::sort(order.begin(), order.end(), [](const Picture* a, const Picture* b) {
        return a->height != b->height ? a->height > b->height : a->width > b->width;
    });
    int x = kPadding, y = kPadding, shelf = 0;
    for (Picture* p : order) {
        if (x + p->width + kPadding > kSize) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        if (y + p->height + kPadding > kSize) return false;
        p->x = x;
        p->y = y;
        x += p->width + kPadding;
        shelf = std::max(shelf, p->height);
    }
    // Includes the bottom and top padding: one picture 100 high uses 2 + 100 + 2 = 104, so the
    // height doubles from 64 to 128.
    const int used = y + shelf + kPadding;
    m_height = kMinHeight;
    while (m_height < used && m_height < kSize) m_height *= 2;
    m_pixelsStale = true;
    ++m_version;
    return true;
}

const std::vector<std::uint8_t>& SpriteAtlas::Pixels() const {
    // The returned reference is to a cache that a later call repaints after a change, so copy it
    // to keep a snapshot.
    if (m_pixelsStale) Paint();
    return m_pixels;
}

void SpriteAtlas::Paint() const {
    // Clears everything to transparent black, so padding and places left by moved pictures hold no
    // old pixels.
    m_pixels.assign(std::size_t(kSize) * std::size_t(m_height) * 4, 0);
    for (const auto& [name, p] : m_pictures) {
        for (int row = 0; row < p.height; ++row) {
            // Source rows run from the top; atlas rows from the bottom.
            const std::uint8_t* src =
                p.rgba->data() + std::size_t(p.height - 1 - row) * std::size_t(p.width) * 4;
            std::uint8_t* dst = m_pixels.data() + (std::size_t(p.y + row) * kSize + std::size_t(p.x)) * 4;
            std::memcpy(dst, src, std::size_t(p.width) * 4);
        }
    }
    m_pixelsStale = false;
}

}  // namespace engine
