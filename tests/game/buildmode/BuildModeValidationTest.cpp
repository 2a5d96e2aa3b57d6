// Validation through the server: what the take request carries, what is built and in which order, where the next
// preview goes, the warehouse slots, refusals that leave everything as it was, and the order of the requests.

#include "BuildModeSceneFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemType.hpp"
#include "Systems/BuildModeStorage.hpp"
#include "Systems/Toolbox.hpp"
#include "Utils/MyMaths.hpp"

#include <gtest/gtest.h>

namespace {

using namespace buildmode_test;
using nlohmann::json;

// Opens an empty 32 x 32 land for each test, so building ids start at 0 and no tile is taken
// beforehand.
class BuildModeValidation : public BuildModeScene {
protected:
    void SetUp() override {
        BuildModeScene::SetUp();
        open(land);
    }
    std::size_t count(const std::string& route) const { return bodiesOf(route).size(); }
    // Needs at least one preview, since back() on an empty list is undefined.
    ecs::entity last() { return bm().getPreviewEntities().back(); }
    sf::Vector2i tileOfLast() { return reg().get<C_Tileable>(last()).getPosTile(); }
    // An item placing a building of several tiles, without a collector.
    std::string bigBuildingItem() {
        // Searches the loaded data for a building of more than 4 tiles and then for an item that
        // places it. Resources and collectors are skipped, as is a kind that no item places. An
        // empty string means nothing was found, which the caller asserts against.
        for (const auto& [kind, type] : DataLoader::getPresetEntityTypes()) {
            if (!type->getTileableInfo() || type->getResourceCollectorInfo() || type->isResource())
                continue;
            // The footprint is read from a real entity. Its tiles are copied before the entity is
            // destroyed, and nothing of it stays in the registry to disturb the test.
            const ecs::entity e = f.scene->createEntity(kind);
            const std::vector<sf::Vector2i> tiles = reg().get<C_Tileable>(e).getTileSheet().getRelativesTiles();
            reg().destroy(e);
            if (tiles.size() > 4)
                for (const auto& [name, it] : DataLoader::getItemTypes())
                    if (const auto placed = DataLoader::tryGetPresetEntityTypeFromItemType(it);
                        placed && placed->getPresetEntity() == kind)
                        return name;
        }
        return "";
    }

