// Random builds and destroys of belts, underground pieces and inserters on a small land, with items moving,
// checking the belt-path invariants after every operation and the step against a literal rendering of its rule.

#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Tileable.hpp"
#include "Systems/Belt/Belt.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Processing.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/vectorUtils.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>

using land_support::item;
using land_support::LandFixture;
namespace BP = Systems::BeltPath;

namespace {

constexpr int mapSide = 10;

// The step as the rule reads: scan every item from the front until one may move.
void literalUpdateItems(C_BeltPath& c_bp, const ecs::registry& reg) {
    for (std::size_t i = 0; i < c_bp.m_items.size(); ++i) {
        // The front item may run up to the path's end, the others stop 25 frames behind the item
        // ahead.
        const std::uint32_t minGap = i == 0 ? 0 : 25;
        if (c_bp.m_items[i].frameToForwardItem > minGap) {
            // Gaps are relative, so shrinking this one moves the item and all those behind it by a
            // frame. With gaps {0, 25, 30, 25} the third becomes 29, the last two items move and
            // the front two stay.
            --c_bp.m_items[i].frameToForwardItem;
            for (std::size_t j = i; j < c_bp.m_items.size(); ++j)
                BP::increasePosItem(reg, c_bp, c_bp.m_items[j]);
            // Everything behind the shrunken gap advanced, the last item included, so the free
            // space at the start grows by one. One gap at most shrinks per step; if none can,
            // nothing changes.
            ++c_bp.m_frameToFirst;
            return;
        }
    }
}

std::uint32_t literalNewId(const ecs::registry& reg) {
    // Finds the smallest unused id by rescanning from the start after every hit, since an entity
    // already passed may hold the next candidate. Ids {0, 2} give 1.
    std::uint32_t candidate = 0;
    bool found = true;
    while (found) {
        found = false;
        for (const ecs::entity e : const_cast<ecs::registry&>(reg).view<C_FromPresetEntity>()) {
            if (reg.get<C_FromPresetEntity>(e).m_id == candidate) {
                ++candidate;
                found = true;
                break;
            }
        }
    }
    return candidate;
}

// The parameter seeds the generator, so each seed replays the same sequence of operations.
class BeltProperty : public ::testing::TestWithParam<std::uint64_t> {
protected:
    LandFixture f{mapSide, mapSide};
    std::mt19937_64 gen{GetParam()};

    // Gives 0 to n - 1 for a positive n; n must not be 0. A plain remainder keeps the draws equal
    // everywhere, while the results of the standard distributions vary between libraries.
    int rnd(int n) { return static_cast<int>(gen() % static_cast<std::uint64_t>(n)); }

    // An ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
    // the test as well.
    void checkInvariants() {
        ecs::registry& reg = f.reg();
        for (const ecs::entity belt : reg.view<C_Belt>()) {
            const C_Belt& c = reg.get<C_Belt>(belt);
            ASSERT_TRUE(reg.valid(c.m_beltPathAssigned)) << "every built belt is on a path";
            const C_BeltPath& p = reg.get<C_BeltPath>(c.m_beltPathAssigned);
            // The belt must occur exactly once in the path it names. The loop over paths below
            // checks the other direction, that each listed belt names that path.
            std::size_t count = 0;
            for (const auto& b : p.m_path)
                count += b.entity == belt;
            ASSERT_EQ(count, 1u);
        }
        for (const ecs::entity pe : reg.view<C_BeltPath>()) {
            const C_BeltPath& p = reg.get<C_BeltPath>(pe);
            ASSERT_FALSE(p.m_path.empty());
            // The first belt counts as one tile, and each link adds its distance. An underground
            // pair 4 tiles apart therefore adds 4, which includes the hidden tiles.
            std::uint32_t tiles = 1;
            for (std::size_t k = 0; k < p.m_path.size(); ++k) {
                const ecs::entity b = p.m_path[k].entity;
                ASSERT_EQ(reg.get<C_Belt>(b).m_beltPathAssigned, pe);
                // The last belt has no successor in the list, so the link that closes a ring is
                // not checked here.
                if (k + 1 == p.m_path.size())
                    break;
                const ecs::entity next = p.m_path[k + 1].entity;
                const sf::Vector2i tb = reg.get<C_Tileable>(b).getPosTile();
                const sf::Vector2i tn = reg.get<C_Tileable>(next).getPosTile();
                tiles += MyMaths::manhattanDist(tb, tn);
                // Both sides must agree: the belt can put out to the next tile, and the next belt
                // can take in from this one.
                ASSERT_TRUE(vecAlgo::isIn(Systems::Belt::getTileValidOutput(b, reg), tn));
                ASSERT_TRUE(vecAlgo::isIn(Systems::Belt::getTileValidInput(next, reg), tb));
                ASSERT_TRUE(undergroundTypeCanConnect(reg.get<C_Belt>(b).m_undergroundType,
                                                      reg.get<C_Belt>(next).m_undergroundType));
                // An entry followed by another belt must be followed by its own partner. An entry
                // that ends its path is not tested.
                if (reg.get<C_Belt>(b).m_undergroundType == UndergroundType::ENTRY) {
                    ASSERT_EQ(reg.get<C_Belt>(b).m_connectedUnderground, next);
                }
            }
            ASSERT_EQ(p.m_totalFrameTravel, 50 * tiles);
            ASSERT_NEAR(p.m_totalPxlTravel, BP::getTotalDistancePxl(p), 1e-3f);
            std::uint64_t sum = 0;
            for (std::size_t k = 0; k < p.m_items.size(); ++k) {
                sum += p.m_items[k].frameToForwardItem;
                if (k > 0) {
                    // Items are listed from the front, so the belt index may stay equal or fall,
                    // never rise.
                    ASSERT_LE(p.m_items[k].indexBeltOn, p.m_items[k - 1].indexBeltOn);
                }
            }
            // Must come before the next check, whose unsigned subtraction would wrap round if the
            // gaps exceeded the path.
            ASSERT_LE(sum, p.m_totalFrameTravel);
            // What the gaps leave over is the free space at the start; on an empty path that is
            // the whole length.
            ASSERT_EQ(p.m_frameToFirst, p.m_totalFrameTravel - sum);
        }
        ASSERT_EQ(f.land.getNewEnttId(), literalNewId(reg));
        for (const ecs::entity e : reg.view<C_FromPresetEntity>()) {
            const auto& id = reg.get<C_FromPresetEntity>(e).m_id;
            // Tests whether an id is present, not its value, so id 0 is looked up too.
            if (id) {
                ASSERT_EQ(f.land.getEntityById(*id), e);
            }
        }
    }

