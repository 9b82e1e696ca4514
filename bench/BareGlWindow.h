// The window both start-up references open: SDL2 with an OpenGL 3.3 core context of the
// attributes and size the game asks for, and nothing else. Kept in one place so the driver's floor
// (first_frame_floor) pays exactly what the bare window pays before its own work.
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace bench {

struct BareGlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    /// Opens the window and makes its context current; on failure logs under `program`, undoes
    /// what it opened and returns false.
    bool Open(const char* program, bool offscreen, int width, int height) {
        if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "%s: SDL video does not start (%s)\n", program, SDL_GetError());
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window = SDL_CreateWindow(program, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        context = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!context) {
            std::fprintf(stderr, "%s: no window or OpenGL 3.3 core context (%s)\n", program, SDL_GetError());
            Close();
            return false;
        }
        SDL_GL_SetSwapInterval(0);
        return true;
    }

    /// Presents, waits for the frame and empties the event queue, as a first frame would.
    void Present() {
        SDL_GL_SwapWindow(window);
        glFinish();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
    }

    void Close() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        SDL_Quit();
    }
};

}  // namespace bench
