// The reference for the page's frame time: SDL2 and a WebGL 2 context made as the game makes
// them (the same canvas, window flags and attributes), clearing and presenting each animation
// frame, and nothing else. scripts/bench-web builds it with the game's emcc, flags and libraries
// and lays it out in the game's own page, so the page's loader and style cost both the same.

#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten.h>

#include <cstdio>

namespace {

SDL_Window* g_window = nullptr;
double g_frames = 0;

void Frame() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(g_window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(1.0f, 0.886f, 0.69f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    SDL_GL_SwapWindow(g_window);
    g_frames += 1;
    EM_ASM({ Module['gameFrames'] = $0; }, g_frames);
    // As the game does: the page hears of the first frame once it is on screen.
    if (g_frames == 1) {
        EM_ASM({
            if (Module['onFirstFrame']) Module['onFirstFrame']();
        });
    }
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare page: SDL video does not start (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    g_window = SDL_CreateWindow("bare page", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!g_window || !SDL_GL_CreateContext(g_window)) {
        std::fprintf(stderr, "bare page: no window or WebGL 2 context (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
