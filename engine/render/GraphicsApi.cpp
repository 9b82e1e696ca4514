/*
 * Maps the context's API to the text that opens each shader and to a name for the log.
 */
#include "engine/render/GraphicsApi.h"

namespace engine {

const char* ShaderPrefix(GraphicsApi api) {
    switch (api) {
        case GraphicsApi::GLES30:
            // GLSL ES gives fragment shader floats and shadow samplers no default precision, so it
            // is set here.
            return "#version 300 es\n"
                   "precision highp float;\n"
                   "precision highp int;\n"
                   "precision highp sampler2DShadow;\n"
                   "precision mediump sampler2D;\n";
        case GraphicsApi::OpenGL33:
            break;
    }
    return "#version 330 core\n";
}

const char* GraphicsApiName(GraphicsApi api) {
    return api == GraphicsApi::GLES30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

}  // namespace engine
