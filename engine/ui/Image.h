#pragma once
// A picture or shape filling its rect, optionally shown in part (a progress ring, a draining bar).

#include <utility>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiRect.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type {
        Simple,  ///< the whole rect
        Filled,  ///< the part FillAmount() of it, by FillMethod()
    };
    enum class FillMethod {
        Horizontal,  ///< origin Left or Right
        Vertical,    ///< origin Bottom or Top
        Radial360,   ///< a sweep round the centre, starting at the origin edge's middle
    };
    enum class FillOrigin { Left, Right, Bottom, Top };

    const Sprite& GetSprite() const { return m_sprite; }
    void SetSprite(Sprite sprite) { m_sprite = std::move(sprite); }

    Type GetType() const { return m_type; }
    void SetType(Type type) { m_type = type; }
    FillMethod GetFillMethod() const { return m_fillMethod; }
    /// Keeps the origin when it suits the new method, otherwise takes the method's first one
    /// (Left, Bottom, Top for radial).
    void SetFillMethod(FillMethod method);
    FillOrigin GetFillOrigin() const { return m_fillOrigin; }
    /// An origin that does not suit the method (Top for Horizontal...) is refused with a log line.
    void SetFillOrigin(FillOrigin origin);
    float FillAmount() const { return m_fillAmount; }
    /// Clamped to [0, 1]; a non-finite amount is refused with a log line.
    void SetFillAmount(float amount);
    /// Radial sweep direction as seen on screen.
    bool FillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise) { m_fillClockwise = clockwise; }

    /// Sprite colour times colour times tint.
    Color DrawColor() const override;
    /// The visible part of the rect in local coordinates (canvas units, the pivot at the origin):
    /// the rect's four corners for a whole or linear fill, a fan around the centre (the first
    /// vertex) for a radial one; empty when nothing shows. The renderer maps each vertex to the
    /// sprite by its place in the rect.
    std::vector<Vector2> FilledPolygon() const;
    /// The same for any rect and settings (pure).
    static std::vector<Vector2> FillPolygon(const UiRect& rect, Type type, FillMethod method,
                                            FillOrigin origin, float amount, bool clockwise);
    /// True when `origin` can start a fill of `method`.
    static bool OriginSuits(FillMethod method, FillOrigin origin);

private:
    Sprite m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    FillOrigin m_fillOrigin = FillOrigin::Left;
    float m_fillAmount = 1.0f;
    bool m_fillClockwise = true;
};

}  // namespace engine
