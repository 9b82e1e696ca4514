#pragma once
// What the page's reference builds share with each other and with the game: SDL2 and a WebGL 2
// context made as the game makes them (the same canvas, window flags and attributes), and the
// page told of each frame as the game tells it, so the page's measurements read both alike.

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

namespace reference_page {

/// The game's window and WebGL 2 context; null, with a line naming `name`, when they cannot be made.
inline SDL_Window* OpenWindow(const char* name) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s: SDL video does not start (%s)\n", name, SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_Window* window =
        SDL_CreateWindow(name, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 720, 1280,
                         SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window || !SDL_GL_CreateContext(window)) {
        std::fprintf(stderr, "%s: no window or WebGL 2 context (%s)\n", name, SDL_GetError());
        return nullptr;
    }
    SDL_GL_SetSwapInterval(1);
    return window;
}

/// Drops the frame's events, as the game reads them.
inline void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}

/// Counts a presented frame for the page (Module.gameFrames), and tells it of the first once it is
/// on screen, as the game does.
inline void FramePresented(double& ioFrames) {
    ioFrames += 1;
    EM_ASM({ Module['gameFrames'] = $0; }, ioFrames);
    if (ioFrames == 1) {
        EM_ASM({
            if (Module['onFirstFrame']) Module['onFirstFrame']();
        });
    }
}

}  // namespace reference_page
