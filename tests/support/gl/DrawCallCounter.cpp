/*
 * Counts two GL calls by standing in front of the library's functions, then forwards each with its
 * arguments unchanged.
 */
#include "gl/DrawCallCounter.hpp"

#include <SFML/OpenGL.hpp>

#include <dlfcn.h>

namespace {

std::uint64_t g_drawCalls = 0;
std::uint64_t g_clears = 0;

} // namespace

extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    using Fn = void (*)(GLenum, GLint, GLsizei);
    // RTLD_NEXT skips this definition, where a plain lookup could return this wrapper and recurse;
    // the static keeps it to one lookup.
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glDrawArrays"));
    ++g_drawCalls;
    real(mode, first, count);
}

extern "C" void glClear(GLbitfield mask) {
    using Fn = void (*)(GLbitfield);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "glClear"));
    ++g_clears;
    real(mask);
}

std::uint64_t gl_support::drawCalls() {
    return g_drawCalls;
}

std::uint64_t gl_support::clears() {
    return g_clears;
}
