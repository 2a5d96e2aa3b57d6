// The whole program draws with real textures and vertex buffers: the display process is prepared before any
// test makes a land or loads a world map.
#include "land/SceneFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class DisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            return;
        land_support::displayTestApplication();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

} // namespace
