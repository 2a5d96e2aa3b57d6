// The base scene over a land in a 1600 x 900 window that is never opened: window events through the GUI to the
// gestures and the camera, the keys and the save on S, the selection and the build-mode switch, the HUD's
// windows and badges, and the purchase of a visited land, with the server client over the scripted transport.

#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"

#include "Chat/Chat.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_Outline.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/Welcome/WelcomePanel.hpp"
#include "Network/GameClient.hpp"
#include "Systems/BuildMode.hpp"
#include "Utils/ChatText.hpp"
#include "Systems/CloudStoragePanel.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

namespace {

using land_support::SceneFixture;
using nlohmann::json;

const std::string saveRoute = "/map/save_map";
const std::string routeBuy = "/world_map/buy_land";

// sf::Event keeps its payloads in a union, so these builders zero it first, then set the type and
// the one member that goes with that type.
sf::Event resizedTo(unsigned int w, unsigned int h) {
    sf::Event e{};
    e.type = sf::Event::Resized;
    e.size = {w, h};
    return e;
}

// Meant for moves, presses and releases: a move carries a position alone, and the other two also
// name the button, here the left one.
sf::Event mouse(sf::Event::EventType type, sf::Vector2i at) {
    sf::Event e{};
    e.type = type;
    if (type == sf::Event::MouseMoved)
        e.mouseMove = {at.x, at.y};
    else
        e.mouseButton = {sf::Mouse::Left, at.x, at.y};
    return e;
}

// A positive delta zooms in and a negative one zooms out; the pointer's position goes along
// because the zoom is centred on it.
sf::Event wheel(float delta, sf::Vector2i at) {
    sf::Event e{};
    e.type = sf::Event::MouseWheelScrolled;
    e.mouseWheelScroll = {sf::Mouse::VerticalWheel, delta, at.x, at.y};
    return e;
}

// The modifier flags stay false from the zeroed event. Left Control reaches the scene through the
// callback set in open, not through this event.
sf::Event key(sf::Keyboard::Key code) {
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    e.key.code = code;
    return e;
}

// Tile (x, y)'s middle: with the view over the window, window pixels are land pixels.
sf::Vector2i middleOf(sf::Vector2i tile) {
    // A tile is 96 land pixels wide. Tile (3, 3) gives 3 * 96 + 48 = 336 on both axes.
    return {tile.x * 96 + 48, tile.y * 96 + 48};
}

// A 20 x 20 land: a chest, a path of three belts, a path of two, a lone belt.
const json& landSave() {
    // Built once and shared by the tests. At 96 pixels a tile the land is 1920 pixels on a side,
    // the figure from which the zoom limits below are worked out.
    static const json save = [] {
        land_support::LandFixture f(20, 20);
        f.place(PresetEntity::CHEST, {3, 3});
        // The two rows lie three tiles apart, so they form separate paths, which the selection
        // test needs for its step from one path to another.
        for (int x : {6, 7, 8})
            f.place(PresetEntity::BELT, {x, 3}, Orientation::W_E);
        for (int x : {6, 7})
            f.place(PresetEntity::BELT, {x, 6}, Orientation::W_E);
        f.place(PresetEntity::BELT, {12, 6}, Orientation::S_N);
        return land_support::savedDocument(f.land);
    }();
    return save;
}

// The GUI's layers, bottom to top (the toasts' group, always last, left out).
std::vector<gui::Widget::Ptr> layers() {
    // The toasts' group has to go from the copy, or back() would return it instead of the topmost
    // window. An empty GUI gives an empty list, as pop_back on an empty vector is undefined.
    std::vector<gui::Widget::Ptr> out = GuiManager::get().getGui().getWidgets();
    if (!out.empty())
        out.pop_back();
    return out;
}

// Walks down from the top and returns the first layer of type T, even when layers of other types
// cover it. Null means that no such window is open.
template <typename T> std::shared_ptr<T> topLayerOf() {
    const std::vector<gui::Widget::Ptr> all = layers();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto w = std::dynamic_pointer_cast<T>(*it))
            return w;
    return nullptr;
}

// Drives the scene through its event handler, with no real window or keyboard. Purchase reuses the
// helpers and members but opens its own visited land in place of f.
class SceneInput : public ::testing::Test {
protected:
    void SetUp() override {
        // No window of an earlier test stays on top.
        GuiManager::get().clear();
        client.setBackground(land_support::sceneStartupRoutes());
        open(f);
    }

