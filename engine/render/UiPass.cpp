/*
 * Turns the canvases of the current engine into one list of textured quads and draws them with a
 * few GL calls. Draw picks and orders the canvases, walks each object tree, and lets DrawImage and
 * DrawText append vertices and runs through PushQuad on the CPU. Only when that gives at least one
 * quad does it upload pictures and vertices, extend the index buffer and issue the runs. Create
 * must succeed before Draw has shaders to use. Destroy needs the GL context current, while Forget
 * is for a context that is already gone.
 */
#include "engine/render/UiPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/FontFiles.h"
#include "engine/render/Shaders.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Floats, because the kind travels to the shader as a vertex attribute. VariantOf can compare them
// exactly, since the values passed in are these same constants.
constexpr float kKindRect = 0, kKindRounded = 1, kKindCircle = 2, kKindRing = 3, kKindGlyph = 4,
                kKindPicture = 5;
constexpr float kRegularEdge = 0.5f, kBoldEdge = 0.43f;
// Canvases are looked up by scanning every component, so the list is refreshed only when objects
// come or go, or this many frames have passed.
constexpr int kCanvasRefreshFrames = 30;
constexpr std::int64_t kTextCacheFrames = 120;

// Canvases with a camera rank first and are therefore drawn underneath those without one, whatever
// their sort orders.
int CanvasRank(const Canvas* c) {
    return c->EventCamera() ? 0 : 1;
}

}  // namespace

UiPass::~UiPass() {
    Destroy();
}

// Fails only when a shader does not build; a missing font still returns true and just leaves
// labels out. The GL names are overwritten here without being deleted, so a second Create has to
// follow Destroy or Forget.
bool UiPass::Create(GraphicsApi api) {
    for (int v = 0; v < kVariants; ++v) {
        Program& p = m_programs[v];
        // The variant number is compiled in by a define in front of the shared source, so each
        // program keeps only its own branches instead of testing a uniform at every pixel.
        const std::string fragment = "#define UI_VARIANT " + std::to_string(v) + "\n" + shaders::kUiFragment;
        if (!p.program.Build("interface " + std::to_string(v), api, shaders::kUiVertex, fragment.c_str())) {
            return false;
        }
        p.uScreen = p.program.Uniform("uScreenSize");
        p.uFont = p.program.Uniform("uFont");
        p.uPictures = p.program.Uniform("uPictures");
    }

    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_indexBuffer);
    // The vertex array remembers the element buffer binding and the enabled attributes. Draw
    // relies on this: binding m_vao alone brings the index buffer back, both for glDrawElements
    // and for refilling it.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
    for (unsigned i = 0; i < 7; ++i) glEnableVertexAttribArray(i);
    glBindVertexArray(0);

    // The first candidate that loads wins. The error_code overload makes a path that cannot be
    // examined count as not a file instead of throwing.
    bool fontLoaded = false;
    const std::vector<std::filesystem::path> fonts = FontFiles::Candidates();
    for (const std::filesystem::path& path : fonts) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) continue;
        fontLoaded = m_font.Load(path.string());
        if (fontLoaded) break;
    }
    if (!fontLoaded)
        Log::Error(
            "interface: no DejaVu font found (package fonts-dejavu-core; looked at {}); labels are not drawn",
            FontFiles::Describe(fonts));

    // The font atlas has one byte per pixel and its rows are packed without padding. With the
    // default alignment of 4, a row width that is not a multiple of 4 would be read skewed. The
    // default is put back at the end.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGenTextures(1, &m_fontTexture);
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    if (fontLoaded) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kAtlasWidth, m_font.Height(), 0, GL_RED,
                     GL_UNSIGNED_BYTE, m_font.Pixels().data());
        m_font.ReleasePixels();  // the texture holds them now; a new context loads the font again
    } else {
        // A single zero texel keeps the font sampler bound to a complete texture; DrawText adds no
        // glyphs while the font is not loaded.
        const std::uint8_t zero = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
    }
    // The default minifying filter expects mipmaps. These textures have only level 0, so without a
    // plain linear filter they would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenTextures(1, &m_pictureTexture);
    glBindTexture(GL_TEXTURE_2D, m_pictureTexture);
    // One white texel stands in until UploadPictures finds a sprite atlas that is not empty.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The new texture holds no pictures yet, so the next upload must run even if the atlas version
    // has not changed.
    m_picturesUploaded = false;
    return true;
}

