#pragma once
// OpenGL ES 3.0 for the renderer's own files: the API header and small helpers for shaders.
// Not for use outside src/platform/render.
#include <GLES3/gl3.h>

#include <string>

namespace platform::gl {

// Compiles and links a program from GLSL ES 3.00 sources (the "#version" line is added);
// 0 and a message in `error` on failure.
GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string& error);

// Name of the last GL error, or empty when there was none (drains the error flags).
std::string TakeError();

}  // namespace platform::gl
