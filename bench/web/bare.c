// The bare page the web timings compare with: the same emcc and the same SDL2 as the game, a
// WebGL 2 context through SDL, cleared each frame; nothing of the game. It tells the page its
// first frame as the game does (Module.onFirstFrame).
#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten.h>

static SDL_Window* window;
static int frames;

static void Frame(void) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.36f, 0.72f, 0.96f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    if (++frames == 1) {
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
}

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("bare", 0, 0, 390, 844, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window || !SDL_GL_CreateContext(window)) return 1;
    emscripten_set_main_loop(Frame, 0, 0);
    return 0;
}