    // Not the first run, unless the test says so: the welcome panel would take every event.
    void open(SceneFixture& fixture, const std::pair<std::uint64_t, Inventory>& sales = {0, Inventory()},
              bool firstRun = false) {
        // The flag and the sales have to be in place before load, which decides from them which
        // panels to show.
        Settings::get().setFirstTimeGame(firstRun);
        fixture.scene->load(sales);
        fixture.scene->loadSaveFile(landSave());
        // No window exists to ask for its size, so the scene learns it from this event. The view
        // is set afterwards because a resize resets the zoom.
        fixture.scene->event(resizedTo(1600, 900));
        // The view covers exactly the window's 1600 x 900 from the origin, so a window pixel is
        // the same land pixel until a test pans or zooms.
        fixture.scene->setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 1600.f, 900.f)));
        // The callback reads leftControl when it is called, so a test can press or release the key
        // at any point after the opening.
        fixture.scene->setLeftControlHeld([this] { return leftControl; });
    }

    void send(const sf::Event& e) { f.scene->event(e); }
    void click(sf::Vector2i at) {
        send(mouse(sf::Event::MouseButtonPressed, at));
        send(mouse(sf::Event::MouseButtonReleased, at));
    }
    // One move between press and release is enough: the scene compares it with the press to tell a
    // drag from a click.
    void drag(sf::Vector2i from, sf::Vector2i to) {
        send(mouse(sf::Event::MouseButtonPressed, from));
        send(mouse(sf::Event::MouseMoved, to));
        send(mouse(sf::Event::MouseButtonReleased, to));
    }
    static void replies(int passes = 4) {
        for (int i = 0; i < passes; ++i)
            GameClient::get()->handleReplies();
    }
    SceneBase& scene() { return *f.scene; }
    sf::Vector2f centre() const { return f.scene->getViewMap().getCenter(); }
    sf::Vector2f size() const { return f.scene->getViewMap().getSize(); }
    ecs::entity at(sf::Vector2i tile) const { return f.scene->getTileMap().getEntityAt(tile); }
    // The tile must hold a belt, since get on a component that the entity lacks is undefined in
    // the registry.
    ecs::entity pathOf(sf::Vector2i tile) const {
        return f.scene->getRegistry().get<C_Belt>(at(tile)).m_beltPathAssigned;
    }
    std::size_t saves() const {
        std::size_t n = 0;
        // The comparison adds 1 for a save and 0 for another route, so startup or chat requests do
        // not disturb the count.
        for (const http::Request& r : client.requests())
            n += client_support::routeOf(r) == saveRoute;
        return n;
    }

    client_support::ScriptedClient client;
    Logging::Capture capture;
    SceneFixture f;
    bool leftControl = false;
};

TEST_F(SceneInput, AClickSelectsADragPansAndNeitherDoesTheOther) {
    const sf::Vector2i chest = middleOf({3, 3});
    // One pixel between press and release: a click, at the release.
    send(mouse(sf::Event::MouseButtonPressed, chest));
    // One pixel of travel is still within a click, which is why the view's centre stays at (800,
    // 450).
    send(mouse(sf::Event::MouseMoved, chest + sf::Vector2i(1, 0)));
    send(mouse(sf::Event::MouseButtonReleased, chest + sf::Vector2i(1, 0)));
    EXPECT_EQ(scene().getEntitySelected(), at({3, 3}));
    EXPECT_EQ(centre(), sf::Vector2f(800.f, 450.f));

    // Two pixels: a drag, which moves the land under the pointer and selects nothing.
    drag(middleOf({12, 6}), middleOf({12, 6}) + sf::Vector2i(-2, 0));
    EXPECT_EQ(scene().getEntitySelected(), at({3, 3}));
    // The pointer went 2 pixels left, so the centre goes 2 to the right, from 800 to 802. The drag
    // began on a belt, yet the chest stays selected.
    EXPECT_EQ(centre(), sf::Vector2f(802.f, 450.f));
    drag({700, 400}, {600, 350});
    // The same rule on both axes: a move of (-100, -50) takes the centre from (802, 450) to (902,
    // 500).
    EXPECT_EQ(centre(), sf::Vector2f(902.f, 500.f));
    EXPECT_FALSE(scene().getPointerGestures().isDragging());
}

