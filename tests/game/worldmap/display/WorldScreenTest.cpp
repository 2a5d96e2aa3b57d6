/*
 * Tests the world map screen as it opens over a land scene: the request for vehicles on the road,
 * the layer it adds to the GUI, the icons, the selection and the blur behind a window. Opening
 * sends the request and locks the screen, and replies take effect only when
 * GameClient::handleReplies runs, so tests script the answer first, open, then pump replies. One
 * fixture loads a small world and answers the request; the other holds it, so each test builds its
 * scene after setting up the host. GuiManager and GameClient are singletons shared by the tests,
 * which is why the GUI is cleared before each one.
 */
#include "../WorldMapTestSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Utils/BuildPaths.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/Logging.hpp"
#include "WorldMap/Hex.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>
#include <gui/Panel.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>

// The screen over a base scene, whose window (even never opened) needs the display.
namespace {

using namespace worldmap_test;

// Builds one vehicle of the reply, with times in microseconds. The end tiles are taken from the
// path, so they can't disagree with it. The path needs at least one land, because front() and
// back() on an empty JSON array are undefined.
nlohmann::json entry(std::vector<sf::Vector2i> path, const nlohmann::json& item, long long startUs, long long endUs) {
    nlohmann::json coos = nlohmann::json::array();
    for (const sf::Vector2i c : path)
        coos.push_back({c.x, c.y});
    return {{"path", coos},
            {"vehicle", item},
            {"time_start", {{"us", startUs}}},
            {"time_end", {{"us", endUs}}},
            {"tile_start", coos.front()},
            {"tile_end", coos.back()},
            {"owner_pseudo", "Merchant"}};
}

// Fixture for tests in which the reply itself matters. The world is loaded before any opening, so
// paths in a reply can be checked against its lands.
class VehiclesReply : public ::testing::Test {
protected:
    void SetUp() override {
        GuiManager::get().clear();
        client.setBackground(land_support::sceneStartupRoutes());
        ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, rowWorld()));
    }
    // The answer must be scripted before setEnabled, since opening is what sends the request. The
    // screen is still locked right after opening: the reply waits for handleReplies, and only
    // handling it unlocks the GUI.
    void openWith(const std::string& body) {
        client.answer("/world_map/get_on_the_road_vehicles", client_support::reply(200, body));
        f.worldMap.setEnabled(true, f.scene.get());
        EXPECT_FALSE(f.worldMap.isGuiEnabled());
        for (int i = 0; i < 3; ++i)
            GameClient::get()->handleReplies();
    }
    // The return converts the ItemStack to JSON, so the entry carries the game's own serialised
    // form rather than a handwritten copy.
    nlohmann::json van() const { return ItemStack(vehicleItem(VehicleEnum::VAN), 1); }

    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    // Keeps a pointer to host, so it must stay declared after it: members are destroyed in reverse
    // order, and the host and client then outlive the scene.
    land_support::SceneFixture f{{}, {3, -2}, &host};
    Logging::Capture capture;
};

TEST_F(VehiclesReply, ARefusalOrAnUnusableBodyLeavesNoVehicleAndUnlocks) {
    // Every vehicle listed is stepped and drawn every frame: more than the server lists make the reply unusable.
    nlohmann::json tooMany = nlohmann::json::array();
    // The bound is inclusive, so the list holds one vehicle more than the maximum. Each entry is
    // valid alone, which leaves the count as the only reason to refuse.
    for (std::size_t i = 0; i <= kMaxVehiclesOnTheRoad; ++i)
        tooMany.push_back(entry({{0, 0}, {1, 0}}, van(), 0, 10'000'000));
    // Each body is sent with status 200, so only its content can mark the failure. An "error" text
    // is shown to the player in its own words; the others give the generic message: too many
    // vehicles, an array at the root, invalid JSON, no server time, and vehicles given as an
    // object.
    const std::pair<std::string, std::string> cases[] = {
        {nlohmann::json{{"server_time", {{"us", 1}}}, {"vehicles", tooMany}}.dump(), "Error when requesting"},
        {R"({"error": "No vehicles for you"})", "No vehicles for you"},
        {"[1, 2]", "Error when requesting"},
        {"not json", "Error when requesting"},
        {R"({"vehicles": []})", "Error when requesting"},
        {R"({"server_time": {"us": 1}, "vehicles": {}})", "Error when requesting"},
    };
    for (const auto& [body, toast] : cases) {
        // Toasts pile up in the host, so without this the exact comparison below would also see
        // those of earlier cases.
        client.host().clear();
        openWith(body);
        EXPECT_TRUE(f.worldMap.getVehicles().empty()) << body;
        EXPECT_TRUE(f.worldMap.isGuiEnabled()) << body;
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{toast}) << body;
        // Closing lets the next case open the screen again and send a new request; a second
        // opening while open is ignored.
        f.worldMap.setEnabled(false, nullptr);
    }
}

