// Previews in the scene: red where they cannot stand (a built belt, water, outside the map) with their blockers
// outlined, a lone belt's rotation, the chain's first belt turned, underground entries and exits alternating and
// swapped, the button bar over the sprite and clamped at the window's edges, the collector's information widget,
// a skin without its own picture, an inserter's arrow picked over a building, and what build mode draws.

#include "BuildModeSceneFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Outline.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Systems/BuildModeRules.hpp"
#include "Systems/Processing.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

namespace {

using namespace buildmode_test;

// Gives each test the same small land, so the tile coordinates used below can be read against the
// buildings placed in SetUp.
class BuildModePreview : public BuildModeScene {
protected:
    void SetUp() override {
        BuildModeScene::SetUp();
        // A path of three belts going north at x = 20; chests linked by an inserter; a chest at (2, 2).
        for (int y = 12; y >= 10; --y)
            land.place(PresetEntity::BELT, {20, y}, Orientation::S_N);
        // The chests at (2, 2) and (3, 3) touch only at a corner; the drawing test drags an
        // inserter from the first to the second.
        land.place(PresetEntity::CHEST, {2, 2});
        land.place(PresetEntity::CHEST, {3, 3});
        land.place(PresetEntity::CHEST, {5, 8});
        land.place(PresetEntity::CHEST, {6, 8});
        // These two chests stand side by side, so the inserter's arrow crosses the edge they
        // share. The picking test needs an arrow that lies over a building.
        land.connect({6, 8}, {5, 8});
        open(land);
    }
    // Needs at least one preview, since back() on an empty vector is undefined. Keep the entity in
    // a variable when a later step may add or replace previews.
    ecs::entity last() { return bm().getPreviewEntities().back(); }
    Orientation orientationOf(ecs::entity e) { return reg().get<C_Orientation>(e).getOrientation(); }