// Clearing m_allCanvases also forces a new canvas scan on the next Draw. m_missingPictures is
// kept, here and in Destroy, so a picture already reported as missing is not logged again.
void UiPass::Forget() {
    m_vertexBuffer.Forget();
    m_vao = m_indexBuffer = m_fontTexture = m_pictureTexture = 0;
    m_indexQuads = 0;
    m_picturesUploaded = false;
    for (Program& p : m_programs) p.program.Forget();
    m_textCache.clear();
    m_allCanvases.clear();
    m_drawCanvases.clear();
}

// Names are zeroed after deletion, so a repeated call, such as the one from the destructor, skips
// the deletes.
void UiPass::Destroy() {
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    m_vertexBuffer.Destroy();
    if (m_indexBuffer) glDeleteBuffers(1, &m_indexBuffer);
    if (m_fontTexture) glDeleteTextures(1, &m_fontTexture);
    if (m_pictureTexture) glDeleteTextures(1, &m_pictureTexture);
    m_vao = m_indexBuffer = m_fontTexture = m_pictureTexture = 0;
    m_indexQuads = 0;
    for (Program& p : m_programs) p.program.Reset();
    m_textCache.clear();
    m_allCanvases.clear();
    m_drawCanvases.clear();
}

// Runs on each Draw that has quads, but returns early unless the atlas version differs from the
// uploaded one or the texture is new. A changed atlas is uploaded again as a whole, because its
// height may have changed too.
void UiPass::UploadPictures() {
    if (!Engine::HasCurrent()) return;
    const SpriteAtlas* atlas = Engine::Current().FindModule<SpriteAtlas>();
    if (!atlas || atlas->Empty()) return;
    if (m_picturesUploaded && atlas->Version() == m_pictureVersion) return;
    // Picture by picture into a cleared texture: a packed copy on the CPU would be as big again
    // as the texture the driver already keeps. The texture is only as high as the pictures need.
    constexpr int kSize = SpriteAtlas::kSize;
    // Passing nullptr to glTexImage2D leaves the contents undefined, and linear filtering at a
    // picture's edge could pick up that garbage. Clearing in bands keeps the zero buffer small: a
    // height of 150 is cleared as 64, 64 and 22 rows.
    constexpr int kClearRows = 64;
    const int height = atlas->Height();
    glBindTexture(GL_TEXTURE_2D, m_pictureTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    {
        const std::vector<std::uint8_t> clear(std::size_t(kSize) * kClearRows * 4, 0);
        for (int y = 0; y < height; y += kClearRows)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, kSize, std::min(kClearRows, height - y), GL_RGBA,
                            GL_UNSIGNED_BYTE, clear.data());
    }
    std::vector<std::uint8_t> rows;
    atlas->ForEachPicture([&rows](int x, int y, int width, int height, const std::uint8_t* rgba) {
        // Pictures run from the top; texture rows from the bottom.
        const std::size_t rowBytes = std::size_t(width) * 4;
        // The buffer is shared by the pictures and resized for each one. For a picture of height
        // 3, rows 0, 1 and 2 take source rows 2, 1 and 0.
        rows.resize(rowBytes * std::size_t(height));
        for (int row = 0; row < height; ++row)
            std::memcpy(rows.data() + std::size_t(row) * rowBytes,
                        rgba + std::size_t(height - 1 - row) * rowBytes, rowBytes);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    });
    glBindTexture(GL_TEXTURE_2D, 0);
    m_pictureVersion = atlas->Version();
    m_picturesUploaded = true;
}

