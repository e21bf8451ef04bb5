/*
 * Turns GLSL text into linked GL programs: both stages are compiled behind a common #version line
 * and linked, and a failure at any step frees what was made, reports the log and yields 0.
 */
#include "engine/backends/GlUtil.h"

#include <vector>

namespace cs::gl {
namespace {

GLuint compile(GLenum type, const char* src, std::string* error) {
    GLuint s = glCreateShader(type);
    // The sources passed in must not carry a #version line themselves, as GLSL wants it before any
    // other code.
    const char* parts[2] = {"#version 330 core\n", src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // One zeroed byte extra keeps the text terminated even when the reported length is 0.
        std::vector<char> log(static_cast<size_t>(len) + 1, 0);
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GLuint buildProgram(const char* vs, const char* fs, std::string* error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deletion takes effect only once the program lets go of the shaders, so the program alone
    // keeps them alive from here.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len) + 1, 0);
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLint uniform(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}

}  // namespace cs::gl