    // Gives ecs::null when no belt is left, which also keeps rnd from being called with 0.
    ecs::entity randomBelt() {
        std::vector<ecs::entity> belts;
        for (const ecs::entity b : f.reg().view<C_Belt>())
            belts.push_back(b);
        return belts.empty() ? ecs::null : belts[static_cast<std::size_t>(rnd(static_cast<int>(belts.size())))];
    }

    void stepAndCompare() {
        ecs::registry& reg = f.reg();
        // Full copies taken before any path moves, so the literal rule and the real step start
        // from the same state.
        std::vector<std::pair<ecs::entity, C_BeltPath>> copies;
        for (const ecs::entity pe : reg.view<C_BeltPath>())
            copies.emplace_back(pe, reg.get<C_BeltPath>(pe));
        for (auto& [pe, copy] : copies) {
            literalUpdateItems(copy, reg);
            BP::updateItems(reg.get<C_BeltPath>(pe), reg);
            const C_BeltPath& real = reg.get<C_BeltPath>(pe);
            ASSERT_EQ(real.m_items.size(), copy.m_items.size());
            ASSERT_EQ(real.m_frameToFirst, copy.m_frameToFirst);
            for (std::size_t k = 0; k < real.m_items.size(); ++k) {
                ASSERT_EQ(real.m_items[k].frameToForwardItem, copy.m_items[k].frameToForwardItem);
                ASSERT_EQ(real.m_items[k].indexBeltOn, copy.m_items[k].indexBeltOn);
                // Compared without a tolerance: both must reach the very same floating-point
                // position.
                ASSERT_EQ(real.m_items[k].sprite.getPosition(), copy.m_items[k].sprite.getPosition());
            }
        }
    }
};

TEST_P(BeltProperty, RandomOperationsKeepTheInvariants) {
    static const std::array<Orientation, 12> all{
        Orientation::S_W, Orientation::S_N, Orientation::S_E, Orientation::W_N, Orientation::W_E, Orientation::W_S,
        Orientation::N_E, Orientation::N_S, Orientation::N_W, Orientation::E_S, Orientation::E_W, Orientation::E_N};
    static const std::array<Orientation, 4> straight{Orientation::S_N, Orientation::W_E, Orientation::N_S,
                                                     Orientation::E_W};
    // Chests along the left column feed or drain the belts through inserters.
    for (int y = 0; y < mapSide; y += 3) {
        const ecs::entity chest = f.place(PresetEntity::CHEST, {0, y});
        f.reg()
            .get<C_ItemContainer>(f.land.getTileMap().getEntityAt({0, y}))
            .m_inv.addItem(ItemStack(item("IRON_PLATE"), 100));
        (void)chest;
    }
    std::size_t built = 0;
    std::size_t paired = 0;
    std::size_t maxItems = 0;
    std::size_t multiBelt = 0;
    for (int op = 0; op < 3000; ++op) {
        for (const ecs::entity b : f.reg().view<C_Belt>())
            paired += f.reg().valid(f.reg().get<C_Belt>(b).m_connectedUnderground);
        for (const ecs::entity pe : f.reg().view<C_BeltPath>()) {
            maxItems = std::max(maxItems, f.reg().get<C_BeltPath>(pe).m_items.size());
            multiBelt += f.reg().get<C_BeltPath>(pe).m_path.size() > 2;
        }
        const int kind = rnd(100);
        const sf::Vector2i tile{1 + rnd(mapSide - 1), rnd(mapSide)};
        const bool free = f.land.getTileMap().canBuildOnIt(tile);
        built += free && kind < 50;
        if (kind < 35 && free) {
            f.place(PresetEntity::BELT, tile, all[static_cast<std::size_t>(rnd(12))]);
        } else if (kind < 50 && free) {
            // Drawn in a fixed order: the order of a call's arguments differs between compilers.
            const UndergroundType type = rnd(2) == 0 ? UndergroundType::ENTRY : UndergroundType::EXIT;
            f.placeUnderground(tile, straight[static_cast<std::size_t>(rnd(4))], type);
        } else if (kind < 65) {
            // Also reached by kinds below 50 when the tile is taken. Destroying thus becomes more
            // frequent as the land fills, which keeps it from clogging up.
            f.land.destroyEntity(randomBelt());
        } else if (kind < 68) {
            // Hands the path entity itself to destroyEntity, not a belt. Any belt that remains
            // must still be on a valid path afterwards.
            const ecs::entity b = randomBelt();
            if (b != ecs::null)
                f.land.destroyEntity(f.reg().get<C_Belt>(b).m_beltPathAssigned);
        } else if (kind < 75) {
            // An inserter between a chest and a path end, as build mode would place it.
            const ecs::entity b = randomBelt();
            if (b != ecs::null) {
                // Draws one of the chest rows: (10 + 2) / 3 = 4 rows, times 3.
                const int y = 3 * rnd((mapSide + 2) / 3);
                const C_BeltPath& p = f.reg().get<C_BeltPath>(f.reg().get<C_Belt>(b).m_beltPathAssigned);
                const sf::Vector2i bt = f.reg().get<C_Tileable>(b).getPosTile();
                // A ring has no open end to feed or drain, so it gets no inserter. A lone belt is
                // start and end at once and takes the first branch, from chest to belt.
                if (y < mapSide && !BP::isBeltPathCircular(p, f.reg(), f.land.getTileMap())) {
                    if (BP::beltPathStartsWith(p, b))
                        f.connect({0, y}, bt);
                    else if (BP::beltPathEndsWith(p, b))
                        f.connect(bt, {0, y});
                }
            }
        } else if (kind < 80) {
            std::vector<ecs::entity> inserters;
            for (const ecs::entity e : f.reg().view<C_Inserter>())
                inserters.push_back(e);
            if (!inserters.empty())
                f.land.destroyEntity(inserters[static_cast<std::size_t>(rnd(static_cast<int>(inserters.size())))]);
        } else if (kind < 88) {
            const ecs::entity b = randomBelt();
            if (b != ecs::null) {
                C_BeltPath& p = f.reg().get<C_BeltPath>(f.reg().get<C_Belt>(b).m_beltPathAssigned);
                // The result is ignored because a refusal for lack of room is a normal outcome;
                // the invariants must hold either way.
                BP::receiveItem(p, f.reg(), item(rnd(2) == 0 ? "IRON_PLATE" : "COAL"));
            }
        } else if (kind < 92) {
            const ecs::entity b = randomBelt();
            if (b != ecs::null) {
                C_BeltPath& p = f.reg().get<C_BeltPath>(f.reg().get<C_Belt>(b).m_beltPathAssigned);
                BP::giveItem(p, f.reg(), std::nullopt);
            }
        } else {
            // Runs 1 to 40 compared steps of the paths alone, then 0 to 4 steps through the
            // fixture.
            for (int s = rnd(40); s >= 0; --s)
                ASSERT_NO_FATAL_FAILURE(stepAndCompare());
            f.step(static_cast<std::uint32_t>(rnd(5)));
        }
        ASSERT_NO_FATAL_FAILURE(checkInvariants()) << "after operation " << op;
    }
    // The run went through the cases it is meant for.
    EXPECT_GT(built, 500u);
    EXPECT_GT(paired, 100u);
    EXPECT_GT(maxItems, 2u);
    EXPECT_GT(multiBelt, 100u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BeltProperty, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 42u));

} // namespace