// Works in two steps: the costly scan for canvases runs now and then, while the filter and sort
// below run on each call, so changes of active state or sort order show at once. A canvas
// component added to an existing object changes no count and can take up to 30 calls to appear.
// While no canvas exists, the scan repeats on each call.
void UiPass::RefreshCanvases() {
    Engine& engine = Engine::Current();
    const std::size_t objects = engine.ObjectCount();
    if (objects != m_canvasObjectCount || ++m_canvasFrames >= kCanvasRefreshFrames || m_allCanvases.empty()) {
        // Inactive ones too: a screen switched on by SetActive shows the same frame. Held as Refs:
        // a canvas component destroyed on its own changes no object count.
        m_allCanvases.clear();
        for (Canvas* c : engine.FindObjectsOfType<Canvas>(true)) m_allCanvases.emplace_back(c);
        m_canvasObjectCount = objects;
        m_canvasFrames = 0;
    }
    m_drawCanvases.clear();
    for (const Ref<Canvas>& ref : m_allCanvases) {
        Canvas* c = ref.Get();
        // Nested canvases are left out here because DrawTree reaches them through their root.
        if (!c || c->IsDestroyRequested() || !c->IsActiveAndEnabled() || !c->IsRootCanvas()) continue;
        // Insertion keeps creation order among equals: camera canvases, then overlays, by sort order.
        auto at = m_drawCanvases.end();
        // Walks back from the end past the canvases that must be drawn later. With overlays of
        // order 0 and 5 in the list, a new overlay of order 0 passes the 5, stops behind the
        // existing 0 and lands between them.
        while (at != m_drawCanvases.begin()) {
            const Canvas* prev = *(at - 1);
            const bool after = CanvasRank(prev) < CanvasRank(c) ||
                               (CanvasRank(prev) == CanvasRank(c) && prev->SortOrder() <= c->SortOrder());
            if (after) break;
            --at;
        }
        m_drawCanvases.insert(at, c);
    }
}

// The quads are collected first and GL is touched only afterwards, so a frame without visible
// interface makes no GL calls here. The vectors are cleared but keep their memory for the next
// frame.
void UiPass::Draw(int width, int height, RenderStats& stats) {
    if (!m_programs[kFull].program.Valid() || !Engine::HasCurrent()) return;
    ++m_frame;
    m_vertices.clear();
    m_runs.clear();
    m_quads = 0;
    RefreshCanvases();
    for (Canvas* canvas : m_drawCanvases) DrawCanvas(*canvas);

    // Comes before the early return so that old layouts are dropped even while nothing is shown.
    // With a sweep every 120 frames and an age limit of 120, an entry goes 121 to 240 frames after
    // its last use: one last used at frame 119 goes at 240, one used at 120 stays until 360.
    if (m_frame % kTextCacheFrames == 0) {
        for (auto it = m_textCache.begin(); it != m_textCache.end();) {
            it = m_frame - it->second.lastFrame > kTextCacheFrames ? m_textCache.erase(it) : std::next(it);
        }
    }
    if (m_quads == 0) return;

    UploadPictures();
    glBindVertexArray(m_vao);
    // Upload moves to another buffer of the ring and leaves it bound. glVertexAttribPointer
    // records the buffer bound at the time of the call, so the attribute pointers have to be set
    // again after each upload.
    m_vertexBuffer.Upload(GL_ARRAY_BUFFER, m_vertices.data(), GLsizeiptr(m_vertices.size() * sizeof(float)));
    const GLsizei stride = kVertexFloats * sizeof(float);
    // Must match the order in which PushQuad writes and add up to kVertexFloats: 20 floats, an
    // 80-byte stride, with attributes at bytes 0, 8, 16, 24, 40, 56 and 72.
    const int sizes[] = {2, 2, 2, 4, 4, 4, 2};
    std::size_t offset = 0;
    for (unsigned i = 0; i < 7; ++i) {
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
        offset += std::size_t(sizes[i]) * sizeof(float);
    }
    // The indices depend only on a quad's number, so they are rebuilt only when there are more
    // quads than before. At least doubling keeps this rare: with room for 100 and 150 needed, the
    // buffer is built for 200.
    if (std::size_t(m_quads) > m_indexQuads) {
        m_indexQuads = std::max<std::size_t>(std::size_t(m_quads), m_indexQuads * 2);
        std::vector<std::uint32_t> indices;
        indices.reserve(m_indexQuads * 6);
        for (std::uint32_t q = 0; q < m_indexQuads; ++q) {
            // Two triangles share the diagonal from bottom left to top right: quad 1 gives 4, 5, 6
            // and 4, 6, 7.
            const std::uint32_t b = q * 4;
            indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)),
                     indices.data(), GL_STATIC_DRAW);
    }
    // Units 1 and 2 match the sampler values set in DrawRuns. Unit 0 is made active again for code
    // that binds textures without choosing a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_fontTexture);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, m_pictureTexture);
    glActiveTexture(GL_TEXTURE0);
    DrawRuns(width, height);
    glBindVertexArray(0);
    stats.drawCalls += int(m_runs.size());
    stats.uiQuads += m_quads;
}