    land_support::LandFixture land{32, 32};
};

TEST_F(BuildModeValidation, FiveBeltsAreTakenAsOneStackBuiltInChainOrderAndContinuedInFront) {
    client.answer(routeTake, client_support::reply(200, storageBody({{"BELT", 5}})));
    enter({{"BELT", 10}});
    choose("BELT");
    // (6, 3) is the tile under the middle of the 1280 x 720 view: 640 / 96 and 360 / 96, rounded
    // down.
    ASSERT_EQ(tileOfLast(), sf::Vector2i(6, 3));
    ASSERT_TRUE(bm().isArrowBeltPathDisplayed());
    // From the arrow handle in front of the first belt, along the row above it.
    const sf::Vector2f handle = bm().getArrowBeltPath().getPosition();
    EXPECT_EQ(handle, centreOf({6, 2}));
    // The drag adds (6, 2), (7, 2), (8, 2) and (9, 2) to the first belt at (6, 3), which makes the
    // five previews.
    drag(handle, {centreOf({6, 2}), centreOf({7, 2}), centreOf({8, 2}), centreOf({9, 2})});
    ASSERT_EQ(bm().getPreviewEntities().size(), 5u);
    // Copied, because validation replaces the mode's list with the next preview while these
    // entities live on as buildings.
    const std::vector<ecs::entity> chain = bm().getPreviewEntities();

    bm().tryValidatePreviewEntity();
    // The take request is still unanswered here, and the interface stays off until replies()
    // delivers the answer.
    EXPECT_FALSE(bm().isGuiEnabled());
    replies();
    expectPreviewsListed();
    ASSERT_EQ(count(routeTake), 1u);
    EXPECT_EQ(json::parse(bodiesOf(routeTake)[0]),
              json({{"inv", Inventory({ItemStack(land_support::item("BELT"), 5)}, std::nullopt)}}));
    // Built in chain order: ids 0 to 4, one path of five belts.
    for (std::size_t i = 0; i < chain.size(); ++i) {
        // The preview entities themselves become the buildings: they lose C_Preview and receive
        // their ids in the order of the chain.
        EXPECT_FALSE(reg().all_of<C_Preview>(chain[i]));
        EXPECT_EQ(reg().get<C_FromPresetEntity>(chain[i]).m_id, std::optional<std::uint32_t>(i));
    }
    const ecs::entity path = reg().get<C_Belt>(chain.front()).m_beltPathAssigned;
    ASSERT_TRUE(reg().valid(path));
    EXPECT_EQ(reg().get<C_BeltPath>(path).m_path.size(), 5u);
    // The next belt stands in front of the fifth and goes the same way.
    ASSERT_EQ(bm().getPreviewEntities().size(), 1u);
    // The fifth belt is at (9, 2) and heads east, so its front tile is (10, 2).
    EXPECT_EQ(tileOfLast(), sf::Vector2i(10, 2));
    EXPECT_EQ(reg().get<C_Orientation>(last()).getOrientation().getTo(),
              reg().get<C_Orientation>(chain.back()).getOrientation().getTo());
    EXPECT_TRUE(bm().isGuiEnabled());
    // The slot count and the save.
    EXPECT_EQ(bodiesOf(routeSlots), std::vector<std::string>{"0"});
    EXPECT_EQ(count(routeSave), 1u);
    // The four requests are the storage on entering, the take, the slots and the save.
    EXPECT_EQ(routes().size(), 4u);
}

TEST_F(BuildModeValidation, ABuildingIsContinuedOnItsRight) {
    const std::string id = bigBuildingItem();
    ASSERT_FALSE(id.empty());
    client.answer(routeTake, client_support::reply(200, storageBody({{id, 1}})));
    enter({{id, 2}});
    choose(id);
    bm().updatePreviewEntity(centreOf({8, 8}));
    const ecs::entity built = last();
    // Smallest rectangle of tiles around the entity. Both edges count, hence the + 1: columns 7 to
    // 9 give 9 - 7 + 1 = 3. The entity must cover at least one tile.
    const auto bounds = [&](ecs::entity e) {
        const std::vector<sf::Vector2i> tiles = reg().get<C_Tileable>(e).getAbsoluteCooTiles();
        sf::IntRect r(tiles.front(), {1, 1});
        int right = tiles.front().x, bottom = tiles.front().y;
        for (const sf::Vector2i& t : tiles) {
            r.left = std::min(r.left, t.x);
            r.top = std::min(r.top, t.y);
            right = std::max(right, t.x);
            bottom = std::max(bottom, t.y);
        }
        return sf::IntRect(r.left, r.top, right - r.left + 1, bottom - r.top + 1);
    };
    // Centred on the pointer's tile.
    const sf::IntRect b = bounds(built);
    // The size depends on the item found, so the check is just that column 8 lies between the
    // first and last columns of the footprint.
    EXPECT_LE(b.left, 8);
    EXPECT_GE(b.left + b.width - 1, 8);
    ASSERT_TRUE(bm().getValidateButton()->isEnabled());
    bm().tryValidatePreviewEntity();
    replies();
    expectPreviewsListed();
    ASSERT_EQ(bm().getPreviewEntities().size(), 1u);
    // The same footprint, just right of the building, top edges aligned.
    const sf::IntRect n = bounds(last());
    // left + width is the first column past the building: from column 7 with a width of 3, the
    // next one starts at 10.
    EXPECT_EQ(n.left, b.left + b.width);
    EXPECT_EQ(n.top, b.top);
    EXPECT_EQ(n.width, b.width);
}

TEST_F(BuildModeValidation, AnInserterABeltMakesBadIsRefundedWithTheSave) {
    // A path of two belts going east and a chest below its last belt.
    f.scene->quitBuildMode();
    land_support::LandFixture small(16, 16);
    small.place(PresetEntity::BELT, {3, 10}, Orientation::W_E);
    small.place(PresetEntity::BELT, {4, 10}, Orientation::W_E);
    small.place(PresetEntity::CHEST, {4, 11});
    // A second scene opened from the saved land. Its requests go through the same scripted client,
    // but the fixture's helpers act on the first scene, so this test has its own ways to choose an
    // item and count inserters.
    land_support::SceneFixture other;
    other.open(land_support::savedDocument(small.land));
    other.scene->resizedEventHandler({1280, 720});
    // Makes the view the identity by hand, which the tile gestures below rely on to turn tiles
    // into window pixels.
    other.scene->setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 1280.f, 720.f)));
    const auto inserters = [&] {
        std::size_t n = 0;
        for ([[maybe_unused]] const ecs::entity e : other.scene->getRegistry().view<C_Inserter>())
            ++n;
        return n;
    };

    client.answer(routeStorage, client_support::reply(200, storageBody({{"BELT", 3}, {"INSERTER", 2}})));
    other.scene->launchBuildMode();
    replies();
    Systems::BuildMode& mode = *other.scene->getBuildMode();
    const auto choose = [&](const std::string& id) {
        const auto& list = mode.getItemContainer();
        for (const auto& d : list->getListDisplayed())
            if (d.data.getIT()->getTypeEnum() == id)
                list->onClick.emit(list.get(),
                                   gui::Vector2f(d.picText.getPosition().x + 2.f, d.picText.getPosition().y + 2.f));
        ASSERT_TRUE(mode.getSelectedItem());
    };
    // An inserter from the path's last belt into the chest, paid from the storage.
    client.answer(routeTake, client_support::reply(200, storageBody({{"BELT", 3}, {"INSERTER", 1}})));
    choose("INSERTER");
    // Pressing on the belt and releasing on the chest opens the chooser. Nothing is built until it
    // is answered, here with no item, and the take request is paid.
    ASSERT_TRUE(mode.onDragStart(onTile({4, 10})));
    mode.onDragEnd(onTile({4, 11}));
    ASSERT_TRUE(mode.getChooser());
    mode.getChooser()->onSelect.emit(mode.getChooser().get(), std::nullopt);
    replies();
    ASSERT_EQ(inserters(), 1u);

    // A belt in front of the path, turned by the rotate button until it continues it.
    client.answer(routeTake, client_support::reply(200, storageBody({{"BELT", 2}, {"INSERTER", 1}})));
    // Held before validating, so the state between the building of the belt and the end of the
    // save can be examined.
    client.hold(routeSave);
    choose("BELT");
    mode.updatePreviewEntity(centreOf({5, 10}));
    const auto to = [&] {
        return other.scene->getRegistry().get<C_Orientation>(mode.getPreviewEntities().back()).getOrientation().getTo();
    };
    // The number of presses is bounded so that a belt that cannot reach east fails the assertion
    // below instead of looping forever.
    for (int press = 0; press < 12 && to() != Orientation::E; ++press)
        mode.rotatePreviewEntity();
    ASSERT_EQ(to(), Orientation::E);
    mode.tryValidatePreviewEntity();
    replies();
    // The inserter no longer takes from the path's end: removed, and its item goes back with the save.
    EXPECT_EQ(inserters(), 0u);
    completeLast(routeSave, "");
    replies();
    const std::vector<std::string> refunds = bodiesOf("/map/add_available_items_in_storage");
    // One inserter was removed, so one refund with a single item is expected, without a slot limit
    // like the inventory of a take.
    ASSERT_EQ(refunds.size(), 1u);
    EXPECT_EQ(json::parse(refunds[0]),
              json({{"inv", Inventory({ItemStack(land_support::item("INSERTER"), 1)}, std::nullopt)}}));
    // The fixture's teardown leaves the mode of its own scene, not of this one.
    other.scene->quitBuildMode();
}