    // (5, 5) is the tile the water case relies on. The land is 32 by 32, so y = 40 lies below it.
    land_support::LandFixture land{32, 32, {{5, 5}}};
};

bool sameOrientation(Orientation a, Orientation b) {
    return a.getFrom() == b.getFrom() && a.getTo() == b.getTo();
}

TEST_F(BuildModePreview, APreviewThatCannotStandIsRedWithItsBlockersOutlined) {
    enter({{"BELT", 5}, {"CHEST", 5}});
    const TileMapTerrain& tm = f.scene->getTileMap();
    // A built belt is outlined through the path it belongs to, so the expected blocker is the path
    // entity and not the belt entity standing on (20, 11).
    const ecs::entity path = reg().get<C_Belt>(tm.getEntityAt({20, 11})).m_beltPathAssigned;
    struct Case {
        const char* name;
        std::string item;
        sf::Vector2i tile;
        std::vector<ecs::entity> blockers;
    };
    const std::vector<Case> cases{
        {"a belt over a built belt: its path", "BELT", {20, 11}, {path}},
        {"a chest over a chest", "CHEST", {2, 2}, {tm.getEntityAt({2, 2})}},
        {"water", "CHEST", {5, 5}, {}},
        {"left of the map", "CHEST", {-3, 4}, {}},
        {"below the map", "BELT", {4, 40}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Choosing only when the item changes keeps one preview moving between the chest cases.
        // The cases go belt, chest, chest, chest, belt. The null check must come first, as the
        // selected item is dereferenced right after it.
        if (!bm().getSelectedItem() || bm().getSelectedItem()->getIT()->getTypeEnum() != c.item)
            choose(c.item);
        bm().updatePreviewEntity(centreOf(c.tile));
        expectPreviewsListed();
        EXPECT_FALSE(bm().getValidateButton()->isEnabled());
        EXPECT_FALSE(bm().isArrowBeltPathDisplayed());
        // Comparing whole vectors also proves that nothing else is outlined: water and tiles
        // outside the map must leave the list empty.
        EXPECT_EQ(bm().getNeedOutlineEntities(), c.blockers);
        for (const ecs::entity o : c.blockers)
            for (const Line& line : reg().get<C_Outline>(o).m_lines)
                EXPECT_EQ(line.getFillColor(), sf::Color::Red);
        const auto& backgrounds = reg().get<C_Preview>(last()).m_backgrounds;
        ASSERT_FALSE(backgrounds.empty());
        EXPECT_EQ(backgrounds.front().getFillColor(), Systems::BuildModeRules::previewBlockedColor);
        // Validating a red preview sends nothing.
        const std::size_t before = client.count();
        if (bm().getValidateButton()->isEnabled())
            bm().tryValidatePreviewEntity();
        replies();
        EXPECT_EQ(client.count(), before);
    }
    // The belt chosen for the last case moves on to free ground. The red state must not stick: the
    // button, the blockers and the colour all have to recover on a plain move.
    bm().updatePreviewEntity(centreOf({10, 10}));
    EXPECT_TRUE(bm().getValidateButton()->isEnabled());
    EXPECT_TRUE(bm().getNeedOutlineEntities().empty());
    EXPECT_EQ(reg().get<C_Preview>(last()).m_backgrounds.front().getFillColor(),
              Systems::BuildModeRules::previewBuildableColor);
}

TEST_F(BuildModePreview, ALoneBeltTurnsOneStepAndTheChainsFirstBeltTurnsAway) {
    enter({{"BELT", 5}});
    choose("BELT");
    bm().updatePreviewEntity(centreOf({10, 14}));
    // A copy of the component, taken before the preview turns. Advancing the copy one step gives
    // the expected value without touching the entity.
    C_Orientation expected = reg().get<C_Orientation>(last());
    expected.nextOrientationClockwise();
    bm().rotatePreviewEntity();
    EXPECT_TRUE(sameOrientation(orientationOf(last()), expected.getOrientation()));

    // Back to south-north; the second belt drawn behind it turns the first one's input to the other side.
    choose("BELT");
    choose("BELT");
    bm().updatePreviewEntity(centreOf({10, 14}));
    // The drag below means nothing from another orientation, so the test stops here if the new
    // preview is not south-north.
    ASSERT_TRUE(sameOrientation(orientationOf(last()), Orientation::S_N));
    const ecs::entity first = last();
    // y grows southward, so (10, 15) is south of the first belt at (10, 14), on its input side.
    // The first belt must then take its input from the north and flow south into the second.
    drag(bm().getArrowBeltPath().getPosition(), {centreOf({10, 15})});
    ASSERT_EQ(bm().getPreviewEntities().size(), 2u);
    EXPECT_TRUE(sameOrientation(orientationOf(first), Orientation::N_S));
    EXPECT_TRUE(sameOrientation(orientationOf(last()), Orientation::N_S));
}

TEST_F(BuildModePreview, UndergroundBeltsAlternateAndSwap) {
    // Scripted before the validation that sends the take request. Of the 5 pieces entered, 4
    // remain once one is taken.
    client.answer(routeTake, client_support::reply(200, storageBody({{"UNDERGROUND_BELT", 4}})));
    enter({{"UNDERGROUND_BELT", 5}});
    choose("UNDERGROUND_BELT");
    bm().updatePreviewEntity(centreOf({12, 14}));
    EXPECT_EQ(reg().get<C_Belt>(last()).m_undergroundType, UndergroundType::ENTRY);
    EXPECT_TRUE(bm().getSwapButton()->isVisible());
    EXPECT_FALSE(bm().isArrowBeltPathDisplayed());
    bm().tryValidatePreviewEntity();
    replies();
    expectPreviewsListed();
    // After an entry, an exit.
    ASSERT_EQ(bm().getPreviewEntities().size(), 1u);
    // The preview just validated is now the last placed entity, while last() already returns the
    // next preview, which must link back to it.
    const ecs::entity entry = bm().getLastPlacedEntity();
    EXPECT_EQ(reg().get<C_Belt>(last()).m_undergroundType, UndergroundType::EXIT);
    EXPECT_EQ(reg().get<C_Belt>(last()).m_connectedUnderground, entry);
    // Each call swaps the type, so two calls bring the exit back.
    bm().changeTypePreviewEntity();
    EXPECT_EQ(reg().get<C_Belt>(last()).m_undergroundType, UndergroundType::ENTRY);
    bm().changeTypePreviewEntity();
    EXPECT_EQ(reg().get<C_Belt>(last()).m_undergroundType, UndergroundType::EXIT);
}

TEST_F(BuildModePreview, TheBarStandsOverTheSpriteAndInsideTheWindow) {
    enter({{"CHEST", 5}});
    choose("CHEST");
    // With these two hidden, the bar is as wide as the validate button alone, which the position
    // checks below depend on.
    ASSERT_FALSE(bm().getRotateButton()->isVisible());
    ASSERT_FALSE(bm().getSwapButton()->isVisible());
    const auto& validate = bm().getValidateButton();
    const gui::Vector2f size = validate->getSize();
    const auto barAt = [&](sf::Vector2i tile) {
        bm().updatePreviewEntity(centreOf(tile));
        return validate->getPosition();
    };
    const gui::Vector2f middle = barAt({6, 4});
    const sf::FloatRect b = reg().get<C_Sprite>(last()).m_sprite.getGlobalBounds();
    // One button: centred over the sprite's top edge.
    EXPECT_FLOAT_EQ(middle.x, b.left + b.width / 2.f);
    // Positions are those of the button's centre, so half its height above the sprite's top puts
    // its lower edge right on the sprite.
    EXPECT_FLOAT_EQ(middle.y, b.top - size.y / 2.f);
    // Clamped at the left and top edges of the window.
    const gui::Vector2f corner = barAt({0, 0});
    EXPECT_FLOAT_EQ(corner.x, size.x / 2.f);
    EXPECT_FLOAT_EQ(corner.y, size.y / 2.f);
    // Following the view.
    sf::View moved(sf::FloatRect(96.f, 0.f, 1280.f, 720.f));
    // barAt left the preview at the corner, so it goes back first. After that only the view
    // changes: the bar must follow without another updatePreviewEntity. A view moved 96 to the
    // right shows the sprite 96 further left.
    bm().updatePreviewEntity(centreOf({6, 4}));
    f.scene->setViewMap(moved);
    EXPECT_FLOAT_EQ(validate->getPosition().x, middle.x - 96.f);
}

TEST_F(BuildModePreview, TheCollectorsInformationGoesWithItsPreview) {
    enter({{"MINERAL_DRILL", 2}, {"CHEST", 2}});
    choose("MINERAL_DRILL");
    // Holding this pointer keeps the widget alive after build mode lets go of it, so its parent
    // can still be read at the end. A null parent proves it left the group and was not merely
    // forgotten.
    const gui::Widget::Ptr info = bm().getWidgetInfoPreviewEntity();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->getParent(), bm().getGroup().get());
    choose("CHEST");
    EXPECT_FALSE(bm().getWidgetInfoPreviewEntity());
    EXPECT_EQ(info->getParent(), nullptr);
}

TEST_F(BuildModePreview, ASkinWithoutItsOwnPictureIsBuiltWithThePlainOne) {
    const Stack abandoned("CHEST", 2, 0, std::nullopt, SkinEnum::ABANDONED);
    client.answer(routeTake, client_support::reply(200, storageBody({abandoned})));
    enter({abandoned});
    choose("CHEST");
    // Kept because validation turns this very entity into the building: it loses C_Preview but
    // keeps the item data it was built from, skin included.
    const ecs::entity chest = last();
    EXPECT_EQ(reg().get<C_Sprite>(chest).m_sprite.getPath().string(), "data/entities/chest.png");
    bm().tryValidatePreviewEntity();
    replies();
    expectPreviewsListed();
    EXPECT_FALSE(reg().all_of<C_Preview>(chest));
    EXPECT_EQ(reg().get<C_FromPresetEntity>(chest).m_itmdBuiltFrom, abandoned.itmd());
}

TEST_F(BuildModePreview, AnInserterIsPickedOverTheBuildingUnderIt) {
    enter({{"CHEST", 2}});
    ecs::entity inserter = ecs::null;
    // SetUp connects a single inserter, so the loop finds that one. With none, the variable stays
    // null and the validity check stops the test.
    for (const ecs::entity e : reg().view<C_Inserter>())
        inserter = e;
    ASSERT_TRUE(reg().valid(inserter));
    // Half-way between the two chests' centres: on the arrow, inside the tile of the chest at (6, 8).
    const sf::Vector2f p = (centreOf({5, 8}) + centreOf({6, 8})) / 2.f + sf::Vector2f(1.f, 0.f);
    // With tiles of 96, the centres lie at x = 528 and 624, so p.x is 576 + 1 = 577, just inside
    // tile 6. Both checks make sure the click really has two candidates, the arrow and the chest.
    ASSERT_TRUE(Systems::Utils::isMouseOn(reg().get<C_Inserter>(inserter), p));
    ASSERT_NE(f.scene->getTileMap().getEntityAt(TileMapTerrain::getCooTileByCooMap(p)), ecs::null);
    EXPECT_TRUE(bm().onClick(at(p)));
    EXPECT_EQ(bm().getSelectedEntities(), std::vector<ecs::entity>{inserter});
}

// Under a display: what build mode draws over the land.
TEST_F(BuildModePreview, DrawingShowsInserterFramesAloneAndSelectedOutlinesWithoutPreviews) {
    sf::RenderTexture target;
    // Creation fails on machines without a graphics context; the test is then skipped instead of
    // failing.
    if (!target.create(1280, 720))
        GTEST_SKIP() << "no drawing surface";
    target.setView(f.scene->getViewMap());
    const auto drawn = [&] {
        // The black ground makes sure that a coloured pixel comes from build mode's own drawing.
        // display() has to run before the texture is read.
        target.clear(sf::Color::Black);
        bm().draw(target);
        target.display();
        return target.getTexture().copyToImage();
    };
    // Somewhere in a few pixels around p, a pixel whose channel `c` (0 red, 1 green, 2 blue) dominates.
    const auto anyAround = [](const sf::Image& image, sf::Vector2f p, int c) {
        // Covers 9 by 9 pixels. getPixel does not check its bounds, so p must lie at least 4
        // pixels inside the image.
        for (int dx = -4; dx <= 4; ++dx)
            for (int dy = -4; dy <= 4; ++dy) {
                const sf::Color px = image.getPixel(static_cast<unsigned>(p.x) + dx, static_cast<unsigned>(p.y) + dy);
                const int v[3] = {px.r, px.g, px.b};
                // The two modulo terms pick the other two channels. Green with an alpha of 75 over
                // black gives about (0, 75, 0), which passes the limit of 40.
                if (v[c] > 40 && v[c] > 2 * v[(c + 1) % 3] && v[c] > 2 * v[(c + 2) % 3])
                    return true;
            }
        return false;
    };
    enter({{"CHEST", 2}, {"INSERTER", 2}});
    choose("CHEST");
    bm().updatePreviewEntity(centreOf({10, 4}));
    EXPECT_TRUE(anyAround(drawn(), centreOf({10, 4}), 1)) << "the preview's green square";

    choose("INSERTER");
    ASSERT_TRUE(bm().onDragStart(onTile({2, 2})));
    bm().onDragMoved({onTile({2, 2}), onTile({3, 3})});
    sf::Image image = drawn();
    EXPECT_TRUE(anyAround(image, {2 * 96.f, 2 * 96.f + 20.f}, 2)) << "the start frame";
    // (384, 308) is on the right edge of tile (3, 3), and the point before, (192, 212), on the
    // left edge of (2, 2). Both lie away from the corner the tiles share, so neither frame can
    // pass for the other.
    EXPECT_TRUE(anyAround(image, {4 * 96.f, 3 * 96.f + 20.f}, 1)) << "the end frame";
    EXPECT_FALSE(anyAround(image, centreOf({10, 4}), 1));
    bm().onDragEnd(onTile({3, 3}));
    // Ending the drag on a chest leaves a chooser open. It is closed through its own signal so
    // that the click below reaches the land.
    bm().getChooser()->onClose.emit(bm().getChooser().get());

    // Nothing chosen, a chest selected: its outline alone.
    click({2, 2});
    ASSERT_TRUE(bm().getPreviewEntities().empty());
    image = drawn();
    EXPECT_TRUE(anyAround(image, {2 * 96.f, 2 * 96.f + 48.f}, 2)) << "the selected chest's outline";
    // The tile's centre must stay free of blue: the selection is a frame and not a filled square.
    EXPECT_FALSE(anyAround(image, {2 * 96.f + 48.f, 2 * 96.f + 48.f}, 2));
}

} // namespace
