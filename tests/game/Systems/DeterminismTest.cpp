/*
 * Checks that stepping a land is reproducible, by folding its state into one 64-bit number. One
 * test builds and steps the same seeded factory twice and compares the two numbers; the other
 * compares two kinds of land with recorded ones. Both go through the same accumulator, which
 * depends on the order of what it is fed, so the order in which components and queues are walked
 * is part of the result. The first number covers countdowns, queues and stacks, the second the
 * save text and the pictures.
 */
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <functional>

#include <string>

namespace {

// The overloads take exact types. A plain int would be ambiguous between them, so other integers
// go through addBits.
struct Hasher {
    std::uint64_t h = 1469598103934665603ull;
    void add(std::uint64_t v) { addBits(v); }
    void add(std::uint32_t v) { addBits(v); }
    void add(bool v) { addBits(v ? 1u : 0u); }
    void addBits(std::uint64_t v) {
        // Feeds the value byte by byte, lowest first, whatever the machine's byte order. The xor
        // comes before the multiplication, so each byte affects all that follows and swapping two
        // values changes the result.
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
    // An empty optional still feeds a fixed value, so the number of values fed does not depend on
    // which hands are empty.
    void add(const std::optional<ItemTypeMetaData>& itmd) { addBits(itmd ? std::hash<ItemTypeMetaData>{}(*itmd) : 7u); }
    // std::hash gives 0.0 and -0.0 the same value, so the sign of a zero does not count here.
    // digestLand feeds the raw bits instead, where it does.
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
        // Entity numbers are fed in queue order, so two lands with the same links but another
        // service order differ. The numbers can be compared between runs because both lands are
        // built from nothing in the same order.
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
        // A new land for each run, so that nothing carries over from the first to the second.
        land_support::LandFixture f(size.x, size.y);
        // Seeding comes before building, so draws made while building come from the same sequence
        // as well.
        f.land.getRandomGen().seed({12345, 678});
        land_support::buildFactory(f, 600, 7);
        f.step(10000);
        hashes[run] = hashLand(f.land);
        // One more draw, taken after the hash, shows where the generator stands. A run that drew
        // more or fewer numbers is caught even if only the visual offsets used them.
        nextDraw[run] = f.land.getRandomGen()();
        // Items reached the sinks: the factory really ran.
        std::size_t onBelts = 0;
        for (const ecs::entity e : f.reg().view<C_BeltPath>())
            onBelts += f.reg().get<C_BeltPath>(e).m_items.size();
        // Two lands where nothing moved would also hash alike; items on the belts at the end rule
        // that out.
        EXPECT_GT(onBelts, 0u);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(nextDraw[0], nextDraw[1]);
}

// The save's text, then every float of the simulation and of its pictures bit for bit: the item sprites on the belts,
// the inserters' carried items and rings, the entities' cells and distortions. The visual offsets drawn from rand are
// left out.
std::uint64_t digestLand(LandCore& land) {
    // Because the text itself is fed, a change of the save format alters the digest even when the
    // simulation behaves the same.
    const std::string save = land.getJsonSave().dump();
    ecs::registry& reg = land.getRegistry();
    Hasher h;
    for (const char c : save)
        h.addBits(static_cast<unsigned char>(c));
    const auto addPoint = [&](sf::Vector2f p) {
        // The bits are taken as they are, so a difference in the last place of a float counts.
        h.addBits(std::bit_cast<std::uint32_t>(p.x));
        h.addBits(std::bit_cast<std::uint32_t>(p.y));
    };
    for (const ecs::entity e : reg.view<C_BeltPath>()) {
        for (const auto& i : reg.get<C_BeltPath>(e).m_items) {
            h.add(i.indexBeltOn);
            h.add(i.indexObj);
            h.add(i.underground);
            addPoint(i.sprite.getPosition());
        }
    }
    for (const ecs::entity e : reg.view<C_Inserter>()) {
        const C_Inserter& c = reg.get<C_Inserter>(e);
        addPoint(c.m_spriteItem.getPosition());
        addPoint(c.m_spriteStuck.getPosition());
        h.addBits(std::bit_cast<std::uint32_t>(c.m_CDDetailedVisu.getProgress()));
        h.addBits(c.m_CDDetailedVisu.getProgressColor().toInteger());
    }
    for (const ecs::entity e : reg.view<C_Sprite>()) {
        const C_Sprite& s = reg.get<C_Sprite>(e);
        h.add(s.m_numFrameAnim);
        h.add(s.m_sprite.getNumFrame());
        h.add(s.m_sprite.getIndexTexture());
        h.add(s.m_animation.has_value());
        // The scale carries the distortion. The position is not fed, since a vibrating sprite's
        // position holds a random offset.
        addPoint(s.m_sprite.getScale());
    }
    return h.h;
}

// Lands stepped a fixed number of times give the state recorded when the step was last changed on purpose. A
// change meant to speed the step up must leave these figures alone; a change of the rules records new ones.
TEST(Determinism, SteppedLandsKeepTheirRecordedState) {
    struct Case {
        const char* name;
        std::function<void(land_support::LandFixture&)> build;
        // The size stands apart from the build function because the land is constructed with it
        // before anything can be built.
        sf::Vector2i size;
        std::uint32_t steps;
        std::uint64_t digest;
    };
    // The same 2000 is passed to buildFactory below; the two must change together so the map fits
    // what is built on it.
    const sf::Vector2i factorySize = land_support::factoryMapSize(2000);
    const Case cases[] = {
        {"factory",
         [](land_support::LandFixture& f) {
             f.land.getRandomGen().seed({12345, 678});
             land_support::buildFactory(f, 2000, 7);
         },
         factorySize, 3000, 0xb08b0f7724fadaa6ull},
        {"mid-work land",
         [](land_support::LandFixture& f) { land_support::buildMidWorkLand(f); },
         {land_support::midWorkMapSize, land_support::midWorkMapSize},
         2000,
         0x592f780da6f8eff3ull},
    };
    for (const Case& c : cases) {
        land_support::LandFixture f(c.size.x, c.size.y);
        c.build(f);
        f.step(c.steps);
        // The message is evaluated only when the check fails. It then computes the digest again
        // and prints it in hexadecimal, in the form the table above uses.
        EXPECT_EQ(digestLand(f.land), c.digest) << c.name << ": 0x" << std::hex << digestLand(f.land);
    }
}

} // namespace
