#pragma once

// QM_ASSERT(expr): an invariant check that stays on in every build type. On failure it reports
// "Assertion failed: <expr> (<file>:<line>, <function>)" and aborts.

namespace Utils {
[[noreturn]] void assertFailed(const char* expr, const char* file, int line, const char* function);
}

#define QM_ASSERT(expr)                                                                                                \
    ((expr) ? static_cast<void>(0) : ::Utils::assertFailed(#expr, __FILE__, __LINE__, __func__))