// A fill method other than 0 needs the full shader whatever the shape, so even a plain rectangle
// leaves the cheap path once it is filled. Pictures end up there as well.
UiPass::Variant UiPass::VariantOf(float kind, float fillMethod) {
    if (fillMethod != 0.0f) return kFull;
    if (kind == kKindRect) return kPlain;
    if (kind == kKindRounded || kind == kKindCircle || kind == kKindRing) return kShape;
    if (kind == kKindGlyph) return kGlyph;
    return kFull;
}

// Draws the runs in the order they were recorded, since later quads blend over earlier ones;
// grouping them by shader would change what covers what.
void UiPass::DrawRuns(int width, int height) {
    bool prepared[kVariants] = {};
    for (const Run& run : m_runs) {
        Program& p = m_programs[run.variant];
        p.program.Use();
        // Uniform values stay with their program, so setting them the first time a variant comes
        // up is enough for its later runs in this call.
        if (!prepared[run.variant]) {
            prepared[run.variant] = true;
            ShaderProgram::Set(p.uScreen, Vector2(float(width), float(height)));
            ShaderProgram::Set(p.uFont, 1);
            ShaderProgram::Set(p.uPictures, 2);
        }
        // The offset into the index buffer is in bytes: a run starting at quad 10 begins at 10 * 6
        // * 4 = 240. The indices count from the start of the vertex buffer, so no base vertex is
        // needed.
        const auto offset = std::size_t(run.firstQuad) * 6 * sizeof(std::uint32_t);
        glDrawElements(GL_TRIANGLES, GLsizei(run.quads * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(offset));
    }
}

// The layout is updated before the walk because Corners reads the rects it places. A null camera
// means that world x and y are taken directly as screen pixels.
void UiPass::DrawCanvas(Canvas& canvas) {
    canvas.UpdateLayout();
    DrawTree(canvas.transform(), true, canvas.EventCamera());
}

// Recursion order is drawing order: an object's own graphics, then its children, so later siblings
// cover earlier ones. An inactive object ends the walk for its whole subtree.
void UiPass::DrawTree(const Transform& node, bool isRoot, Camera* camera) {
    const GameObject& object = node.gameObject();
    if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return;
    // A separate pass over the components, so that a disabled canvas listed after an Image still
    // hides that Image. The root is exempt because RefreshCanvases has already checked it.
    for (const auto& component : object.Components()) {
        Component* c = component.get();
        if (!isRoot) {
            // A disabled nested canvas hides its subtree.
            if (const auto* nested = dynamic_cast<const Canvas*>(c); nested && !nested->Enabled()) return;
        }
    }
    for (const auto& component : object.Components()) {
        Component* c = component.get();
        if (!c->Enabled() || c->IsDestroyRequested()) continue;
        if (auto* image = dynamic_cast<Image*>(c)) {
            DrawImage(*image, camera);
        } else if (auto* text = dynamic_cast<Text*>(c)) {
            DrawText(*text, camera);
        }
    }
    for (const Transform* child : node.Children()) DrawTree(*child, false, camera);
}

bool UiPass::Corners(const Component& graphic, Camera* camera, Vector2 (&corners)[4], Vector2& localSize) {
    const auto* rect = graphic.GetComponent<RectTransform>();
    if (!rect) return false;
    const UiRect r = rect->Rect();
    // Written as a negated comparison so that NaN is rejected too. Callers divide by the local
    // height and rely on it being positive.
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) return false;
    const Matrix4x4 m = graphic.transform().LocalToWorldMatrix();
    const Vector3 world[4] = {m.MultiplyPoint3x4({r.x, r.y, 0}), m.MultiplyPoint3x4({r.x, r.y + r.height, 0}),
                              m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0}),
                              m.MultiplyPoint3x4({r.x + r.width, r.y, 0})};
    for (int i = 0; i < 4; ++i) {
        if (camera) {
            const Vector3 s = camera->WorldToScreenPoint(world[i]);
            // One such corner drops the whole graphic; it is not clipped.
            if (s.z <= 0.0f) return false;  // behind the camera
            corners[i] = Vector2(s);
        } else {
            corners[i] = Vector2(world[i]);
        }
    }
    localSize = r.Size();
    return true;
}

