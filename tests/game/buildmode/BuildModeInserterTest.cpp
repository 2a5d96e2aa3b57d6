// Inserters dragged from one building to another in build mode: refusals shown in their order and leaving no
// preview, the filter chooser and its two ways out, and the built inserter; then the gestures of the mode:
// selection clicks, belt drawing from the arrow handle and moving a lone preview.

#include "BuildModeSceneFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Tileable.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Systems/Processing.hpp"

#include <gtest/gtest.h>

namespace {

using namespace buildmode_test;
using nlohmann::json;

// Counts the inserters in the registry, so the tests can compare before and after a gesture.
std::size_t inserters(const ecs::registry& reg) {
    std::size_t n = 0;
    for ([[maybe_unused]] const ecs::entity e : reg.view<C_Inserter>())
        ++n;
    return n;
}

// One prepared land with a spot for each refusal, shared by the inserter and the gesture tests.
// Everything is placed before open hands the land to the scene.
class BuildModeInserter : public BuildModeScene {
protected:
    void SetUp() override {
        BuildModeScene::SetUp();
        // Chests diagonally next to each other and one out of reach; a furnace; belt paths going north at x = 20 and
        // south at x = 21 from y = 10 to 12; a clockwise ring beside a chest; two chests already linked.
        land.place(PresetEntity::CHEST, {2, 2});
        land.place(PresetEntity::CHEST, {3, 3});
        // Four columns from the chest on (2, 2), which is the pair used for the refusal by
        // distance.
        land.place(PresetEntity::CHEST, {6, 3});
        const ecs::entity furnace = land.place(PresetEntity::FURNACE, {10, 2});
        // The furnace covers several tiles; dragging from its first to its last is a drag from a
        // building to itself.
        furnaceTiles = land.reg().get<C_Tileable>(furnace).getAbsoluteCooTiles();
        // Belts are placed in the direction of flow, so here y = 12 is the path's start and y = 10
        // its end; the path beside it runs the other way, from 10 to 12.
        for (int y = 12; y >= 10; --y)
            land.place(PresetEntity::BELT, {20, y}, Orientation::S_N);
        for (int y = 10; y <= 12; ++y)
            land.place(PresetEntity::BELT, {21, y}, Orientation::N_S);
        // Just two belts, so neither is a middle one and the refusal can only be about using the
        // same path twice.
        land.place(PresetEntity::BELT, {24, 11}, Orientation::S_N);
        land.place(PresetEntity::BELT, {24, 10}, Orientation::S_N);
        // The ring goes right, down, left and up again: each belt leaves towards the next, and the
        // last one, on (20, 21), feeds the first.
        land.place(PresetEntity::BELT, {20, 20}, Orientation::S_E);
        land.place(PresetEntity::BELT, {21, 20}, Orientation::W_S);
        land.place(PresetEntity::BELT, {21, 21}, Orientation::N_W);
        land.place(PresetEntity::BELT, {20, 21}, Orientation::E_N);
        land.place(PresetEntity::CHEST, {19, 20});
        land.place(PresetEntity::CHEST, {5, 8});
        land.place(PresetEntity::CHEST, {6, 8});
        // Linked from (6, 8) to (5, 8) only, so both directions can be tried against one existing
        // inserter.
        land.connect({6, 8}, {5, 8});
        open(land);
    }

    // Creates an inserter just to read its range for the expected message, and destroys it at once
    // so that the count of inserters stays right.
    unsigned int reach() {
        const ecs::entity i = f.scene->createEntity(PresetEntity::INSERTER);
        const unsigned int r = reg().get<C_Inserter>(i).m_info->getMaxTileDistance(std::nullopt);
        reg().destroy(i);
        return r;
    }