TEST_F(BuildModeValidation, TheLastItemOfItsKindDropsTheChoice) {
    // The reply no longer lists a chest, so the mode has nothing left to continue with: the choice
    // and the previews go, while the building just placed stays known as the last one.
    client.answer(routeTake, client_support::reply(200, storageBody({{"BELT", 2}})));
    enter({{"CHEST", 1}, {"BELT", 2}});
    choose("CHEST");
    bm().tryValidatePreviewEntity();
    replies();
    expectPreviewsListed();
    EXPECT_FALSE(bm().getSelectedItem());
    EXPECT_TRUE(bm().getPreviewEntities().empty());
    EXPECT_EQ(strip(), (std::vector<std::pair<std::string, std::uint32_t>>{{"BELT", 2}}));
    EXPECT_TRUE(reg().valid(bm().getLastPlacedEntity()));
}

TEST_F(BuildModeValidation, WarehousesPostTheSlotsTheyAdd) {
    struct Case {
        const char* name;
        Stack stack;
    };
    const std::vector<Case> cases{
        {"gold warehouse", {"WAREHOUSE", 2, 0, QualityEnum::GOLD}},
        {"warehouse", {"WAREHOUSE", 2}},
        {"drill", {"MINERAL_DRILL", 2}},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.answer(routeTake, client_support::reply(200, storageBody({c.stack})));
        enter({c.stack});
        choose(c.stack.id);
        // The number of finished cases shifts the tile, giving columns 4, 14 and 24, because the
        // earlier buildings remain on the land.
        bm().updatePreviewEntity(centreOf({4 + 10 * static_cast<int>(expected.size()), 10}));
        ASSERT_TRUE(bm().getValidateButton()->isEnabled());
        bm().tryValidatePreviewEntity();
        replies();
        expectPreviewsListed();
        // The expected list grows with the cases, since the client keeps the bodies of earlier
        // rounds as well.
        expected.push_back(std::to_string(Systems::BuildModeStorage::slotsAdded(c.stack.itmd())));
        EXPECT_EQ(bodiesOf(routeSlots), expected);
        f.scene->quitBuildMode();
    }
    EXPECT_EQ(std::stoi(expected[0]), std::stoi(expected[1]) + 3);
    // A drill adds nothing, yet its validation still posts a count.
    EXPECT_EQ(expected[2], "0");
}