TEST_F(VehiclesReply, EachUnusableEntryIsSkippedWithAWarningAndTheOthersLoad) {
    // A raft has no wooden picture.
    MetaDataItem wood;
    wood.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
    const nlohmann::json woodenRaft =
        ItemStack(ItemTypeMetaData(
                      DataLoader::tryGetItemTypeFromVehicleType(DataLoader::getVehicleType(VehicleEnum::RAFT)), wood),
                  1);
    // A well-formed item that is a skin and not a vehicle, to tell "not a vehicle" apart from
    // "unknown item".
    const auto skin = DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD);
    ASSERT_NE(skin, nullptr);
    const nlohmann::json skinStack = ItemStack(ItemTypeMetaData(skin), 1);
    std::string unknownText = van().dump();
    // The enum can't name an unknown item, so the serialised text is edited instead. The 5 covers
    // VAN and its two quotes. If the text were absent, find would return npos and replace would
    // throw.
    unknownText.replace(unknownText.find("\"VAN\""), 5, "\"NO_SUCH_ITEM\"");
    const nlohmann::json unknown = nlohmann::json::parse(unknownText);
    nlohmann::json list = nlohmann::json::array();
    list.push_back(entry({{0, 0}, {1, 0}}, van(), 0, 10'000'000));
    list.push_back(entry({{0, 0}, {1, 0}}, skinStack, 0, 10'000'000));
    list.push_back(entry({{0, 0}, {1, 0}}, unknown, 0, 10'000'000));
    list.push_back(entry({{0, 0}, {1, 0}}, woodenRaft, 0, 10'000'000));
    // The next three have a usable van but an unusable trip: a single land with nowhere to go, a
    // jump from {0, 0} to {5, 5}, and a start equal to the end, which leaves no duration to divide
    // progress by.
    list.push_back(entry({{0, 0}}, van(), 0, 10'000'000));
    list.push_back(entry({{0, 0}, {5, 5}}, van(), 0, 10'000'000));
    list.push_back(entry({{0, 0}, {1, 0}}, van(), 10'000'000, 10'000'000));
    list.push_back(nlohmann::json("a text"));
    // The second usable entry comes after the bad ones, which shows that a skipped entry doesn't
    // stop the loading.
    list.push_back(entry({{2, 0}, {1, 0}, {0, 0}}, van(), 0, 20'000'000));
    // A route visits each land once: a path longer than the lands is walked every frame for nothing.
    std::vector<sf::Vector2i> roundAndRound;
    // The inclusive bound gives one step more than there are lands. Alternating between two
    // neighbours keeps each single step valid, so only the length is at fault.
    for (std::size_t i = 0; i <= f.worldMap.getTiles().size(); ++i)
        roundAndRound.push_back(i % 2 == 0 ? sf::Vector2i(0, 0) : sf::Vector2i(1, 0));
    list.push_back(entry(roundAndRound, van(), 0, 10'000'000));
    openWith(nlohmann::json{{"server_time", {{"us", 5'000'000}}}, {"vehicles", list}}.dump());
    // Loaded vehicles keep the order of the reply without gaps: index 0 is the first entry and
    // index 1 the ninth.
    ASSERT_EQ(f.worldMap.getVehicles().size(), 2u);
    EXPECT_EQ(f.worldMap.getVehicles()[0].getTileEnd(), sf::Vector2i(1, 0));
    EXPECT_EQ(f.worldMap.getVehicles()[1].getTileStart(), sf::Vector2i(2, 0));
    EXPECT_EQ(f.worldMap.getVehicles()[1].getOwner(), gui::String("Merchant"));
    // The server time is 5 s into a trip from 0 to 20 s: 5 / 20 = 0.25.
    EXPECT_FLOAT_EQ(f.worldMap.getVehicles()[1].getProgress(), 0.25f);
    std::size_t warnings = 0;
    for (const auto& record : capture.records())
        warnings +=
            record.level == Logging::Level::Warning && record.message.starts_with("Vehicle on the road skipped");
    // Ten entries listed less two loaded. Skipped entries are only logged: the player gets no
    // toast, and the screen still unlocks.
    EXPECT_EQ(warnings, 8u);
    EXPECT_TRUE(client.host().errors().empty());
    EXPECT_TRUE(f.worldMap.isGuiEnabled());

    // A click on the vehicle selects it, not the land below; closing clears the selection.
    const sf::Vector2f onVehicle = f.worldMap.getVehicles()[0].getSprite().getPosition();
    // The first member is the same in each of these clicks, so the second, a position on the map,
    // decides what is selected.
    f.worldMap.onClick({{0, 0}, onVehicle});
    EXPECT_EQ(f.worldMap.getSelectedVehicle(), 0u);
    EXPECT_FALSE(f.worldMap.getSelectedTile().has_value());
    // Selecting a land drops the selected vehicle, so the two selections are not held together.
    f.worldMap.onClick({{0, 0}, hex::landCentre({2, 0}) + sf::Vector2f(0.f, 40.f)});
    EXPECT_FALSE(f.worldMap.getSelectedVehicle().has_value());
    ASSERT_TRUE(f.worldMap.getSelectedTile().has_value());
    EXPECT_EQ(f.worldMap.getSelectedTile()->getCooTile(), sf::Vector2i(2, 0));
    // Selects the vehicle again, so that closing has a selection to clear.
    f.worldMap.onClick({{0, 0}, onVehicle});
    f.worldMap.setEnabled(false, nullptr);
    EXPECT_FALSE(f.worldMap.getSelectedVehicle().has_value());
    EXPECT_FALSE(f.worldMap.getSelectedTile().has_value());
}

