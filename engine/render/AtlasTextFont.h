#pragma once
// The font atlas as the text layout of engine/ui reads it: the same metrics and glyph boxes,
// with the places of the glyphs in the atlas texture the renderer draws from.

#include "engine/render/FontAtlas.h"
#include "engine/ui/TextFont.h"

namespace engine {

class AtlasTextFont final : public TextFont {
public:
    /// `atlas` must outlive this.
    explicit AtlasTextFont(const FontAtlas& atlas) : m_atlas(atlas) {}

    bool Loaded() const override { return m_atlas.Loaded(); }
    float BakePixels() const override { return FontAtlas::kBakePixels; }
    bool FindGlyph(std::uint32_t codepoint, Glyph& out) const override;
    float Kerning(std::uint32_t left, std::uint32_t right) const override {
        return m_atlas.Kerning(left, right);
    }
    float Ascent() const override { return m_atlas.Ascent(); }
    float Descent() const override { return m_atlas.Descent(); }
    float LineHeight() const override { return m_atlas.LineHeight(); }
    float MeasureLine(std::string_view utf8, float pixelSize) const override {
        return m_atlas.MeasureLine(utf8, pixelSize);
    }
    std::uint32_t NextCodepoint(std::string_view utf8, std::size_t& i) const override {
        return FontAtlas::NextCodepoint(utf8, i);
    }

private:
    const FontAtlas& m_atlas;
};

}  // namespace engine
