#pragma once

// The GL draw calls and clears of the process so far. Counted by DrawCallCounter.cpp, which a program compiles in
// and exports (ENABLE_EXPORTS): its glDrawArrays and glClear are found before the GL library's by every caller
// (SFML, the GUI) and pass the call on.

#include <cstdint>

namespace gl_support {

std::uint64_t drawCalls();
std::uint64_t clears();

} // namespace gl_support