TEST_F(SceneInput, TheWorldMapBuildModeAndACriticalRequestTakeTheirShareOfTheGestures) {
    // The world map shown: it gets the drag and the wheel, the land view stays.
    f.worldMap.setEnabled(true, &scene());
    // Read before the gestures, because the world map's own view size sets how far a drag of 100
    // window pixels moves it.
    const sf::Vector2f worldSize = f.worldMap.getView().getSize();
    const sf::Vector2f worldCentre = f.worldMap.getView().getCenter();
    drag({700, 400}, {600, 400});
    // 100 window pixels of the 1600 the world map's view spans; its centre is kept on whole map pixels.
    EXPECT_NEAR(f.worldMap.getView().getCenter().x - worldCentre.x, 100.f * worldSize.x / 1600.f, 0.5f);
    EXPECT_EQ(f.worldMap.getView().getCenter().y, worldCentre.y);
    send(wheel(1.f, {800, 450}));
    EXPECT_EQ(centre(), sf::Vector2f(800.f, 450.f));
    EXPECT_EQ(size(), sf::Vector2f(1600.f, 900.f));
    // One wheel step in scales the view to 0.7 of its size, on the world map as on the land.
    EXPECT_FLOAT_EQ(f.worldMap.getView().getSize().x, worldSize.x * 0.7f);
    f.worldMap.setEnabled(false, nullptr);

    // Build mode: a click is its own even unused, a drag it declines pans the land.
    scene().launchBuildMode();
    ASSERT_NE(scene().getBuildMode(), nullptr);
    click(middleOf({3, 3}));
    // Launching build mode cleared the selection, and the click on the chest must not bring one
    // back.
    EXPECT_EQ(scene().getEntitySelected(), ecs::null);
    drag({700, 400}, {600, 400});
    // No part of the drag was used by build mode, so the full 100 pixels go to the land view: 800
    // becomes 900.
    EXPECT_EQ(centre(), sf::Vector2f(900.f, 450.f));
    scene().quitBuildMode();

    // A critical request: no selection, no pan, but the wheel zooms.
    scene().setPendingCriticalRequest(true);
    click(middleOf({3, 3}));
    drag({700, 400}, {600, 400});
    EXPECT_EQ(scene().getEntitySelected(), ecs::null);
    // Still 900 from the build-mode drag: the critical request swallowed this one.
    EXPECT_EQ(centre(), sf::Vector2f(900.f, 450.f));
    send(wheel(1.f, {900, 450}));
    EXPECT_FLOAT_EQ(size().x, 1600.f * 0.7f);
    scene().setPendingCriticalRequest(false);
    // The pan and the zoom above broke the match between window and land pixels, so the view is
    // put back before clicking a tile by its pixel.
    scene().setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 1600.f, 900.f)));
    click(middleOf({3, 3}));
    EXPECT_EQ(scene().getEntitySelected(), at({3, 3}));
}

TEST_F(SceneInput, TheWheelZoomsAroundThePointerWithinTheLimits) {
    struct Case {
        const char* name;
        float delta;
        int steps;
        sf::Vector2f size;
    };
    // A step multiplies the view by 0.7 inwards or 1.3 outwards: 1600 becomes 1120 or 2080, and
    // 900 becomes 630 or 1170. Twenty steps run into the limits, where the 16:9 shape is kept: 240
    // wide gives 240 * 9 / 16 = 135 high.
    const std::vector<Case> cases{
        {"one step in", 1.f, 1, {1120.f, 630.f}},
        {"one step out", -1.f, 1, {2080.f, 1170.f}},
        // An eighth of 20 tiles: 240 wide.
        {"in to the closest", 1.f, 20, {240.f, 135.f}},
        // 1.25 times the land's height, 2400.
        {"out to the farthest", -1.f, 20, {2400.f * 16.f / 9.f, 2400.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene().setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 1600.f, 900.f)));
        const sf::Vector2i pointer(500, 300);
        // The land point under the pointer before the zoom, to be compared with the one found
        // there afterwards.
        const sf::Vector2f under = scene().mapPixelToLand(pointer);
        for (int i = 0; i < c.steps; ++i)
            send(wheel(c.delta, pointer));
        EXPECT_NEAR(size().x, c.size.x, 0.01f);
        EXPECT_NEAR(size().y, c.size.y, 0.01f);
        // The centre must land on whole pixels after a zoom; this is also why the point under the
        // pointer may shift by up to a pixel.
        EXPECT_EQ(centre().x, std::round(centre().x));
        EXPECT_EQ(centre().y, std::round(centre().y));
        // Checked for a single step, since further steps round the centre again and the limits cut
        // the zoom short.
        if (c.steps == 1) {
            // The land point under the pointer stays there, within the rounding of the centre.
            const sf::Vector2f now = scene().mapPixelToLand(pointer);
            EXPECT_NEAR(now.x, under.x, 1.f);
            EXPECT_NEAR(now.y, under.y, 1.f);
        }
    }
}