// Half sizes are measured along the quad's own edges, so local coordinates are in pixels and
// ignore rotation. A 200 by 50 quad runs from (-100, -25) to (100, 25) locally, however it is
// turned. Corners must come in the order bottom left, top left, top right, bottom right.
void UiPass::PushQuad(const Vector2 (&c)[4], Color color, float kind, float shapeParam,
                      const float (&fill)[4], Vector2 uvMin, Vector2 uvMax) {
    const float hx = Vector2::Distance(c[0], c[3]) * 0.5f;
    const float hy = Vector2::Distance(c[0], c[1]) * 0.5f;
    const Vector2 local[4] = {{-hx, -hy}, {-hx, hy}, {hx, hy}, {hx, -hy}};
    const Vector2 uv[4] = {uvMin, {uvMin.x, uvMax.y}, uvMax, {uvMax.x, uvMin.y}};
    // The quad's constants are repeated in its four vertices, so interpolation leaves them
    // unchanged across it. The two zeros pad the shape attribute to four floats.
    for (int i = 0; i < 4; ++i) {
        m_vertices.insert(m_vertices.end(),
                          {c[i].x,  c[i].y,  local[i].x, local[i].y, hx,         hy,     color.r,
                           color.g, color.b, color.a,    kind,       shapeParam, 0.0f,   0.0f,
                           fill[0], fill[1], fill[2],    fill[3],    uv[i].x,    uv[i].y});
    }
    const Variant variant = VariantOf(kind, fill[0]);
    // Only neighbouring quads are merged, to keep the drawing order: rectangle, rectangle, glyph,
    // rectangle gives three runs.
    if (m_runs.empty() || m_runs.back().variant != variant) m_runs.push_back(Run{variant, m_quads, 0});
    ++m_runs.back().quads;
    ++m_quads;
}

void UiPass::DrawImage(Image& image, Camera* camera) {
    const Color color = image.DrawColor();
    if (color.a <= 0.0f) return;
    Vector2 corners[4];
    Vector2 size;
    if (!Corners(image, camera, corners, size)) return;
    // Pixels per canvas unit along the rect's height, for radii and thicknesses.
    const float scale = Vector2::Distance(corners[0], corners[1]) / size.y;

    // Holds method, amount, start angle and direction. Method 0 means no fill, 1 and 2 are
    // horizontal, 3 and 4 vertical, 5 radial; the even codes start from the right or the top.
    float fill[4] = {0, 1, 0, 1};
    if (image.GetType() == Image::Type::Filled) {
        const float amount = image.FillAmount();
        if (amount <= 0.0f) return;
        fill[1] = amount;
        switch (image.GetFillMethod()) {
            case Image::FillMethod::Horizontal:
                fill[0] = image.GetFillOrigin() == Image::FillOrigin::Right ? 2.0f : 1.0f;
                break;
            case Image::FillMethod::Vertical:
                fill[0] = image.GetFillOrigin() == Image::FillOrigin::Top ? 4.0f : 3.0f;
                break;
            case Image::FillMethod::Radial360:
                fill[0] = 5.0f;
                // Start angles are in degrees, counterclockwise from the right with y pointing up;
                // the sign stored after them gives the sweep direction, -1 for clockwise.
                switch (image.GetFillOrigin()) {
                    case Image::FillOrigin::Right:
                        fill[2] = 0.0f;
                        break;
                    case Image::FillOrigin::Top:
                        fill[2] = 90.0f;
                        break;
                    case Image::FillOrigin::Left:
                        fill[2] = 180.0f;
                        break;
                    case Image::FillOrigin::Bottom:
                        fill[2] = 270.0f;
                        break;
                }
                fill[3] = image.FillClockwise() ? -1.0f : 1.0f;
                break;
        }
    }

    const Sprite& sprite = image.GetSprite();
    Vector2 uvMin, uvMax;
    switch (sprite.kind) {
        case Sprite::Kind::Rectangle:
            PushQuad(corners, color, kKindRect, 0.0f, fill, uvMin, uvMax);
            break;
        case Sprite::Kind::RoundedRectangle:
            PushQuad(corners, color, kKindRounded, sprite.cornerRadius * scale, fill, uvMin, uvMax);
            break;
        case Sprite::Kind::Circle:
            PushQuad(corners, color, kKindCircle, 0.0f, fill, uvMin, uvMax);
            break;
        case Sprite::Kind::Ring:
            PushQuad(corners, color, kKindRing, sprite.thickness * scale, fill, uvMin, uvMax);
            break;
        case Sprite::Kind::Atlas: {
            const SpriteAtlas* atlas = Engine::Current().FindModule<SpriteAtlas>();
            if (atlas && atlas->Find(sprite.name, uvMin, uvMax)) {
                PushQuad(corners, color, kKindPicture, 0.0f, fill, uvMin, uvMax);
            } else {
                // insert reports true only the first time a name is added, so a missing picture is
                // logged once and not on each frame.
                if (m_missingPictures.insert(sprite.name).second) {
                    Log::Error(
                        "interface: Image '{}' shows picture '{}', which is not in the sprite atlas; drawn "
                        "as "
                        "a plain rectangle",
                        image.Name(), sprite.name);
                }
                PushQuad(corners, color, kKindRect, 0.0f, fill, uvMin, uvMax);
            }
            break;
        }
    }
}