    land_support::LandFixture land{32, 32};
    std::vector<sf::Vector2i> furnaceTiles;
};

TEST_F(BuildModeInserter, RefusalsComeInOrderWithTheirTextAndLeaveNoPreview) {
    enter({{"INSERTER", 5}});
    choose("INSERTER");
    const std::vector<sf::Vector2i>& ft = furnaceTiles;
    // With a single tile, the first case would start and end on the same tile and prove nothing
    // about the furnace.
    ASSERT_GT(ft.size(), 1u);
    // An empty toast means the drag is refused without a message, as when it ends on grass. In the
    // cases about the middle of a path, the other end of the drag is a valid one, so only the
    // named fault can cause the refusal.
    struct Case {
        const char* name;
        sf::Vector2i from, to;
        std::string toast;
    };
    const std::vector<Case> cases{
        {"one furnace", ft.front(), ft.back(), tr("You have to choose two different buildings")},
        {"a belt's end to grass", {20, 10}, {25, 25}, ""},
        {"out of reach", {2, 2}, {6, 3}, tr("The max distance of this inserter is") + " " + std::to_string(reach())},
        {"from the middle of a path",
         {20, 11},
         {21, 10},
         tr("You cannot put an inserter from the middle of a belt path")},
        {"to the middle of a path", {20, 10}, {21, 11}, tr("You cannot put an inserter to the middle of a belt path")},
        {"one path", {24, 10}, {24, 11}, tr("You cannot put an inserter between two belts of the same belt path")},
        {"into a ring", {19, 20}, {20, 20}, tr("You cannot put an inserter on a circular belt path")},
        {"out of a ring", {20, 21}, {19, 20}, tr("You cannot put an inserter on a circular belt path")},
        {"linked the other way", {5, 8}, {6, 8}, tr("There is already an inserter here")},
        {"linked this way", {6, 8}, {5, 8}, tr("There is already an inserter here")},
    };
    // The refusals are decided without the server, so this number must be the same after all the
    // cases.
    const std::size_t requests = client.count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.host().clear();
        // The gesture counts as handled even when the inserter is refused, hence true in each
        // case.
        EXPECT_TRUE(dragTiles(c.from, {c.to}));
        EXPECT_EQ(client.host().errors(),
                  c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
        EXPECT_TRUE(bm().getPreviewEntities().empty());
        expectNoPreviewLeft();
        EXPECT_FALSE(bm().getChooser());
    }
    EXPECT_EQ(client.count(), requests);
    // Only the inserter linked in SetUp remains.
    EXPECT_EQ(inserters(reg()), 1u);
}

// The start on bare grass is turned down, so the moves and the release that follow are turned down
// too, although they reach a chest.
TEST_F(BuildModeInserter, ADragFromNothingStartsNothing) {
    enter({{"INSERTER", 5}});
    choose("INSERTER");
    EXPECT_FALSE(bm().onDragStart(onTile({15, 15})));
    EXPECT_FALSE(bm().isChoosingInserterEnd());
    EXPECT_FALSE(bm().onDragMoved({onTile({15, 15}), onTile({2, 2})}));
    EXPECT_FALSE(bm().onDragEnd(onTile({2, 2})));
    expectNoPreviewLeft();
}

// The same drag is made three times in one stay, so each attempt also shows that the one before
// left nothing behind.
TEST_F(BuildModeInserter, ClosedThenRefusedThenBuiltLeavesOneNewInserterAndNoPreview) {
    enter({{"INSERTER", 5}});
    choose("INSERTER");
    const std::size_t before = inserters(reg());

    // Closed: nothing sent.
    ASSERT_TRUE(dragTiles({2, 2}, {{3, 3}}));
    auto chooser = bm().getChooser();
    ASSERT_TRUE(chooser);
    // The chooser offers what the source building can give out, not every item of the game.
    EXPECT_EQ(chooser->getCandidates(),
              Systems::Processing::getPossibleITMDOutput(reg(), f.scene->getTileMap().getEntityAt({2, 2})));
    const std::size_t requests = client.count();
    // Closing the chooser gives the inserter up: no request is sent and its preview is removed.
    chooser->onClose.emit(chooser.get());
    EXPECT_EQ(client.count(), requests);
    EXPECT_TRUE(bm().getPreviewEntities().empty());
    expectNoPreviewLeft();

    // Refused by the server: the preview goes too.
    client.answer(routeTake, client_support::reply(200, R"({"error":"Not enough items"})"));
    ASSERT_TRUE(dragTiles({2, 2}, {{3, 3}}));
    chooser = bm().getChooser();
    ASSERT_TRUE(chooser);
    // Chooses "no filter" through the signal itself; the GUI stays off until the reply has been
    // handled.
    chooser->onSelect.emit(chooser.get(), std::nullopt);
    EXPECT_FALSE(bm().isGuiEnabled());
    replies();
    expectPreviewsListed();
    EXPECT_TRUE(bm().isGuiEnabled());
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("Item not available anymore")});
    expectNoPreviewLeft();
    EXPECT_EQ(inserters(reg()), before);

    // Accepted, with "every item": an empty filter.
    client.answer(routeTake, client_support::reply(200, storageBody({{"INSERTER", 4}})));
    ASSERT_TRUE(dragTiles({2, 2}, {{3, 3}}));
    chooser = bm().getChooser();
    ASSERT_TRUE(chooser);
    ASSERT_FALSE(chooser->getTiles().empty());
    // The third attempt goes through a real tile: the first one stands for every item, which ends
    // up as an absent filter.
    chooser->getTiles().front()->onClick.emit(chooser->getTiles().front().get(), gui::Vector2f(0.f, 0.f));
    replies();
    expectNoPreviewLeft();
    EXPECT_EQ(inserters(reg()), before + 1);
    const std::vector<std::string> takes = bodiesOf(routeTake);
    // One request from the refused attempt and one from the accepted one; the closed chooser sent
    // none.
    ASSERT_EQ(takes.size(), 2u);
    // A single inserter is asked for, whatever the size of the chosen stack.
    EXPECT_EQ(json::parse(takes.back()),
              json({{"inv", Inventory({ItemStack(land_support::item("INSERTER"), 1)}, std::nullopt)}}));
    // Found by its two tiles, because the registry also holds the inserter linked in SetUp.
    bool found = false;
    for (const ecs::entity e : reg().view<C_Inserter>()) {
        const C_Inserter& c = reg().get<C_Inserter>(e);
        if (c.m_tileFrom == sf::Vector2i(2, 2) && c.m_tileTo == sf::Vector2i(3, 3)) {
            found = true;
            EXPECT_FALSE(c.m_itmdAccepted.has_value());
        }
    }
    EXPECT_TRUE(found);
    // Only the accepted attempt saves the land.
    EXPECT_EQ(bodiesOf(routeSave).size(), 1u);
    // Inserters are left, so the item stays chosen for the next drag.
    ASSERT_TRUE(bm().getSelectedItem());
}

