/*
 * A land caught in the middle of its work is saved to JSON and loaded into a second land, and the
 * two must then give the same save text at once and again after 1000 updates each. The source land
 * is first checked for running countdowns, carried items and filled belts, so that the comparison
 * cannot pass on an idle factory. Items on belts are also compared straight from the registries,
 * path by path, with exact gaps and a small tolerance on places. The order matters: the save is
 * taken before the source land moves on, and the random draws come last.
 */
#include "land/SaveFixtures.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Preview.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Processing.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using land_support::LandFixture;
using land_support::item;
using nlohmann::json;
constexpr int side = land_support::midWorkMapSize;

// Every path's items: gap and place, front first, paths by first belt.
struct PlacedItem {
    // Copied from frameToForwardItem; a whole number, so it is compared exactly, unlike the place.
    std::uint32_t gap;
    sf::Vector2f pos;
};
// Returns copies, so a result stays valid while the land is updated afterwards.
std::vector<std::vector<PlacedItem>> itemsOnPaths(LandCore& land) {
    ecs::registry& reg = land.getRegistry();
    std::vector<std::pair<std::uint32_t, std::vector<PlacedItem>>> paths;
    for (const ecs::entity e : reg.view<C_BeltPath>()) {
        const C_BeltPath& p = reg.get<C_BeltPath>(e);
        std::vector<PlacedItem> items;
        for (const auto& i : p.m_items)
            items.push_back({i.frameToForwardItem, i.sprite.getPosition()});
        // Needs a path with at least one belt, and a first belt whose id is set.
        paths.emplace_back(*reg.get<C_FromPresetEntity>(p.m_path.front().entity).m_id, std::move(items));
    }
    // The order in which a view visits entities may differ between two lands, so paths are paired
    // by the saved id of their first belt instead.
    std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<PlacedItem>> result;
    for (auto& [id, items] : paths)
        result.push_back(std::move(items));
    return result;
}

// A place walked step by step and one rebuilt from the gaps differ by the rounding of the walk's steps.
void expectSameItems(LandCore& a, LandCore& b) {
    const auto pa = itemsOnPaths(a);
    const auto pb = itemsOnPaths(b);
    // A failed ASSERT leaves only this helper, not the calling test; it is needed here because the
    // loop indexes pb with pa's bounds.
    ASSERT_EQ(pa.size(), pb.size());
    for (std::size_t k = 0; k < pa.size(); ++k) {
        ASSERT_EQ(pa[k].size(), pb[k].size()) << "path " << k;
        for (std::size_t i = 0; i < pa[k].size(); ++i) {
            EXPECT_EQ(pa[k][i].gap, pb[k][i].gap);
            // With the 0.1 tolerance, 64.00 against 64.05 passes and 64.00 against 64.20 fails.
            EXPECT_NEAR(pa[k][i].pos.x, pb[k][i].pos.x, 0.1f);
            EXPECT_NEAR(pa[k][i].pos.y, pb[k][i].pos.y, 0.1f);
        }
    }
}

// Counts entities holding the key at their top level, whatever its value; the save must have an
// "entities" array.
std::size_t countWith(const json& save, const char* key) {
    return static_cast<std::size_t>(std::count_if(save["entities"].begin(), save["entities"].end(),
                                                  [&](const json& e) { return e.contains(key); }));
}

json& entityById(json& save, std::uint32_t id) {
    for (json& e : save["entities"])
        if (e["c_fromPresetEntity"]["id"] == id)
            return e;
    throw std::runtime_error("no entity " + std::to_string(id));
}

std::uint32_t idOf(LandFixture& f, ecs::entity e) {
    return *f.reg().get<C_FromPresetEntity>(e).m_id;
}

// The reloaded land of a save, in a fresh land of the same size.
struct Reloaded {
    // The land is built empty at n by n first, then filled, so a Reloaded is ready to step once
    // constructed.
    explicit Reloaded(const json& save, int n = side) : f(n, n) { f.land.loadFromJson(save); }
    LandFixture f;
    ecs::entity byId(std::uint32_t id) { return f.land.getEntityById(id); }
};

