// What a click on the land picks, over a small land of belt paths, an inserter between chests and a resource.
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_Sprite.hpp"
#include "Scenes/EntityPicking.hpp"

#include <gtest/gtest.h>

using land_support::LandFixture;

namespace {

// Tiles are 96 units wide, so tile (2, 2) gives (240, 240).
sf::Vector2f centreOf(sf::Vector2i tile) {
    return {static_cast<float>(tile.x) * 96.f + 48.f, static_cast<float>(tile.y) * 96.f + 48.f};
}

class EntityPickingTest : public ::testing::Test {
protected:
    // Builds a path of three belts in row 2, a path of two in row 5 and a single belt at (8, 8).
    // The chests leave tile (11, 2) free between them for the inserter.
    void SetUp() override {
        for (int x = 1; x <= 3; ++x)
            m_belts.push_back(f.place(PresetEntity::BELT, {x, 2}, Orientation::W_E));
        f.place(PresetEntity::BELT, {1, 5}, Orientation::W_E);
        m_other = f.place(PresetEntity::BELT, {2, 5}, Orientation::W_E);
        m_lone = f.place(PresetEntity::BELT, {8, 8}, Orientation::W_E);
        m_source = f.place(PresetEntity::CHEST, {10, 2});
        m_target = f.place(PresetEntity::CHEST, {12, 2});
        m_inserter = f.connect({10, 2}, {12, 2});
        m_ore = f.placeResource(PresetEntity::IRON, {5.f * 96.f, 10.f * 96.f});
        // The connection can fail and give null, which would make the picking cases compare
        // against nothing.
        ASSERT_NE(m_inserter, ecs::null);
    }
    // The path is an entity of its own, and a belt only refers to it, so picking can answer with
    // either one.
    ecs::entity pathOf(ecs::entity belt) { return f.reg().get<C_Belt>(belt).m_beltPathAssigned; }
    ecs::entity pick(sf::Vector2f p, ecs::entity selected, bool detailed = false) {
        return EntityPicking::pickAt(f.reg(), f.land.getTileMap(), p, selected, detailed);
    }

    LandFixture f{16, 16};
    std::vector<ecs::entity> m_belts;
    ecs::entity m_other = ecs::null, m_lone = ecs::null, m_source = ecs::null, m_target = ecs::null;
    ecs::entity m_inserter = ecs::null, m_ore = ecs::null;
};

TEST_F(EntityPickingTest, clicks_pick_paths_belts_inserters_and_resources) {
    const ecs::entity path = pathOf(m_belts[1]);
    // The cases need the belts to have joined into one path, so this is checked before they run.
    ASSERT_EQ(pathOf(m_belts[0]), path);
    // The inserter's clickable spot is the centre of its detailed mark, read from the component
    // rather than computed from a tile.
    const sf::Vector2f ring = f.reg().get<C_Inserter>(m_inserter).m_CDDetailedVisu.getCenter();
    // Taken from the drawn bounds, since a resource is picked by its sprite and is not bound to
    // the tile grid.
    const sf::Vector2f oreCentre = [&] {
        const sf::FloatRect b = f.reg().get<C_Sprite>(m_ore).m_sprite.getGlobalBounds();
        return sf::Vector2f(b.left + b.width / 2.f, b.top + b.height / 2.f);
    }();
    // The current selection steers the result: a belt gives its path at first, and the belt itself
    // once that path or another of its belts is selected. An inserter answers only in detailed
    // mode or when the selection is at one of its ends; otherwise the click falls through to the
    // tile.
    const struct {
        const char* name;
        sf::Vector2f at;
        ecs::entity selected;
        bool detailed;
        ecs::entity expected;
    } cases[] = {
        {"a first click on a belt picks its path", centreOf({2, 2}), ecs::null, false, path},
        {"a belt of the selected path alone", centreOf({3, 2}), path, false, m_belts[2]},
        {"another belt of the path of the selected belt", centreOf({1, 2}), m_belts[2], false, m_belts[0]},
        {"a belt of another path picks that path", centreOf({2, 5}), path, false, pathOf(m_other)},
        {"a path of one belt gives the belt", centreOf({8, 8}), ecs::null, false, m_lone},
        {"an inserter in detailed mode", ring, ecs::null, true, m_inserter},
        {"an inserter serving the selection", ring, m_target, false, m_inserter},
        {"an inserter serving the selected source", ring, m_source, false, m_inserter},
        {"an inserter linked to nothing selected", ring, m_lone, false, f.land.getTileMap().getEntityAt({11, 2})},
        {"a resource's sprite", oreCentre, ecs::null, false, m_ore},
        {"a free tile outside every resource", centreOf({14, 14}), path, false, ecs::null},
        {"outside the land", {-500.f, -500.f}, path, false, ecs::null},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pick(c.at, c.selected, c.detailed), c.expected);
    }

    // A queue entry that is no inserter is skipped.
    f.reg().get<C_Processing>(m_target).inputsQueue().insert(f.reg().get<C_Processing>(m_target).inputsQueue().begin(),
                                                             m_lone);
    // The lone belt now stands at the head of the target's input queue, so the search must pass
    // over it and still reach the real inserter behind.
    EXPECT_EQ(pick(ring, m_target), m_inserter);
}

// Covers the two ways a handle can be unusable: null from the start, or left over from an entity
// that has since been destroyed.
TEST_F(EntityPickingTest, paths_and_selectable_kinds_may_be_selected) {
    EXPECT_TRUE(EntityPicking::isSelectable(f.reg(), pathOf(m_belts[0])));
    EXPECT_TRUE(EntityPicking::isSelectable(f.reg(), m_source));
    EXPECT_FALSE(EntityPicking::isSelectable(f.reg(), ecs::null));
    const ecs::entity gone = f.place(PresetEntity::CHEST, {14, 2});
    // The handle keeps its value after this and is not null, so comparing with ecs::null would not
    // be enough to reject it.
    f.land.destroyEntity(gone);
    EXPECT_FALSE(EntityPicking::isSelectable(f.reg(), gone));
}

} // namespace
