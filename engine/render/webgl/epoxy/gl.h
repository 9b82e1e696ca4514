#pragma once
// The web build's stand-in for libepoxy: in a browser the context is always WebGL 2 (OpenGL ES
// 3.0), whose functions emscripten links directly, so there is nothing to dispatch. The renderer
// includes <epoxy/gl.h> on every platform; the web build puts this folder first on the include
// path. Only what the renderer asks of epoxy besides the GL API itself is defined here.

#include <GLES3/gl3.h>

#include <cstdio>

/// False: WebGL is OpenGL ES.
inline bool epoxy_is_desktop_gl() {
    return false;
}

/// The context's version as major * 10 + minor, read from GL_VERSION ("OpenGL ES 3.0 (WebGL
/// 2.0 ...)"); 0 when there is no context or the text has no version.
inline int epoxy_gl_version() {
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!text || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2) return 0;
    return major * 10 + minor;
}
