/*
 * Checks the gate that limits how many saves are checked at once, in all and to one per account. A
 * pass holds its place until it is reset or destroyed.
 */
#include "server/Game/SaveCheckGate.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

using server::game::SaveCheckGate;
using namespace std::chrono_literals;

TEST(SaveCheckGate, BoundsChecksInAllAndPerAccount) {
    SaveCheckGate gate(2);
    auto a = gate.enter(1, 0ms);
    ASSERT_TRUE(a);
    EXPECT_FALSE(gate.enter(1, 0ms)) << "a second save of the same account";
    auto b = gate.enter(2, 0ms);
    ASSERT_TRUE(b);
    EXPECT_FALSE(gate.enter(3, 0ms)) << "every place taken";
    a.reset();
    auto c = gate.enter(3, 0ms);
    EXPECT_TRUE(c) << "a place freed";
    EXPECT_FALSE(gate.enter(1, 0ms)) << "every place taken again";
    b.reset();
    c.reset();
    // Both temporary passes live to the end of the expression, so two places are held together.
    EXPECT_TRUE(gate.enter(1, 0ms) && gate.enter(2, 0ms)) << "every place freed";
}

TEST(SaveCheckGate, WaiterTakesTheFreedPlace) {
    SaveCheckGate gate(1);
    std::optional<SaveCheckGate::Pass> held = gate.enter(1, 0ms);
    ASSERT_TRUE(held);
    bool entered = false;
    // The waiter may start before or after the reset below; it gets the place either way.
    std::thread waiter([&] { entered = gate.enter(2, 60s).has_value(); });
    held.reset();
    waiter.join();
    EXPECT_TRUE(entered);
}

TEST(SaveCheckGate, NoCapacityMeansOne) {
    SaveCheckGate gate(0);
    EXPECT_EQ(gate.capacity(), 1u);
    EXPECT_GE(SaveCheckGate::defaultCapacity(), 1u);
}

} // namespace