TEST_F(SceneInput, AResizeResetsTheZoomAroundTheCentreAndAZeroSizeChangesNothing) {
    // Zooms and pans first, so that the resize has a zoom to drop and a centre other than the
    // default one to keep.
    send(wheel(1.f, {800, 450}));
    drag({800, 450}, {700, 450});
    const sf::Vector2f before = centre();
    send(resizedTo(1280, 720));
    EXPECT_EQ(size(), sf::Vector2f(1280.f, 720.f));
    EXPECT_EQ(centre(), before);
    // The screen view follows the window instead of the land: its centre is half of 1280 x 720.
    EXPECT_EQ(scene().getViewScreen().getCenter(), sf::Vector2f(640.f, 360.f));
    EXPECT_EQ(scene().getWindowSize(), sf::Vector2u(1280, 720));

    // One zero is enough for the resize to be ignored. Taken as a size, it would leave the view
    // without an extent to map pixels with.
    for (const auto& [w, h] : {std::pair{0u, 720u}, std::pair{1280u, 0u}}) {
        send(resizedTo(w, h));
        EXPECT_EQ(scene().getWindowSize(), sf::Vector2u(1280, 720));
        EXPECT_EQ(size(), sf::Vector2f(1280.f, 720.f));
    }
}

TEST_F(SceneInput, KeysToggleTheModesStepWhilePausedAndSaveOnlyWithTheLeftControl) {
    // Right is a single step for a paused scene, so while the scene runs it must leave the counter
    // alone.
    const std::uint32_t frames = scene().getFrameComputed();
    send(key(sf::Keyboard::Right));
    EXPECT_EQ(scene().getFrameComputed(), frames);
    send(key(sf::Keyboard::Space));
    EXPECT_TRUE(scene().isPaused());
    send(key(sf::Keyboard::Right));
    EXPECT_EQ(scene().getFrameComputed(), frames + 1);
    send(key(sf::Keyboard::I));
    send(key(sf::Keyboard::F3));
    EXPECT_TRUE(scene().isDetailedMode());
    EXPECT_TRUE(scene().isDebugMode());

    // S without Left Control must send nothing. The same event then saves once the callback
    // reports the key as held.
    send(key(sf::Keyboard::S));
    EXPECT_EQ(saves(), 0u);
    leftControl = true;
    send(key(sf::Keyboard::S));
    EXPECT_EQ(saves(), 1u);

    // Left Control is still held here, as open gives this scene the same callback, so the visit
    // alone is what keeps the count at 1.
    SceneFixture visited(VisitParam{std::string("owner"), std::nullopt});
    open(visited);
    visited.scene->event(key(sf::Keyboard::S));
    EXPECT_EQ(saves(), 1u);
}

TEST_F(SceneInput, TheSaveOnSAnnouncesOnlyWhatTheServerAccepted) {
    leftControl = true;
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> announces, errors;
    };
    // An empty body counts as accepted, as does an empty object; both announce the save. An
    // "error" member or text that is not JSON shows an error and no announcement.
    const std::vector<Case> cases{
        {"empty", "", {tr("Map saved on server")}, {}},
        {"object", "{}", {tr("Map saved on server")}, {}},
        {"refusal", R"({"error": "Invalid save"})", {}, {tr("Invalid save")}},
        {"not JSON", "<html>", {}, {tr("Error when requesting")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.host().clear();
        // Taken before the key is sent, so it is the index of the request that the key causes. The
        // case completes it before the next one starts, as a save still unanswered would make the
        // next wait.
        const std::size_t index = client.count();
        send(key(sf::Keyboard::S));
        client.complete(index, 200, c.body);
        replies();
        EXPECT_EQ(client.host().announces(), c.announces);
        EXPECT_EQ(client.host().errors(), c.errors);
    }

    // Answered after the scene was released: the toast only.
    client.host().clear();
    const std::size_t index = client.count();
    send(key(sf::Keyboard::S));
    // The save is on its way but unanswered when the scene goes, so the toast must come from
    // something that does not need the scene.
    f.scene.reset();
    client.complete(index, 200);
    replies();
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{tr("Map saved on server")});
}

