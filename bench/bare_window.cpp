// The reference for start-up: a bare SDL2 window with an OpenGL 3.3 core context (the same
// attributes and size the game asks for) that clears once, presents and quits. Its wall time and
// peak memory are what the machine costs before any game code runs.
//
//   bare_window [--offscreen]

#include <epoxy/gl.h>

#include <cstring>

#include "bench/BareGlWindow.h"

int main(int argc, char** argv) {
    bool offscreen = false;
    for (int i = 1; i < argc; ++i) offscreen = offscreen || std::strcmp(argv[i], "--offscreen") == 0;
    bench::BareGlWindow bare;
    if (!bare.Open("bare_window", offscreen, 720, 1280)) return 2;
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    bare.Present();
    bare.Close();
    return 0;
}
