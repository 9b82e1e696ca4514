#pragma once
// The scene-wide look: sky, ambient light, fog and shadows. One set per engine, in RenderWorld;
// content sets it when it builds a scene. The defaults are the game's daylight.

#include "engine/core/Math.h"

namespace engine {

struct RenderSettings {
    /// Sky straight up and at the horizon; below the horizon the sky fades to skyGround.
    Color skyTop = Color::FromHex("#5BB8F5");
    Color skyHorizon = Color::FromHex("#FFE2B0");
    Color skyGround = Color::FromHex("#E8CFA4");
    /// Hemispheric ambient: what a surface facing up and one facing down receive.
    Color ambientSky = Color::FromHex("#7A93AD");
    Color ambientGround = Color::FromHex("#6B5E4F");
    /// Linear distance fog from fogStart to fogEnd (world units from the camera), towards
    /// fogColor, at most fogMaxAmount (0..1) of it.
    bool fog = true;
    Color fogColor = Color::FromHex("#FFE2B0");
    float fogStart = 35.0f;
    float fogEnd = 180.0f;
    float fogMaxAmount = 0.85f;
    /// Shadows reach this far from the camera; beyond it surfaces are unshadowed (0: no
    /// shadows at all).
    float shadowDistance = 40.0f;
    /// Meshes whose bounding sphere would be smaller than this radius on screen (pixels) are
    /// not drawn: far specks cost vertices and give no picture. 0 draws everything.
    float minScreenRadius = 1.5f;
    /// Side of the square shadow map in texels (256..4096, a power of two). 1024 keeps a
    /// software rasteriser's shadow pass cheap; soft filtering hides the coarser texels.
    int shadowMapSize = 1024;
};

}  // namespace engine