TEST_F(SceneInput, SelectionFollowsTheClicksAndRebuildsNothingForTheSameEntity) {
    const ecs::entity path = pathOf({7, 3});
    struct Case {
        const char* name;
        sf::Vector2i tile;
        ecs::entity expected;
    };
    // The order matters, because a click depends on the selection left by the case before. Belt
    // (7, 3) selects its whole path; (8, 3) lies on that selected path, so it is selected alone;
    // (7, 6) lies on another path, which is selected whole again. The lone belt gives the belt
    // itself, not a path entity.
    const std::vector<Case> cases{
        {"a first click on a belt selects its path", {7, 3}, path},
        {"a belt of the selected path alone", {8, 3}, at({8, 3})},
        {"another belt of that belt's path alone", {6, 3}, at({6, 3})},
        {"a belt of another path selects that path", {7, 6}, pathOf({7, 6})},
        {"a lone belt", {12, 6}, at({12, 6})},
        {"a chest", {3, 3}, at({3, 3})},
        {"a free tile deselects", {15, 15}, ecs::null},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        click(middleOf(c.tile));
        EXPECT_EQ(scene().getEntitySelected(), c.expected);
    }

    click(middleOf({3, 3}));
    const ecs::entity chest = scene().getEntitySelected();
    ASSERT_NE(chest, ecs::null);
    // A reference to the fixture's live record, so the checks after the next click see its new
    // state; before, below, is a copy to compare with.
    const land_support::SelectionShown& shown = *f.selection;
    EXPECT_EQ(shown.toolbox, std::vector<ecs::entity>{chest});
    EXPECT_FALSE(shown.toolboxInBuildMode);
    EXPECT_EQ(shown.infoWindow, chest);
    ASSERT_TRUE(scene().getRegistry().all_of<C_Outline>(chest));
    EXPECT_FALSE(scene().getRegistry().get<C_Outline>(chest).m_lines.empty());
    const land_support::SelectionShown before = shown;
    click(middleOf({3, 3}));
    EXPECT_EQ(scene().getEntitySelected(), chest);
    EXPECT_EQ(shown.toolbox, std::vector<ecs::entity>{chest});
    // The build counters show what equal contents would hide: a second click on the same chest
    // must not rebuild the toolbox or the info window.
    EXPECT_EQ(shown.toolboxBuilds, before.toolboxBuilds);
    EXPECT_EQ(shown.infoWindow, chest);
    EXPECT_EQ(shown.infoWindowBuilds, before.infoWindowBuilds);

    // A destroyed selection: selecting its stale handle clears the selection.
    scene().destroyEntity(chest);
    scene().selectEntity(chest);
    EXPECT_EQ(scene().getEntitySelected(), ecs::null);
}

TEST_F(SceneInput, BuildModeSwitchesOnceClearsTheSelectionAndRestoresTheDetailedMode) {
    click(middleOf({3, 3}));
    ASSERT_NE(scene().getEntitySelected(), ecs::null);
    // Quitting with no build mode on has to be harmless and leave none.
    scene().quitBuildMode();
    EXPECT_EQ(scene().getBuildMode(), nullptr);

    scene().launchBuildMode();
    // Kept to show that a second launch returns the same object instead of replacing a mode in
    // use.
    Systems::BuildMode* const mode = scene().getBuildMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(scene().getEntitySelected(), ecs::null);
    EXPECT_TRUE(scene().isDetailedMode());
    EXPECT_EQ(GuiManager::get().getWidget<gui::Widget>("groupBuildMode"), mode->getGroup());
    scene().launchBuildMode();
    EXPECT_EQ(scene().getBuildMode(), mode);

    scene().launchCloudStorage();
    // Holding the pointer keeps the panel alive after the exit, so the search through the layers
    // compares with that very object.
    const std::shared_ptr<Systems::CloudStoragePanel> storage = scene().getCloudStoragePanel();
    ASSERT_NE(storage, nullptr);
    // Its exit signal, as the back button and Escape emit it.
    mode->onExit.emit(nullptr);
    EXPECT_EQ(scene().getBuildMode(), nullptr);
    EXPECT_EQ(scene().getCloudStoragePanel(), nullptr);
    EXPECT_EQ(GuiManager::get().getWidget<gui::Widget>("groupBuildMode"), nullptr);
    for (const gui::Widget::Ptr& layer : layers())
        EXPECT_NE(layer, storage);
    // Detailed mode was off before the launch, so leaving build mode has to turn it off again.
    EXPECT_FALSE(scene().isDetailedMode());
    EXPECT_EQ(scene().getEntitySelected(), ecs::null);
    // The left build mode goes at the next frame.
    f.frame(sf::milliseconds(20));
}

