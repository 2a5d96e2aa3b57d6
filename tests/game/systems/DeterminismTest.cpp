/*
 * Builds the same factory twice from the same seed, steps each land 10000 times and expects both
 * runs to end alike. A land is reduced to one 64-bit number by feeding its components' fields, in
 * a fixed order of component types, into a running hash. The next number drawn from each land's
 * generator is compared as well, so both the state and the random sequence have to agree.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t v) { addBits(v); }
    void add(std::uint32_t v) { addBits(v); }
    void add(bool v) { addBits(v ? 1u : 0u); }
    // Takes the value byte by byte, lowest first: 0x0102 feeds 02, then 01, then six zeros. A zero
    // byte still multiplies h, so the result depends on the order and number of values added.
    void addBits(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    // An empty optional still adds a value, so the fields after it keep their place in the
    // sequence.
    void add(const std::optional<ItemTypeMetaData>& itmd) { addBits(itmd ? std::hash<ItemTypeMetaData>{}(*itmd) : 7u); }
    // Floats are compared exactly, with no tolerance for rounding.
    void add(float f) { addBits(std::hash<float>{}(f)); }
};

// Simulation state of every component; the visual offsets drawn from rand are left out.
std::uint64_t hashLand(LandCore& land) {
    ecs::registry& reg = land.getRegistry();
    Hasher h;
    for (const ecs::entity e : reg.view<C_BeltPath>()) {
        const C_BeltPath& p = reg.get<C_BeltPath>(e);
        h.add(p.m_frameToFirst);
        for (const auto& i : p.m_items) {
            h.add(i.frameToForwardItem);
            h.add(i.indexBeltOn);
            h.add(i.sprite.getPosition().x);
            h.add(std::optional(i.itmd));
        }
    }
    for (const ecs::entity e : reg.view<C_Inserter>()) {
        const C_Inserter& c = reg.get<C_Inserter>(e);
        h.add(c.m_nbFrameLeft);
        h.add(c.m_stuck);
        h.add(c.m_itmdTransmitting);
    }
    for (const ecs::entity e : reg.view<C_Processing>()) {
        // Raw entity ids go in, so both runs must also create their entities in the same order.
        for (const ecs::entity i : reg.get<C_Processing>(e).getInputs())
            h.addBits(to_integral(i));
        for (const ecs::entity i : reg.get<C_Processing>(e).getOutputs())
            h.addBits(to_integral(i));
    }
    for (const ecs::entity e : reg.view<C_RecipeProcessing>()) {
        const C_RecipeProcessing& c = reg.get<C_RecipeProcessing>(e);
        h.add(c.m_nbFrameLeft);
        h.add(c.m_producing);
        for (const ItemStack& s : c.m_inputs)
            h.add(s.getNb());
        for (const ItemStack& s : c.m_outputs)
            h.add(s.getNb());
    }
    for (const ecs::entity e : reg.view<C_Balancer>()) {
        h.add(reg.get<C_Balancer>(e).m_nbFrameLeftNewItem);
        h.add(reg.get<C_Balancer>(e).m_itmdInside);
    }
    for (const ecs::entity e : reg.view<C_ItemContainer>())
        for (const ItemStack& s : reg.get<C_ItemContainer>(e).m_inv.getItemsWithConstraint())
            h.add(s.getNb());
    for (const ecs::entity e : reg.view<C_ResourceCollector>())
        for (const auto& p : reg.get<C_ResourceCollector>(e).getProds())
            h.add(p.nbFrameLeft);
    return h.h;
}

TEST(Determinism, TheSameLandSteppedTwiceGivesTheSameState) {
    std::uint64_t hashes[2];
    std::uint64_t nextDraw[2];
    for (int run = 0; run < 2; ++run) {
        const sf::Vector2i size = land_support::factoryMapSize(600);
        land_support::LandFixture f(size.x, size.y);
        // Seeded before the factory is built, so any draw made while building or stepping starts
        // from the same point in both runs.
        f.land.getRandomGen().seed({12345, 678});
        land_support::buildFactory(f, 600, 7);
        f.step(10000);
        hashes[run] = hashLand(f.land);
        // Drawn after stepping: a run that used up more numbers than the other would show here
        // even if the hashes matched.
        nextDraw[run] = f.land.getRandomGen()();
        // Items reached the sinks: the factory really ran.
        std::size_t onBelts = 0;
        // Without this check, two factories that moved nothing could match and pass.
        for (const ecs::entity e : f.reg().view<C_BeltPath>())
            onBelts += f.reg().get<C_BeltPath>(e).m_items.size();
        EXPECT_GT(onBelts, 0u);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(nextDraw[0], nextDraw[1]);
}

} // namespace
