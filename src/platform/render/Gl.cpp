/*
 * Turns a pair of GLSL sources into a linked program and gathers pending GL errors as text.
 * BuildProgram compiles the vertex stage, then the fragment stage, and links the two. A failed
 * step deletes the objects made so far, puts the driver's log in `error` and returns 0. The calls
 * need a current GL context.
 */
#include "platform/render/Gl.h"

#include <vector>

namespace platform::gl {
namespace {

GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    const std::string full = "#version 300 es\nprecision highp float;\nprecision highp int;\n" + source;
    GLuint s = glCreateShader(type);
    const char* text = full.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed char, so that an empty log still reads as an empty string.
        std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint BuildProgram(const std::string& vertex, const std::string& fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // A binding takes effect at the next link, so these come before glLinkProgram. The numbers
    // must match the attribute indices that GpuCache::MeshBuffers sets up.
    glBindAttribLocation(p, 0, "aPosition");
    glBindAttribLocation(p, 1, "aNormal");
    glBindAttribLocation(p, 2, "aUv");
    glBindAttribLocation(p, 3, "aColor");
    glBindAttribLocation(p, 4, "aJoints");
    glBindAttribLocation(p, 5, "aWeights");
    glLinkProgram(p);
    // The shaders are still attached, so this only marks them; they go when the program is
    // deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

std::string TakeError() {
    std::string out;
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (!out.empty()) out += ", ";
        switch (e) {
            case GL_INVALID_ENUM: out += "GL_INVALID_ENUM"; break;
            case GL_INVALID_VALUE: out += "GL_INVALID_VALUE"; break;
            case GL_INVALID_OPERATION: out += "GL_INVALID_OPERATION"; break;
            case GL_OUT_OF_MEMORY: out += "GL_OUT_OF_MEMORY"; break;
            case GL_INVALID_FRAMEBUFFER_OPERATION: out += "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
            default: out += "GL error " + std::to_string(e);
        }
        // Bounds the loop should errors keep coming; some flags may then stay set.
        if (out.size() > 200) break;
    }
    return out;
}

}  // namespace platform::gl
