#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

// Tests that need a GL context skip themselves without a display.
#define GUI_REQUIRE_DISPLAY()                                                                                          \
    do {                                                                                                               \
        if (!std::getenv("DISPLAY"))                                                                                   \
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";                                          \
    } while (false)