using BuildModeGestures = BuildModeInserter;

// The fixture is the same class under a second name, which lets gtest list the gestures as a suite
// of their own.
TEST_F(BuildModeGestures, ClicksSelectWithAndWithoutControl) {
    bool ctrl = false;
    // The key is read through a reference to the local variable, so changing it below presses or
    // releases control for the next click.
    f.scene->setLeftControlHeld([&ctrl] { return ctrl; });
    enter({{"CHEST", 5}});
    const TileMapTerrain& tm = f.scene->getTileMap();
    const ecs::entity a = tm.getEntityAt({2, 2});
    const ecs::entity b = tm.getEntityAt({3, 3});
    choose("CHEST");
    // Empty ground: the choice and its preview stay.
    EXPECT_TRUE(click({15, 15}));
    EXPECT_TRUE(bm().getSelectedItem());
    EXPECT_EQ(bm().getPreviewEntities().size(), 1u);
    // A building: selected, the choice dropped.
    click({2, 2});
    EXPECT_EQ(bm().getSelectedEntities(), std::vector<ecs::entity>{a});
    EXPECT_FALSE(bm().getSelectedItem());
    expectNoPreviewLeft();
    ctrl = true;
    // With control held a click adds to the selection, in the order of the clicks.
    click({3, 3});
    EXPECT_EQ(bm().getSelectedEntities(), (std::vector<ecs::entity>{a, b}));
    // With control held, empty ground leaves the selection as it is; without it, the last click of
    // this test clears it.
    click({15, 15});
    EXPECT_EQ(bm().getSelectedEntities(), (std::vector<ecs::entity>{a, b}));
    // A second click with control takes the building out again, so only the other chest remains.
    click({2, 2});
    EXPECT_EQ(bm().getSelectedEntities(), std::vector<ecs::entity>{b});
    ctrl = false;
    // A belt of a longer path: the path, then the belt alone.
    click({20, 11});
    const ecs::entity belt = tm.getEntityAt({20, 11});
    const ecs::entity path = reg().get<C_Belt>(belt).m_beltPathAssigned;
    EXPECT_EQ(bm().getSelectedEntities(), std::vector<ecs::entity>{path});
    click({20, 11});
    EXPECT_EQ(bm().getSelectedEntities(), std::vector<ecs::entity>{belt});
    click({15, 15});
    EXPECT_TRUE(bm().getSelectedEntities().empty());
    // The toolbox is told of the empty selection as build mode's, not cleared.
    EXPECT_TRUE(f.selection->toolbox.empty());
    EXPECT_TRUE(f.selection->toolboxInBuildMode);
}