TEST(LandSave, AFactoryMidWorkReloadsExactlyAndStepsTheSame) {
    LandFixture a(side, side);
    // The entities in m are handles of a's registry and must not be looked up in the reloaded
    // land.
    const land_support::MidWorkLand m = land_support::buildMidWorkLand(a);
    ecs::registry& reg = a.reg();
    // The states the round trip is about.
    EXPECT_TRUE(reg.get<C_RecipeProcessing>(m.batchMachine).m_producing);
    EXPECT_GT(reg.get<C_RecipeProcessing>(m.batchMachine).m_nbFrameLeft, 0u);
    EXPECT_TRUE(reg.get<C_Furnace>(m.furnace).m_producing);
    EXPECT_GT(reg.get<C_Furnace>(m.furnace).m_energy, 0u);
    EXPECT_TRUE(reg.get<C_QualityImprover>(m.waitingImprover).m_inputToImprove);
    EXPECT_TRUE(reg.get<C_QualityImprover>(m.rollingImprover).m_producing);
    EXPECT_TRUE(reg.get<C_Inserter>(m.carryingInserter).m_itmdTransmitting);
    EXPECT_TRUE(reg.get<C_Inserter>(m.stuckInserter).m_stuck);
    EXPECT_FALSE(reg.get<C_Inserter>(m.emptyInserter).m_itmdTransmitting);
    EXPECT_TRUE(reg.get<C_Balancer>(m.holdingBalancer).m_itmdInside);
    const auto& prods = reg.get<C_ResourceCollector>(m.drill).getProds();
    // Fatal on failure, since front() on an empty list is undefined.
    ASSERT_FALSE(prods.empty());
    // A countdown already under way: a reload that restarted it at CDFrame would show up as a
    // difference.
    EXPECT_LT(prods.front().nbFrameLeft, prods.front().CDFrame);
    // The belt only names its path's entity; the items are held by the path component there.
    EXPECT_FALSE(reg.get<C_BeltPath>(reg.get<C_Belt>(m.ringFirstBelt).m_beltPathAssigned).m_items.empty());
    EXPECT_FALSE(reg.get<C_BeltPath>(reg.get<C_Belt>(m.passageLoopEntry).m_beltPathAssigned).m_items.empty());
    const json save = land_support::savedDocument(a.land);
    // Every kind of state is there to be kept.
    for (const char* key : {"c_resource", "c_ori", "c_tileable", "c_resource_collector", "c_item_container",
                            "c_balancer", "c_recipe_processing", "c_quality_improver", "c_furnace", "c_processing",
                            "c_customizable", "c_inserter", "c_belt"})
        EXPECT_GT(countWith(save, key), 0u) << key;

    Reloaded b(save);
    // Text is stricter than json equality: 1 and 1.0 are equal as values but differ when dumped.
    EXPECT_EQ(b.f.land.getJsonSave().dump(), save.dump());
    expectSameItems(a.land, b.f.land);

    for (int i = 0; i < 1000; ++i) {
        a.land.updateUPS();
        b.f.land.updateUPS();
    }
    // Within those steps a batch ended and a quality was rolled.
    EXPECT_TRUE(reg.get<C_QualityImprover>(m.rollingImprover).m_output);
    EXPECT_GT(reg.get<C_RecipeProcessing>(m.batchMachine).m_nbFrameLeft, 1000u);
    const json afterA = a.land.getJsonSave();
    // Without this, two lands that both stood still would pass the next comparison.
    EXPECT_NE(afterA.dump(), save.dump());
    EXPECT_EQ(b.f.land.getJsonSave().dump(), afterA.dump());
    expectSameItems(a.land, b.f.land);
    // Each draw advances its generator, so this follows every other comparison; equal draws show
    // that both generators stand at the same point after the steps.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.land.getRandomGen()(), b.f.land.getRandomGen()());
}

} // namespace
