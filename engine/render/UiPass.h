#pragma once
// Draws the screen-space interface over the frame: every root canvas in drawing order, and in
// each the enabled graphics of active objects, parents before children (engine/ui Canvas order).
// Images become one quad each whose shape (rectangle, rounded rectangle, circle, ring, atlas
// picture) and fill (horizontal, vertical, radial) the fragment shader cuts out, antialiased;
// labels become glyph quads from the font's distance field, as engine/ui's text layout places
// them (rich-text runs, line breaks, word wrap, 9-way alignment). Everything goes into one vertex
// stream, drawn in order as runs of quads that share a shader: plain rectangles, shapes and
// glyphs have shaders of their own code only (software rasterisers pay for every branch of a
// shader at every pixel, and full-screen panels are plain rectangles), the rest the full one. Label layouts
// are kept until the label changes, so a still interface allocates nothing.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/AtlasTextFont.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/GraphicsApi.h"
#include "engine/render/RenderStats.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/StreamBuffer.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Camera;
class Canvas;
class Image;
class Text;

class UiPass {
public:
    /// Floats per vertex: position 2, local 2, half size 2, colour 4, shape 4, fill 4, uv 2.
    static constexpr int kVertexFloats = 20;

    UiPass() = default;
    ~UiPass();
    UiPass(const UiPass&) = delete;
    UiPass& operator=(const UiPass&) = delete;

    /// Builds the shader and buffers and bakes the font (DejaVu Sans Bold; without it labels are
    /// not drawn, logged once).
    bool Create(GraphicsApi api);
    void Destroy();
    /// Drops the GL names without deleting them (their context is gone); calls no GL. The next
    /// Create loads the font again and the pictures are uploaded again from the sprite atlas.
    void Forget();
    /// Draws every canvas of the current engine over a `width` x `height` pixel screen. Expects
    /// blending on and depth off.
    void Draw(int width, int height, RenderStats& stats);

    const FontAtlas& Font() const { return m_font; }

private:
    struct TextCache {
        std::string text;
        int fontSize = 0;
        bool bold = false;
        bool rich = true;
        int alignment = 0;
        Color color, tint;
        float width = 0, height = 0, pixelsPerUnit = 0;
        std::int64_t lastFrame = 0;
        std::vector<GlyphQuad> glyphs;
    };

    void RefreshCanvases();
    void DrawCanvas(Canvas& canvas);
    void DrawTree(const class Transform& node, bool isRoot, Camera* camera);
    void DrawImage(Image& image, Camera* camera);
    void DrawText(Text& text, Camera* camera);
    /// Screen corners (BL, TL, TR, BR) of a graphic's rect and its size in local units; false when
    /// it cannot be shown.
    bool Corners(const class Component& graphic, Camera* camera, Vector2 (&corners)[4], Vector2& localSize);
    void PushQuad(const Vector2 (&corners)[4], Color color, float kind, float shapeParam,
                  const float (&fill)[4], Vector2 uvMin, Vector2 uvMax);
    void UploadPictures();
    void DrawRuns(int width, int height);

    /// Which fragment shader a quad needs (the values of UI_VARIANT in the shader).
    enum Variant : int { kFull = 0, kPlain = 1, kShape = 2, kGlyph = 3, kVariants = 4 };
    static Variant VariantOf(float kind, float fillMethod);
    struct Program {
        ShaderProgram program;
        GLint uScreen = -1, uFont = -1, uPictures = -1;
    };
    /// Consecutive quads drawn with one shader.
    struct Run {
        Variant variant;
        int firstQuad;
        int quads;
    };

    Program m_programs[kVariants];
    GLuint m_vao = 0, m_indexBuffer = 0;
    StreamBuffer m_vertexBuffer;
    std::size_t m_indexQuads = 0;
    GLuint m_fontTexture = 0, m_pictureTexture = 0;
    std::uint32_t m_pictureVersion = 0;
    bool m_picturesUploaded = false;
    FontAtlas m_font;
    AtlasTextFont m_textFont{m_font};

    std::vector<float> m_vertices;
    std::vector<Run> m_runs;
    std::vector<Ref<Canvas>> m_allCanvases;  // every canvas, creation order, refreshed now and then
    std::vector<Canvas*> m_drawCanvases;     // this frame's root canvases in drawing order
    std::size_t m_canvasObjectCount = 0;
    int m_canvasFrames = 0;
    std::unordered_map<const Text*, TextCache> m_textCache;
    std::unordered_set<std::string> m_missingPictures;
    std::int64_t m_frame = 0;
    int m_quads = 0;
};

}  // namespace engine