// Glyphs are laid out in pixels relative to the rect and placed on the screen on each call. A
// label that only moves or turns therefore keeps its cached layout; a change of text, style or
// size makes a new one.
void UiPass::DrawText(Text& text, Camera* camera) {
    if (!m_font.Loaded()) return;
    if (text.GetColor().a * text.Tint().a <= 0.0f) return;
    Vector2 corners[4];
    Vector2 size;
    if (!Corners(text, camera, corners, size)) return;
    const float width = Vector2::Distance(corners[0], corners[3]);
    const float height = Vector2::Distance(corners[0], corners[1]);
    const float pixelsPerUnit = height / size.y;

    // Reached only by labels that can be shown, so hidden ones do not renew lastFrame and age out
    // of the cache. The key is just an address: a new label at a reused address is still compared
    // with the stored values.
    TextCache& cache = m_textCache[&text];
    cache.lastFrame = m_frame;
    // Sizes come from transformed corners and carry rounding noise, so a small tolerance avoids
    // needless layouts: 300.005 against 300 pixels still counts as the same.
    const bool same = cache.text == text.GetText() && cache.fontSize == text.FontSize() &&
                      cache.bold == text.Bold() && cache.rich == text.RichTextEnabled() &&
                      cache.alignment == int(text.GetAlignment()) && cache.color == text.GetColor() &&
                      cache.tint == text.Tint() && std::fabs(cache.width - width) < 0.01f &&
                      std::fabs(cache.height - height) < 0.01f &&
                      std::fabs(cache.pixelsPerUnit - pixelsPerUnit) < 1e-4f;
    if (!same) {
        cache.text = text.GetText();
        cache.fontSize = text.FontSize();
        cache.bold = text.Bold();
        cache.rich = text.RichTextEnabled();
        cache.alignment = int(text.GetAlignment());
        cache.color = text.GetColor();
        cache.tint = text.Tint();
        cache.width = width;
        cache.height = height;
        cache.pixelsPerUnit = pixelsPerUnit;
        LayOutText(m_textFont, text, width, height, pixelsPerUnit, cache.glyphs);
    }
    // Rect pixels to screen: along the bottom edge and up the left edge, so rotated rects work.
    const Vector2 origin = corners[0];
    // Both axes have unit length because each edge is divided by its own length. For a rect turned
    // 90 degrees counterclockwise, ax is (0, 1) and ay is (-1, 0), so the glyph point (10, 5)
    // lands at origin + (-5, 10).
    const Vector2 ax = (corners[3] - corners[0]) / width;
    const Vector2 ay = (corners[1] - corners[0]) / height;
    const float fill[4] = {0, 1, 0, 1};
    for (const GlyphQuad& g : cache.glyphs) {
        // Rich text can give single glyphs their own colour, so alpha is tested here again.
        if (g.color.a <= 0.0f) continue;
        const Vector2 quad[4] = {origin + ax * g.x0 + ay * g.y0, origin + ax * g.x0 + ay * g.y1,
                                 origin + ax * g.x1 + ay * g.y1, origin + ax * g.x1 + ay * g.y0};
        // The distance field's threshold: bold glyphs are cut further out, so they read heavier.
        PushQuad(quad, g.color, kKindGlyph, g.bold ? kBoldEdge : kRegularEdge, fill, g.uvMin, g.uvMax);
    }
}

}  // namespace engine