TEST_F(VehiclesReply, AReplyAfterTheScreenClosedChangesNothing) {
    // Held, the request stays unanswered until complete() is called, which lets the screen close
    // in between.
    client.hold("/world_map/get_on_the_road_vehicles");
    f.worldMap.setEnabled(true, f.scene.get());
    ASSERT_EQ(client.count(), 1u);
    f.worldMap.setEnabled(false, nullptr);
    nlohmann::json list = nlohmann::json::array();
    list.push_back(entry({{0, 0}, {1, 0}}, van(), 0, 10'000'000));
    // The reply is valid and lists a usable vehicle, so the empty list below can only come from
    // the screen being closed.
    client.complete(0, 200, nlohmann::json{{"server_time", {{"us", 0}}}, {"vehicles", list}}.dump());
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    EXPECT_TRUE(f.worldMap.getVehicles().empty());
}

// Fixture for tests of the screen itself. The vehicle request stays held, so the screen remains
// locked unless a test unlocks it. The scene is left to each test, because some change the host's
// window size before building it.
class WorldScreen : public ::testing::Test {
protected:
    void SetUp() override {
        GuiManager::get().clear();
        client.setBackground(land_support::sceneStartupRoutes());
        client.hold("/world_map/get_on_the_road_vehicles");
    }
    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    Logging::Capture capture;
};

TEST_F(WorldScreen, IconsShowOnlyBelowTheAreaThresholdWhileTheScreenIsOpen) {
    host.windowSize = {1000, 1000};
    land_support::SceneFixture f({}, {3, -2}, &host);
    ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, wideWorld()));
    // The size is already below the threshold, but icons stay off while the screen is closed;
    // opening alone turns them on.
    f.worldMap.resizedEventHandler({1279, 1279});
    EXPECT_FALSE(f.worldMap.isDrawingTileIcons());
    f.worldMap.setEnabled(true, f.scene.get());
    EXPECT_TRUE(f.worldMap.isDrawingTileIcons());
    const sf::IntRect onScreen = f.worldMap.getTilesOnScreen();
    EXPECT_GT(onScreen.width, 0);
    std::size_t appearing = 0;
    for (const auto& [coo, tile] : f.worldMap.getTiles())
        appearing += tile.getAnimStatus() == Tile::AnimStatus::Appearing;
    EXPECT_GT(appearing, 0u);
    // Exactly 1280 x 1280 square map pixels hides them.
    f.worldMap.resizedEventHandler({1280, 1280});
    EXPECT_FALSE(f.worldMap.isDrawingTileIcons());
    // Hiding takes effect at once on all tiles, with none left in the Appearing state seen above.
    for (const auto& [coo, tile] : f.worldMap.getTiles())
        EXPECT_EQ(tile.getAnimStatus(), Tile::AnimStatus::Invisible);
    f.worldMap.resizedEventHandler({1279, 1279});
    EXPECT_TRUE(f.worldMap.isDrawingTileIcons());
    f.worldMap.setEnabled(false, nullptr);
    EXPECT_EQ(f.worldMap.getTilesOnScreen(), sf::IntRect());
    EXPECT_EQ(f.worldMap.getGroup(), nullptr);
    EXPECT_EQ(f.worldMap.getScene(), nullptr);
}