TEST_F(SceneInput, TheHudOpensItsWindowsAndCountsTheUnseenMessages) {
    // The market: its own layer, the money then page 0 asked of the server. The window cannot be closed until
    // both replies are handled.
    client.answer("/market/get_money", client_support::reply(200, R"({"money": 1500})"));
    client.answer("/market/get_all_offers",
                  client_support::reply(200, R"({"nb_total": 0, "server_time": {"us": 0}, "offers": []})"));
    // Requests sent before the click are skipped, so the check on the offers covers just what the
    // market asked for.
    const std::size_t sentBefore = client.count();
    // The click signal is emitted on the button directly, so this part does not depend on where
    // the HUD places it.
    for (const gui::Widget::Ptr& widget : scene().getGroupSceneBase()->getWidgets())
        if (widget == scene().getGroupSceneBase()->get<gui::Widget>("btnMarket"))
            std::static_pointer_cast<ComboButton>(widget)->onClick.emit(widget.get(), gui::Vector2f(0.f, 0.f));
    const auto market = GuiManager::get().getWidget<MarketPlace>("marketPlace");
    ASSERT_NE(market, nullptr);
    // Both market replies have to be handled before onClose is emitted, or the window would stay
    // open.
    replies();
    std::vector<json> offersAsked;
    for (std::size_t i = sentBefore; i < client.count(); ++i)
        if (client_support::routeOf(client.requests()[i]) == "/market/get_all_offers")
            offersAsked.push_back(json::parse(client.requests()[i].body.value_or("")));
    // Comparing the whole list also shows that the first page was asked once and no second page
    // followed.
    EXPECT_EQ(offersAsked, std::vector<json>{json({{"start_index", 0}, {"nb_requested", 40}})});
    market->onClose.emit(market.get());
    EXPECT_EQ(GuiManager::get().getWidget<MarketPlace>("marketPlace"), nullptr);

    // Replies of `unseen` messages newer than the last one seen, after two older ones while a reply's bound of
    // messages leaves room for them.
    Settings::get().setTimeLastChatMessageSeen(sf::seconds(100));
    // Unseen messages are stamped 100'000'000 + i microseconds, just past the last one seen at 100
    // s, newest first. Those with an even i are deleted and still count: with 7 unseen, three are
    // deleted and the badge says 7.
    const auto chatReply = [](std::uint32_t unseen) {
        json messages = json::array();
        for (std::uint32_t i = unseen; i > 0; --i)
            messages.push_back({{"id", 1},
                                {"pseudo", "p"},
                                {"message", "m"},
                                {"time_post", {{"us", 100'000'000 + i}}},
                                {"deleted", i % 2 == 0}});
        // The first is stamped exactly at the last time seen, so it checks that the limit itself
        // is not counted as unseen; the second is a full second older.
        for (const std::int64_t us : {100'000'000, 99'000'000})
            if (messages.size() < chat_text::kMessagesPerReply)
                messages.push_back(
                    {{"id", 1}, {"pseudo", "p"}, {"message", "m"}, {"time_post", {{"us", us}}}, {"deleted", false}});
        return json{{"server_time", {{"us", 200'000'000}}}, {"chat", {{"messages", messages}}}}.dump();
    };
    struct Case {
        std::uint32_t unseen;
        bool visible;
        std::string text;
    };
    // None unseen hides the badge, 7 shows the number as it is, and 30 shows "30+".
    for (const Case& c : {Case{0, false, ""}, Case{7, true, "7"}, Case{30, true, "30+"}}) {
        SCOPED_TRACE(c.unseen);
        client.answer("/game/get_chat", client_support::reply(200, chatReply(c.unseen)));
        scene().refreshChat();
        replies();
        EXPECT_EQ(scene().getHud().chatBadge->isVisible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(scene().getHud().chatBadge->getString().toStdString(), c.text);
        }
    }
    // A reply that does not read leaves the badge as it was.
    client.answer("/game/get_chat", client_support::reply(200, R"({"chat": {"messages": []}})"));
    scene().refreshChat();
    replies();
    EXPECT_EQ(scene().getHud().chatBadge->getString().toStdString(), "30+");
}

