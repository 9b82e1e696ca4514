#pragma once
// The Back button's side of the platform: the game says how many layers Back would close now (a
// panel, an ad that may be closed, an offer), and the platform keeps its own navigation in step
// (the page keeps one browser history entry a layer, so the browser's Back closes the top one
// and, with none open, leaves the page as a page should). Back itself reaches the game as the
// Escape key, as Android's Back button does. Main thread only.

namespace engine {

class BackNavigation {
public:
    /// Layers Back would close now; 0 until the game says otherwise.
    static int OpenLayers();
    /// Called by the game once a frame; a negative count is taken as 0.
    static void SetOpenLayers(int layers);
};

}  // namespace engine