TEST_F(WorldScreen, OpeningLayersTheGroupOnceAndEscapeClosesIt) {
    land_support::SceneFixture f({}, {3, -2}, &host);
    ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, wideWorld()));
    land_support::SceneFixture other({}, {1, 1}, &host);
    const auto layers = [] { return GuiManager::get().getGui().getWidgets(); };
    const std::size_t before = layers().size();
    f.worldMap.setEnabled(true, f.scene.get());
    // Opening an open screen changes nothing: the first scene is kept and no second layer is
    // added.
    f.worldMap.setEnabled(true, other.scene.get());
    EXPECT_EQ(f.worldMap.getScene(), f.scene.get());
    EXPECT_EQ(layers().size(), before + 1);
    ASSERT_NE(f.worldMap.getGroup(), nullptr);
    EXPECT_FALSE(f.worldMap.getScreenToken().expired());
    // Locked while the vehicles are asked for: Escape does nothing.
    EXPECT_FALSE(f.worldMap.isGuiEnabled());
    EXPECT_FALSE(f.worldMap.getGroup()->onClose.isEnabled());
    // The held request will never unlock the screen here, so the test does it by hand to let
    // onClose through.
    f.worldMap.setGuiEnabled(true);
    f.worldMap.getGroup()->onClose.emit(f.worldMap.getGroup().get());
    EXPECT_FALSE(f.worldMap.isEnabled());
    EXPECT_EQ(layers().size(), before);
    // The token expires with the closing, so work started while the screen was open can tell that
    // it has gone.
    EXPECT_TRUE(f.worldMap.getScreenToken().expired());
    // Closing a closed screen must be harmless.
    f.worldMap.setEnabled(false, nullptr);
    EXPECT_FALSE(f.worldMap.isEnabled());
}

TEST_F(WorldScreen, AMapOpenedBeforeLoadingStepsWithoutNaNAndWarnsOnceOfItsPixelFactor) {
    // A window of zero size and a map without lands leave nothing to derive a scale from. Each
    // handler is then called once, since a NaN let into the view by one would spread through the
    // later steps.
    host.windowSize = {0, 0};
    land_support::SceneFixture f({}, {3, -2}, &host);
    f.worldMap.setEnabled(true, f.scene.get());
    f.worldMap.wheelEventHandler({sf::Mouse::VerticalWheel, 1.f, 10, 10});
    f.worldMap.onZoomMoved({0.5f, {10, 10}});
    f.worldMap.updateRPS(sf::seconds(1), sf::milliseconds(20));
    f.worldMap.updateUPS();
    f.worldMap.onClick({{10, 10}, {5.f, 5.f}});
    f.worldMap.setDisplayedPath({{0, 0}, {1, 0}});
    EXPECT_TRUE(finite(f.worldMap.getView()));
    // The factor falls back to 1, so conversions between pixels and map positions remain usable.
    EXPECT_FLOAT_EQ(f.worldMap.getPixelToCoords(), 1.f);
    EXPECT_FALSE(f.worldMap.getSelectedTile().has_value());
    EXPECT_TRUE(f.worldMap.getDisplayedPathVertices().getVertexCount() > 0);
    std::size_t warnings = 0;
    for (const auto& record : capture.records())
        warnings += record.level == Logging::Level::Warning && record.message.starts_with("World map: no pixel factor");
    // Several of the calls above need the factor, yet the warning must not repeat with each one or
    // it would flood the log every frame.
    EXPECT_EQ(warnings, 1u);
    f.worldMap.setEnabled(false, nullptr);
}