// A click on a HUD button, through the GUI, opens its window on top; closing it removes the layer and does what
// the window asks on close.
TEST_F(SceneInput, EachCornerButtonOpensItsWindowAndItsCloseRemovesIt) {
    const auto top = [] { return layers().back(); };
    const gui::Widget::Ptr hud = scene().getGroupSceneBase();
    // The windows derive from one of two closeable bases, each with its own onClose, so both casts
    // are tried. The layer is held in w while its signal removes it from the GUI.
    const auto closeTop = [&] {
        const gui::Widget::Ptr w = top();
        if (auto panel = std::dynamic_pointer_cast<CloseablePanel>(w))
            panel->onClose.emit(panel.get());
        else if (auto group = std::dynamic_pointer_cast<CloseableGroup>(w))
            group->onClose.emit(group.get());
    };
    struct Case {
        const char* name;
        // The click passes through the GUI's hit test, so these positions hold just for the 1600 x
        // 900 set in open.
        sf::Vector2i at; // the button's middle at 1600 x 900
        std::function<bool(const gui::Widget::Ptr&)> isWindow;
    };
    // Makes a predicate for one window type. The argument is a null pointer that is never
    // dereferenced; it is there to carry the type into the lambda.
    const auto is = [](auto* type) {
        return [](const gui::Widget::Ptr& w) {
            return std::dynamic_pointer_cast<std::remove_pointer_t<decltype(type)>>(w) != nullptr;
        };
    };
    const std::vector<Case> cases{
        {"settings", {72, 72}, is(static_cast<SettingsPanel*>(nullptr))},
        {"leaderboards", {1528, 72}, is(static_cast<LeaderBoards*>(nullptr))},
        {"successes", {1424, 72}, is(static_cast<SuccessPanel*>(nullptr))},
        {"chat", {1320, 72}, is(static_cast<ChatPanel*>(nullptr))},
        {"encyclopedia", {134, 585}, is(static_cast<Encyclopedia*>(nullptr))},
    };
    const std::filesystem::path settingsFile = land_support::testApplication().getCacheDirectory() / "settings.json";
    // The leaderboards keep onClose disabled until their first reply.
    client.answer("/game/get_profit_leader_board", client_support::reply(200, R"({"leaders": []})"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both badges are shown before each window opens, so that one found hidden later was
        // hidden by this window.
        scene().getHud().successBadge->setVisible(true);
        scene().getHud().chatBadge->setVisible(true);
        // With the file removed first, finding it after the close proves that this window wrote
        // it. Only the settings window should.
        std::filesystem::remove(settingsFile);
        click(c.at);
        ASSERT_TRUE(c.isWindow(top()));
        EXPECT_FALSE(hud->isVisible());
        // The success badge goes as soon as its window opens, whereas the chat badge is checked
        // once the window is closed.
        EXPECT_EQ(scene().getHud().successBadge->isVisible(), std::string(c.name) != "successes");
        // The leaderboards' reply has to be handled before the close, as their onClose does
        // nothing until then.
        replies();
        closeTop();
        EXPECT_EQ(top(), hud);
        EXPECT_TRUE(hud->isVisible());
        EXPECT_EQ(std::filesystem::exists(settingsFile), std::string(c.name) == "settings");
        EXPECT_EQ(scene().getHud().chatBadge->isVisible(), std::string(c.name) != "chat");
    }
}

TEST_F(SceneInput, TheWelcomePanelLiesAboveTheSalesDialogOnTheFirstRunOnly) {
    Inventory sold;
    sold.addItem(ItemStack(land_support::item("IRON_PLATE"), 3));
    SceneFixture first;
    // A first run with sales opens both panels at once, which is the case where their order in the
    // stack matters.
    open(first, {1200, sold}, true);
    const std::vector<gui::Widget::Ptr> stack = layers();
    ASSERT_GE(stack.size(), 2u);
    EXPECT_NE(std::dynamic_pointer_cast<WelcomePanel>(stack.back()), nullptr);
    // The layer just below the welcome panel, so the player finds the sales once the welcome is
    // closed. The size check above keeps the index in range.
    const auto sales = std::dynamic_pointer_cast<DialogWindowChoice>(stack[stack.size() - 2]);
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->getText(), tr("You sold the following items for {} while you were offline !", "1200"));
    // As the application does when it opens the next land.
    GuiManager::get().clear();
    first.scene.reset();

    SceneFixture next;
    // Calls load directly because open would reset the first-run flag; no welcome panel therefore
    // means that the first run has been used up. Money without any items sold opens no sales
    // dialog either.
    next.scene->load({1200, Inventory()});
    EXPECT_EQ(topLayerOf<WelcomePanel>(), nullptr);
    EXPECT_EQ(topLayerOf<DialogWindowChoice>(), nullptr);
}

TEST_F(SceneInput, TheDebugPanelDescribesTheViewTheSelectionAndThePointer) {
    click(middleOf({3, 3}));
    const ecs::entity chest = scene().getEntitySelected();
    ASSERT_NE(chest, ecs::null);
    const auto texts = scene().debugTexts({300, 450});
    // The texts come as pairs of a vertical position and a string. Looking a line up by its
    // position checks both; a position with no text gives "(none)".
    const auto line = [&](float y) {
        for (const auto& [at, text] : texts)
            if (at == y)
                return text;
        return std::string("(none)");
    };
    EXPECT_EQ(line(0.f), "view: center: [800.000000, 450.000000] size: [1600.000000, 900.000000]");
    EXPECT_EQ(line(60.f), "frame computed: 0");
    EXPECT_EQ(line(160.f), "mouse: x: 300 y: 450");
    EXPECT_EQ(line(180.f), "mouseCooMap: x: 300.000000 y: 450.000000");
    // The land point (300, 450) divided by 96 gives 3.125 and 4.69, which fall in tile (3, 4).
    EXPECT_EQ(line(200.f), "cooTile: x: 3 y: 4");
    EXPECT_EQ(line(220.f), "m_activeFingers: 0");
    // rfind from position 0 can match only at the start, so this is a prefix test; the rest of the
    // line is left open.
    EXPECT_NE(line(40.f).rfind("selected: ", 0), std::string::npos);
    scene().destroyEntity(chest);
    // Sets the stale handle directly, since selectEntity would clear it. The panel has to notice
    // by itself that the entity no longer exists.
    scene().setEntitySelected(chest);
    EXPECT_EQ(scene().debugTexts({0, 0})[2].second, "selected: none");
}

