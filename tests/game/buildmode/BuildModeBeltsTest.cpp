/*
 * Calls the belt helpers of build mode directly on small lands, without a scene or GUI: turning a
 * preview, choosing what a click selects and orienting a new preview. Built things come from
 * place, previews from createEntity followed by prepare, and the tests then compare orientations,
 * underground types and returned entities. In an orientation the first letter is the side the
 * items come from and the second the side they leave by. Tile y grows downwards, so going north
 * lowers it.
 */
#include "land/LandFixture.hpp"

#include "Components/C_BeltPath.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_Orientation.hpp"
#include "Systems/BuildModeBelts.hpp"

#include <gtest/gtest.h>

#include <vector>

using land_support::LandFixture;
namespace BB = Systems::BuildModeBelts;

namespace {

// gtest makes a new fixture for each test, so no belt or preview carries over from one to the
// next.
class BuildModeBelts : public ::testing::Test {
protected:
    LandFixture f{16, 16};

    // The entity must have an orientation; the chest below has none and is checked with all_of
    // instead.
    Orientation orientationOf(ecs::entity e) { return f.reg().get<C_Orientation>(e).getOrientation(); }
};

// Clockwise order of the twelve belt orientations: S_W, S_N, S_E, W_N, W_E, W_S, N_E, N_S, N_W, E_S, E_W, E_N.
TEST_F(BuildModeBelts, RotatingJumpsToTheNextOrientationLinkingANeighbour) {
    // Fed from the left: S_N is followed by S_E, but the belt on (4, 5) delivers from the west, so
    // the turn skips to W_N. Feeding the belt above: from W_E the next orientation leaving north
    // is E_N, seven steps on. In the chain the input must be south, so W_S runs past E_N and wraps
    // round to S_W.
    struct Case {
        const char* name;
        std::vector<std::pair<sf::Vector2i, Orientation>> built;
        bool chained;
        Orientation start;
        Orientation expected;
    };
    // The preview stands on (5, 5); a chained one follows a preview on (5, 6) going north.
    const std::vector<Case> cases = {
        {"lone: one step", {}, false, Orientation::S_N, Orientation::S_E},
        {"lone, end of the cycle", {}, false, Orientation::E_N, Orientation::S_W},
        {"fed from the left", {{{4, 5}, Orientation::W_E}}, false, Orientation::S_N, Orientation::W_N},
        {"feeding the belt above", {{{5, 4}, Orientation::S_N}}, false, Orientation::W_E, Orientation::E_N},
        {"after the chain's previous preview", {}, true, Orientation::W_S, Orientation::S_W},
    };
    for (const Case& c : cases) {
        // A new land for each case keeps the belts of one case from being neighbours in the next.
        LandFixture land(16, 16);
        for (const auto& [tile, ori] : c.built)
            land.place(PresetEntity::BELT, tile, ori);
        // The previous preview is not built, so it is handed to rotatePreview separately.
        const ecs::entity previous =
            c.chained ? land.prepare(land.land.createEntity(PresetEntity::BELT), {5, 6}, Orientation::S_N) : ecs::null;
        const ecs::entity e = land.prepare(land.land.createEntity(PresetEntity::BELT), {5, 5}, c.start);
        BB::rotatePreview(land.land, e, previous);
        EXPECT_EQ(land.reg().get<C_Orientation>(e).getOrientation(), c.expected) << c.name;
    }
}

// An ordinary belt would turn from S_N to S_E here and feed the belt on (6, 5); the underground
// one ignores that neighbour. Turning a kind without orientation must not give it one.
TEST_F(BuildModeBelts, UndergroundAndOtherKindsTurnOneStep) {
    const ecs::entity under = f.prepare(f.land.createEntity(PresetEntity::UNDERGROUND_BELT), {5, 5}, Orientation::S_N);
    f.place(PresetEntity::BELT, {6, 5}, Orientation::W_E);
    BB::rotatePreview(f.land, under, ecs::null);
    // Quarter turns: both sides one card clockwise.
    EXPECT_EQ(orientationOf(under), Orientation::W_E);
    const ecs::entity chest = f.land.createEntity(PresetEntity::CHEST);
    BB::rotatePreview(f.land, chest, ecs::null);
    EXPECT_FALSE(f.reg().all_of<C_Orientation>(chest));
}

TEST_F(BuildModeBelts, AClickOnAPathSelectsItThenTheBeltAlone) {
    std::vector<ecs::entity> belts;
    // Placed in the direction of flow, from y = 10 up to y = 6, so that all five join one path.
    for (int y = 10; y >= 6; --y)
        belts.push_back(f.place(PresetEntity::BELT, {3, y}, Orientation::S_N));
    const ecs::entity path = f.reg().get<C_Belt>(belts[0]).m_beltPathAssigned;
    ASSERT_EQ(f.reg().get<C_BeltPath>(path).m_path.size(), 5u);
    const ecs::entity lone = f.place(PresetEntity::BELT, {8, 8}, Orientation::S_N);
    const ecs::entity chest = f.place(PresetEntity::CHEST, {10, 10});

    std::vector<ecs::entity> selected;
    // With nothing selected, a belt of a longer path stands for the whole path.
    EXPECT_EQ(BB::entityToSelect(f.reg(), belts[2], selected), path);
    selected.push_back(path);
    // The call also changes its argument: the path is taken out of the selection, so path and belt
    // are never selected together here.
    EXPECT_EQ(BB::entityToSelect(f.reg(), belts[3], selected), belts[3]);
    EXPECT_TRUE(selected.empty());
    // A belt of the path already selected on its own: the next one is picked alone too.
    selected.push_back(belts[3]);
    EXPECT_EQ(BB::entityToSelect(f.reg(), belts[1], selected), belts[1]);
    EXPECT_EQ(selected, std::vector<ecs::entity>{belts[3]});
    // A path of a single belt is not offered as a path: the belt itself comes back, as do the
    // chest and null.
    EXPECT_EQ(BB::entityToSelect(f.reg(), lone, selected), lone);
    EXPECT_EQ(BB::entityToSelect(f.reg(), chest, selected), chest);
    EXPECT_EQ(BB::entityToSelect(f.reg(), ecs::null, selected), ecs::null);
}

} // namespace

