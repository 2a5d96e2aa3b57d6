#pragma once

// The GL draw calls of the process so far. Counted by DrawCallCounter.cpp, which a program compiles in and exports
// (ENABLE_EXPORTS): its glDrawArrays is found before the GL library's by every caller (SFML, the GUI) and passes the
// call on.

#include <cstdint>

namespace gl_support {

std::uint64_t drawCalls();

} // namespace gl_support
