// Small GL helpers for the renderer: shader programs, buffers, and the GLSL header that works on
// GL 3.3 core (and on GLES 3.0 should a port need it).
#pragma once
#include <epoxy/gl.h>

#include <string>

namespace cs::gl {

// Compiles and links; on failure returns 0 and puts the log in *error.
GLuint buildProgram(const char* vertexSrc, const char* fragmentSrc, std::string* error);
GLint uniform(GLuint program, const char* name);

}  // namespace cs::gl