namespace {

class BeltChain : public ::testing::Test {
protected:
    LandFixture f{16, 16};

    // Created and prepared but not built, as for a thing still following the pointer.
    ecs::entity preview(PresetEntity kind, sf::Vector2i tile, Orientation ori) {
        return f.prepare(f.land.createEntity(kind), tile, ori);
    }
    Orientation ori(ecs::entity e) { return f.reg().get<C_Orientation>(e).getOrientation(); }
    UndergroundType type(ecs::entity e) { return f.reg().get<C_Belt>(e).m_undergroundType; }
};

TEST_F(BeltChain, TheFirstBeltTurnsAndTheNextContinuesStraight) {
    // The second belt on the first one's input side: its input moves to the other side.
    const ecs::entity a = preview(PresetEntity::BELT, {5, 5}, Orientation::S_N);
    const ecs::entity b = preview(PresetEntity::BELT, {5, 6}, Orientation::S_N);
    // The return value is the earlier preview that had to turn, here the first one: its input side
    // faced the second belt.
    EXPECT_EQ(BB::orientNewPreview(f.land, {a, b}, ecs::null, {5, 6}), a);
    EXPECT_EQ(ori(a), Orientation::N_S);
    EXPECT_EQ(ori(b), Orientation::N_S);
    // A third belt to the right: the middle one takes its input from the first and turns east.
    const ecs::entity c = preview(PresetEntity::BELT, {6, 6}, Orientation::S_N);
    // The middle belt keeps its input from the north and now leaves east, towards (6, 6); the last
    // one simply carries on east.
    EXPECT_EQ(BB::orientNewPreview(f.land, {a, b, c}, ecs::null, {6, 6}), b);
    EXPECT_EQ(ori(b), Orientation::N_E);
    EXPECT_EQ(ori(c), Orientation::W_E);
}

// Both previews start as entries; the second becomes an exit only through orientNewPreview.
TEST_F(BeltChain, UndergroundPreviewsAlternateInTheChainAndAfterTheLastBuilt) {
    const ecs::entity entry = preview(PresetEntity::UNDERGROUND_BELT, {5, 9}, Orientation::S_N);
    const ecs::entity next = preview(PresetEntity::UNDERGROUND_BELT, {5, 8}, Orientation::S_N);
    ASSERT_EQ(type(entry), UndergroundType::ENTRY);
    ASSERT_EQ(type(next), UndergroundType::ENTRY);
    BB::orientNewPreview(f.land, {entry, next}, ecs::null, {5, 8});
    EXPECT_EQ(type(next), UndergroundType::EXIT);

    // The built exit is far from the preview, so what counts is being the last built, not a
    // neighbour: its orientation is taken over, and after an exit comes an entry. No earlier
    // preview turned, hence null.
    const ecs::entity built = f.placeUnderground({9, 9}, Orientation::W_E, UndergroundType::EXIT);
    const ecs::entity lone = preview(PresetEntity::UNDERGROUND_BELT, {3, 3}, Orientation::S_N);
    EXPECT_EQ(BB::orientNewPreview(f.land, {lone}, built, {3, 3}), ecs::null);
    EXPECT_EQ(type(lone), UndergroundType::ENTRY);
    EXPECT_EQ(ori(lone), Orientation::W_E);
}

TEST_F(BeltChain, ALonePreviewFollowsTheLastBuiltWhileItLives) {
    const ecs::entity furnace = f.place(PresetEntity::FURNACE, {5, 5}, Orientation::E_W);
    const ecs::entity next = preview(PresetEntity::FURNACE, {10, 5}, Orientation::S_N);
    ASSERT_TRUE(f.reg().all_of<C_Orientation>(next));
    BB::orientNewPreview(f.land, {next}, furnace, {10, 5});
    EXPECT_EQ(ori(next), Orientation::E_W);
    // The handle still passed below now names a destroyed entity, which must count as no last
    // building, so the belt keeps S_N.
    f.land.destroyEntity(furnace);
    const ecs::entity belt = preview(PresetEntity::BELT, {9, 9}, Orientation::S_N);
    BB::orientNewPreview(f.land, {belt}, furnace, {9, 9});
    EXPECT_EQ(ori(belt), Orientation::S_N);
    // Two previews that are not both belts change nothing.
    const ecs::entity chest = f.land.createEntity(PresetEntity::CHEST);
    EXPECT_EQ(BB::orientNewPreview(f.land, {chest, belt}, ecs::null, {9, 9}), ecs::null);
    EXPECT_EQ(ori(belt), Orientation::S_N);
}

} // namespace
