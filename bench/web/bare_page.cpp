// The reference for the page's frame time: SDL2 and a WebGL 2 context made as the game makes
// them (the same canvas, window flags and attributes), clearing and presenting each animation
// frame, and nothing else. scripts/bench-web builds it with the game's emcc, flags and libraries
// and lays it out in the game's own page, so the page's loader and style cost both the same.

#include <SDL_opengles2.h>

#include "bench/web/ReferencePage.h"

namespace {

SDL_Window* g_window = nullptr;
double g_frames = 0;

void Frame() {
    reference_page::DrainEvents();
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(g_window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 0.886f, 0.69f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(g_window);
    reference_page::FramePresented(g_frames);
}

}  // namespace

int main() {
    g_window = reference_page::OpenWindow("bare page");
    if (!g_window) return 1;
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