TEST_F(BuildModeGestures, BeltsFollowThePointerOnFreeAdjacentGrass) {
    enter({{"BELT", 20}});
    choose("BELT");
    bm().updatePreviewEntity(centreOf({3, 12}));
    ASSERT_TRUE(bm().isArrowBeltPathDisplayed());
    const sf::Vector2f handle = bm().getArrowBeltPath().getPosition();
    // The handle stands one tile north of the preview, and the drag has to start on it to draw
    // belts.
    ASSERT_EQ(handle, centreOf({3, 11}));
    // Reads the list afresh at each call, since every step may add or remove a preview.
    const auto tiles = [&] {
        std::vector<sf::Vector2i> out;
        for (const ecs::entity e : bm().getPreviewEntities())
            out.push_back(reg().get<C_Tileable>(e).getPosTile());
        return out;
    };
    ASSERT_TRUE(bm().onDragStart(at(handle)));
    // The validate button is taken out of its parent for the length of the drag and put back on
    // release.
    EXPECT_FALSE(bm().getValidateButton()->getParent());
    const ClickEvent start = at(handle);
    // Each step gives the tile the pointer reaches and the whole chain expected after it. The
    // steps build on one another: (4, 10) is refused because the last belt is on (3, 11), and (4,
    // 11) then works from that same belt.
    struct Step {
        sf::Vector2i tile;
        std::vector<sf::Vector2i> chain;
    };
    const std::vector<Step> steps{
        {{3, 11}, {{3, 12}, {3, 11}}},
        {{4, 10}, {{3, 12}, {3, 11}}},                   // diagonal: nothing
        {{4, 11}, {{3, 12}, {3, 11}, {4, 11}}},          // along free grass
        {{5, 11}, {{3, 12}, {3, 11}, {4, 11}, {5, 11}}}, //
        {{4, 11}, {{3, 12}, {3, 11}, {4, 11}}},          // back onto the second-last: the last goes
        {{3, 12}, {{3, 12}, {3, 11}, {4, 11}}},          // an older belt of the chain: nothing
        {{4, 12}, {{3, 12}, {3, 11}, {4, 11}, {4, 12}}}, //
    };
    for (const Step& s : steps) {
        // True even for steps that change nothing: a drag once started keeps the pointer to
        // itself.
        EXPECT_TRUE(bm().onDragMoved({start, onTile(s.tile)}));
        expectPreviewsListed();
        EXPECT_EQ(tiles(), s.chain) << s.tile.x << ", " << s.tile.y;
    }
    EXPECT_TRUE(bm().onDragEnd(onTile({4, 12})));
    EXPECT_TRUE(bm().isArrowBeltPathDisplayed());
    EXPECT_TRUE(bm().getValidateButton()->getParent());
    // Two previews: a drag on one of them is not a move.
    const std::vector<sf::Vector2i> chain = tiles();
    EXPECT_FALSE(bm().onDragStart(onTile({3, 12})));
    EXPECT_EQ(tiles(), chain);
}

TEST_F(BuildModeGestures, TheLonePreviewMovesWithThePointerAndOnlyAcrossTiles) {
    enter({{"CHEST", 5}});
    choose("CHEST");
    const ecs::entity chest = bm().getPreviewEntities().front();
    const auto validate = bm().getValidateButton();
    // The bar's place before the drag, against which both moves are measured.
    const gui::Vector2f bar = validate->getPosition();
    ASSERT_TRUE(bm().onDragStart(onTile({6, 3})));
    EXPECT_FALSE(validate->getParent());
    // A tile reaches 48 units from its centre, so an offset of 20 stays inside it.
    EXPECT_TRUE(bm().onDragMoved({onTile({6, 3}), at(centreOf({6, 3}) + sf::Vector2f(20.f, 20.f))}));
    // Within the tile: nothing recomputed, the bar stays.
    EXPECT_EQ(validate->getPosition(), bar);
    // The pointer's position is still recorded, although the preview does not move.
    EXPECT_EQ(bm().getSaveCooMapMovePreviewEntity(), centreOf({6, 3}) + sf::Vector2f(20.f, 20.f));
    EXPECT_TRUE(bm().onDragMoved({onTile({6, 3}), onTile({8, 5})}));
    EXPECT_EQ(reg().get<C_Tileable>(chest).getPosTile(), sf::Vector2i(8, 5));
    // From column 6 to column 8 the bar moves by 2 x 96 = 192 pixels, along with the preview.
    EXPECT_EQ(validate->getPosition().x, bar.x + 2 * 96.f);
    EXPECT_TRUE(bm().onDragEnd(onTile({8, 5})));
    EXPECT_TRUE(validate->getParent());
    // Over a building: red, validate off, the building outlined.
    bm().updatePreviewEntity(centreOf({2, 2}));
    // The place is taken by the chest, so the preview cannot be built there; that chest is the one
    // entity to outline.
    EXPECT_FALSE(validate->isEnabled());
    EXPECT_EQ(bm().getNeedOutlineEntities(), std::vector<ecs::entity>{f.scene->getTileMap().getEntityAt({2, 2})});
}

} // namespace