// Its SetUp replaces the one of SceneInput without calling it, so f holds a scene that was not
// loaded, and visit is the land under test. The purchase route is held: a test decides when and
// how the server answers.
class Purchase : public SceneInput {
protected:
    void SetUp() override {
        GuiManager::get().clear();
        client.setBackground(land_support::sceneStartupRoutes());
        open(visit);
        client.hold(routeBuy);
    }
    // Asks, answers Yes, and returns the dialog's index among the requests.
    std::size_t buy() {
        visit.scene->launchBuyLand();
        const auto dialog = topLayerOf<DialogWindowChoice>();
        // A fatal assertion cannot be used in a function that returns a value, so the check goes
        // on and the emit below is guarded by its own test for null.
        EXPECT_NE(dialog, nullptr);
        // Read before the choice is made, as the purchase request will take this index.
        const std::size_t index = client.count();
        if (dialog)
            dialog->onChoice.emit(dialog.get(), 0);
        // The scene's request goes out when its chain is reached, at the next pass.
        GameClient::get()->handleReplies();
        return index;
    }
    // Reopening is seen through its Info record. The capture is not cleared between cases, so a
    // record from an earlier case would still be found.
    bool reopened() const { return capture.contains(Logging::Level::Info, "Opening the land (3, -2)"); }

    // A price without a pseudo is a visit too, here to a land on sale for 1500.
    SceneFixture visit{VisitParam{std::nullopt, 1500u}};
};

TEST_F(Purchase, ARefusalOrAnUnusableReplyReEnablesTheHudAndReopensNothing) {
    struct Case {
        const char* name;
        std::string body;
        std::string error;
    };
    // The second body is cut off in the middle of a key and does not parse. The third parses but
    // holds neither "error" nor "new_money", and must not pass for a success.
    const std::vector<Case> cases{
        {"refusal", R"({"error": "Not enough money"})", tr("Not enough money")},
        {"not JSON", "{\"new_mon", tr("Error when requesting")},
        {"neither key", "{}", tr("Error when requesting")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.host().clear();
        const std::size_t index = buy();
        EXPECT_EQ(topLayerOf<DialogWindowChoice>(), nullptr);
        // The button stays disabled while the reply is awaited, so the same land cannot be bought
        // twice; a failed purchase has to enable it again.
        EXPECT_FALSE(visit.scene->getHud().buyButton->isEnabled());
        client.complete(index, 200, c.body);
        replies();
        EXPECT_TRUE(visit.scene->getHud().buyButton->isEnabled());
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{c.error});
        EXPECT_FALSE(reopened());
    }

    // Cancel sends nothing.
    visit.scene->launchBuyLand();
    const std::size_t before = client.count();
    // Choice 0 is Yes and choice 1 is Cancel, which closes the dialog without a request.
    topLayerOf<DialogWindowChoice>()->onChoice.emit(nullptr, 1);
    EXPECT_EQ(client.count(), before);
    EXPECT_EQ(topLayerOf<DialogWindowChoice>(), nullptr);
}

TEST_F(Purchase, ASuccessAnnouncesTheNewMoneyAndReopensTheLandAsOwn) {
    const std::size_t index = buy();
    EXPECT_EQ(client_support::routeOf(client.requests()[index]), routeBuy);
    // The body is the bare pair of world map coordinates, with no object around it.
    EXPECT_EQ(json::parse(client.requests()[index].body.value_or("")), json::array({3, -2}));
    // The amount is above 4294967295, the largest 32-bit unsigned value, so a narrower type on the
    // way to the toast would change the number shown.
    client.complete(index, 200, R"({"new_money": 5000000000})");
    replies();
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{tr("Success! New money") + ": 5000000000"});
    EXPECT_TRUE(reopened());
    // A land just bought has to open as the player's own, so the record must not have the visiting
    // ending.
    EXPECT_FALSE(capture.contains(Logging::Level::Info, "Opening the land (3, -2), visiting"));
}

TEST_F(Purchase, AReplyAfterTheSceneWasReleasedOnlyShowsItsToast) {
    const std::size_t index = buy();
    // The purchase is already with the server, so its result is still worth a toast, but there is
    // no scene left to reopen the land from.
    visit.scene.reset();
    client.complete(index, 200, R"({"new_money": 10})");
    replies();
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{tr("Success! New money") + ": 10"});
    EXPECT_FALSE(reopened());
}

} // namespace