TEST_F(BuildModeValidation, ARefusalLeavesThePreviewsTheButtonsAndTheChoice) {
    enter({{"CHEST", 3}});
    choose("CHEST");
    const std::vector<ecs::entity> previews = bm().getPreviewEntities();
    // Kept to show that a refusal leaves the same widget in place, not a rebuilt one that looks
    // alike.
    const auto validate = bm().getValidateButton();
    // All three replies have status 200 and fail by their body: an error object, text that is not
    // JSON, and JSON without a storage. Each must end in the same message.
    for (const std::string body : {R"({"error":"Not enough items"})", "<html>", R"({"server_time":{"us":1}})"}) {
        SCOPED_TRACE(body);
        // Forgets the messages of the previous round, so exactly one is expected each time.
        client.host().clear();
        client.answer(routeTake, client_support::reply(200, body));
        const std::size_t before = client.count();
        bm().tryValidatePreviewEntity();
        replies();
        expectPreviewsListed();
        // One request more means the take alone was sent: no slot count, save or second attempt
        // followed the refusal.
        EXPECT_EQ(client.count(), before + 1);
        EXPECT_EQ(bm().getPreviewEntities(), previews);
        EXPECT_TRUE(reg().all_of<C_Preview>(previews.front()));
        EXPECT_EQ(bm().getValidateButton(), validate);
        EXPECT_TRUE(validate->isEnabled());
        ASSERT_TRUE(bm().getSelectedItem());
        EXPECT_EQ(bm().getSelectedItem()->getIT()->getTypeEnum(), "CHEST");
        EXPECT_TRUE(bm().isGuiEnabled());
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("Item not available anymore")});
    }
    EXPECT_EQ(count(routeSave), 0u);
    EXPECT_EQ(count(routeSlots), 0u);
}

TEST_F(BuildModeValidation, ARefusedSlotRequestIsShown) {
    client.answer(routeTake, client_support::reply(200, storageBody({{"WAREHOUSE", 1}})));
    // The take succeeds and the building is placed before the slot request is refused. Here the
    // player sees the server's own text, translated, where a refused take shows one fixed message.
    client.answer(routeSlots, client_support::reply(200, R"({"error":"Not enough warehouses"})"));
    enter({{"WAREHOUSE", 2}});
    choose("WAREHOUSE");
    bm().updatePreviewEntity(centreOf({10, 10}));
    bm().tryValidatePreviewEntity();
    replies();
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("Not enough warehouses")});
}

