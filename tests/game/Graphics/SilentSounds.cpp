#include "Core/SoundManager.hpp"

#include <gtest/gtest.h>

namespace {

// Buttons play a sound when clicked, and these tests load no sound buffers.
class SilentSounds : public ::testing::Environment {
public:
    void SetUp() override {
        SoundManager::setPlayHook([](SoundEnum) {});
    }
};

[[maybe_unused]] ::testing::Environment* const silentSounds = ::testing::AddGlobalTestEnvironment(new SilentSounds);

} // namespace