TEST_F(WorldScreen, AnotherAccountReChoosesTheOwnerIconsAtOpening) {
    // Set before loading, because the owner icons are first chosen then, against the account
    // signed in at that moment.
    GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
    land_support::SceneFixture f({}, {3, -2}, &host);
    ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, world_support::galleryWorld()));
    const auto iconOf = [&](sf::Vector2i coo) { return f.worldMap.getTiles().at(coo).getOwnerIcon(); };
    EXPECT_EQ(iconOf(world_support::kGalleryOwn[0]), Tile::OwnerIcon::SignedInPlayer);
    EXPECT_EQ(iconOf(world_support::kGalleryMerchant[0]), Tile::OwnerIcon::OtherPlayer);
    // The account changes without reloading the world, so only the opening can swap the two icons.
    // The land for sale keeps its icon whoever is signed in.
    GameClient::get()->setAuthData(world_support::kMerchantId, "jwt");
    f.worldMap.setEnabled(true, f.scene.get());
    EXPECT_EQ(iconOf(world_support::kGalleryOwn[0]), Tile::OwnerIcon::OtherPlayer);
    EXPECT_EQ(iconOf(world_support::kGalleryMerchant[0]), Tile::OwnerIcon::SignedInPlayer);
    EXPECT_EQ(iconOf({5, 1}), Tile::OwnerIcon::ForSale);
    f.worldMap.setEnabled(false, nullptr);
}

// A window asking for a blurred background blurs the world map as it blurs a land.
TEST(WorldScreenPicture, AWindowThatAsksForBlurBlursTheWorldMap) {
    GuiManager::get().clear();
    client_support::ScriptedClient client;
    client.setBackground(land_support::sceneStartupRoutes());
    world_support::FakeWorldMapHost host;
    // This test draws into its own window, declared before the scene so that it outlives it.
    sf::RenderWindow window(sf::VideoMode(640, 480), "world map blur", sf::Style::Titlebar);
    {
        land_support::SceneFixture f(window, VisitParam{}, {3, -2}, &host);
        ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, wideWorld()));
        f.worldMap.setEnabled(true, f.scene.get());
        const auto capture = [&] {
            // Replies are handled and frames drawn several times before the copy, so the picture
            // shows a settled screen.
            for (int i = 0; i < 3; ++i) {
                GameClient::get()->handleReplies();
                f.frame(sf::seconds(1.f / 60.f));
            }
            sf::Texture texture;
            // Updating a texture from a window needs one at least as large as the window.
            EXPECT_TRUE(texture.create(window.getSize().x, window.getSize().y));
            texture.update(window);
            return texture.copyToImage();
        };
        // How sharp the map is: the sum of the steps between neighbours along the rows of the lower left
        // quarter, away from the screen's panels and the window opened below.
        const auto steps = [](const sf::Image& image) {
            long total = 0;
            for (unsigned int y = 300; y < 460; ++y)
                for (unsigned int x = 60; x < 260; ++x) {
                    const sf::Color a = image.getPixel(x, y);
                    const sf::Color b = image.getPixel(x + 1, y);
                    // Channels are promoted to int before subtracting, so a negative step is kept
                    // and abs makes it count. Pixels (10, 10, 10) and (14, 8, 10) add 4 + 2 + 0 =
                    // 6. Blur evens out neighbours and lowers the sum.
                    total += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                }
            return total;
        };
        const long sharp = steps(capture());
        // A blank picture has no steps, and the comparison at the end would then say nothing about
        // blur.
        ASSERT_GT(sharp, 0) << "nothing drawn to compare";
        auto dialog = gui::Panel::create({100, 60});
        openWindow(dialog, dialog->onClick, {.centred = false});
        const sf::Image blurred = capture();
        // Saved before the check, so a failing run leaves the picture to look at.
        std::filesystem::create_directories(build_paths::binaryDir() / "snapshots");
        blurred.saveToFile((build_paths::binaryDir() / "snapshots" / "world_map_blurred.png").string());
        // Blur must remove over a quarter of the steps: from 1000, the result must be below 750.
        // Multiplying first matters, as 3 / 4 alone is 0 in integers.
        EXPECT_LT(steps(blurred), sharp * 3 / 4) << "sharp " << sharp;
    }
    // The local window is destroyed when the test returns, so the shared GUI manager is emptied
    // and pointed back at the common test window first.
    GuiManager::get().clear();
    GuiManager::get().setRenderWindow(land_support::testWindow());
}

} // namespace