// The server took the items of a building the player no longer places: they go back to the cloud storage.
TEST_F(BuildModeValidation, AReplyAfterLeavingBuildsNothingAndGivesTheItemsBack) {
    // Keeps the take unanswered, so the player can leave the mode between the request and its
    // reply.
    client.hold(routeTake);
    client.answer(panels_support::routeAdd, client_support::reply(200, ""));
    enter({{"CHEST", 3}});
    choose("CHEST");
    const ecs::entity preview = bm().getPreviewEntities().front();
    bm().tryValidatePreviewEntity();
    replies();
    f.scene->quitBuildMode();
    // A frame passes after leaving, so the reply arrives in a scene that has already run without
    // the mode.
    f.frame(sf::milliseconds(20));
    // The server went from 3 chests to 2, so it did take one, and that one has to be given back.
    completeLast(routeTake, storageBody({{"CHEST", 2}}));
    replies();
    EXPECT_FALSE(reg().valid(preview));
    EXPECT_EQ(count(routeSave), 0u);
    EXPECT_EQ(count(routeSlots), 0u);
    expectNoPreviewLeft();
    const std::vector<std::string> back = bodiesOf(panels_support::routeAdd);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(json::parse(back[0]),
              json({{"inv", Inventory({ItemStack(land_support::item("CHEST"), 1)}, std::nullopt)}}));
}

// The toolbox's bar waits for the mode's own request before a refund (a recipe, a filter, "Destroy"): while the
// request is pending its buttons are off, so none is pressed for nothing, and they come back with the reply.
class BuildModeWithBar : public BuildModeScene {
protected:
    // The real selection windows are needed because the recorded ones would not give the toolbox
    // buttons this test reads.
    BuildModeWithBar() : BuildModeScene(land_support::SelectionWindows::Program) {}
    void SetUp() override {
        BuildModeScene::SetUp();
        open(land);
    }

    land_support::LandFixture land{32, 32};
};

TEST_F(BuildModeWithBar, TheToolboxBarIsOffWhileARequestOfTheModeWaits) {
    client.answer(routeTake, client_support::reply(200, storageBody({{"CHEST", 2}})));
    enter({{"CHEST", 3}});
    choose("CHEST");
    bm().tryValidatePreviewEntity();
    replies();
    const ecs::entity built = bm().getLastPlacedEntity();
    ASSERT_TRUE(reg().valid(built));
    // Asks the toolbox for its buttons on each call, as selecting a building again makes a new bar
    // and pointers kept from the old one would tell nothing about it.
    const auto barEnabled = [this] {
        std::vector<bool> out;
        for (const gui::Widget::Ptr& button : f.scene->getToolbox().getButtons())
            out.push_back(button->isEnabled());
        return out;
    };
    bm().selectBuilding(built);
    const std::vector<bool> on = barEnabled();
    // With no buttons, each comparison below would hold without testing anything.
    ASSERT_FALSE(on.empty());
    EXPECT_EQ(on, std::vector<bool>(on.size(), true));

    // The mode asks for the cloud storage again and waits.
    client.hold(routeStorage);
    // Leaves a request pending without building anything, so the buttons can change just because
    // of the wait.
    bm().fetchInventory();
    EXPECT_FALSE(bm().isGuiEnabled());
    EXPECT_EQ(barEnabled(), std::vector<bool>(on.size(), false));
    // A bar rebuilt meanwhile is off too.
    bm().unselectBuilding(built);
    // Selecting again creates the buttons during the wait, so they must take the disabled state
    // from the mode and not from an earlier change.
    bm().selectBuilding(built);
    EXPECT_EQ(barEnabled(), std::vector<bool>(on.size(), false));

    completeLast(routeStorage, storageBody({{"CHEST", 2}}));
    replies();
    EXPECT_TRUE(bm().isGuiEnabled());
    // The reply turns on the rebuilt bar too, back to the states recorded before the request.
    EXPECT_EQ(barEnabled(), on);
}

} // namespace
