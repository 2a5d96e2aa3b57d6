// The world-map screen's widgets driven by clicks through the scene: the My lands list, the lock, the land
// information panel and its actions, the vehicle panel and the land search.
#include "WorldPanelsFixture.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/FrameProgressBar.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowInput.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/TGUI/Widget/Panel/SearchWorldMap/SearchWorldMap.hpp"
#include "Network/GameClient.hpp"
#include "Utils/Logging.hpp"
#include "WorldMap/Hex.hpp"
#include "WorldMap/LandRules.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/EditBox.hpp>
#include <gui/Label.hpp>
#include <gui/RadioButton.hpp>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <string>
#include <vector>

namespace {

using namespace worldmap_test;
using world_support::kGalleryAllResources;
using world_support::kGalleryMerchant;
using world_support::kGalleryOwn;

// The rows follow the order of the server's list. The \">\" marks the land the scene shows,
// \"main\" the main land, and a land without a name is listed by its coordinates.
TEST_F(WorldPanels, MyLandsListsTheCacheAndARowGlidesToItsLand) {
    openScreen();
    EXPECT_EQ(textsOf(*map().getPanelMyLands()),
              (std::vector<std::string>{"My lands", "> Home main", "[-3, 1]", "Harbour"}));
    click(*buttonOf(*map().getPanelMyLands(), "Harbour"));
    ASSERT_TRUE(map().getSelectedTile().has_value());
    EXPECT_EQ(map().getSelectedTile()->getCooTile(), kGalleryOwn[2]);
    // The click only starts the glide; no frame runs in this test.
    EXPECT_TRUE(map().isAutoMoving());
}

// A valid list without lands still shows the title, while a refusal or an unusable body leaves the
// panel without a single widget. In both cases the lock must go, or the player could not leave the
// screen.
TEST_F(WorldPanels, ALandsReplyThatIsNotAListLeavesTheListWithoutRowsAndUnlocks) {
    struct Case {
        std::string body;
        std::vector<std::string> rows;
        std::vector<std::string> errors;
    };
    // The first row's land is the main one but not the land the scene shows, so it has no \">\" in
    // front. An object without \"lands\" is as unusable as a reply that is no object.
    const Case cases[] = {
        {R"({"main_land": [12, -3], "lands": [{"coo": [12, -3], "name": null}]})", {"My lands", "[12, -3] main"}, {}},
        {R"({"main_land": [-4, -1], "lands": []})", {"My lands"}, {}},
        {R"({"error": "Not logged in"})", {}, {"Not logged in"}},
        {R"({"main_land": [-4, -1]})", {}, {"Error when requesting"}},
        {"[1]", {}, {"Error when requesting"}},
    };
    for (const Case& c : cases) {
        // The recorded errors are cleared for each case, so that the comparison below sees only
        // this reply's toast.
        client.host().clear();
        client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, c.body));
        map().setEnabled(true, f.scene.get());
        settle();
        EXPECT_EQ(textsOf(*map().getPanelMyLands()), c.rows) << c.body;
        EXPECT_TRUE(map().isGuiEnabled()) << c.body;
        EXPECT_EQ(client.host().errors(), c.errors) << c.body;
        // Closing the screen makes the next case send its own request for the list.
        map().setEnabled(false, nullptr);
    }
}

TEST_F(WorldPanels, BackAndEscapeDoNothingWhileLockedAndCloseAfterTheReply) {
    // The lock is one state: the vehicles' reply would unlock the screen too.
    client.hold(WorldMapService::kGetAllMapCooForUser);
    // Both requests are held, because one of the two replies would be enough to end the lock.
    client.hold(WorldMapService::kGetOnTheRoadVehicles);
    map().setEnabled(true, f.scene.get());
    settle();
    EXPECT_FALSE(map().isGuiEnabled());
    EXPECT_EQ(textsOf(*map().getPanelMyLands()), std::vector<std::string>{});
    for (const char* name : {"buttonBack", "buttonLeaderboards", "buttonSearch"})
        EXPECT_FALSE(screenButton(name)->isEnabled()) << name;
    click(*screenButton("buttonBack"));
    // This sends the close signal straight to the screen's group, past the disabled buttons. The
    // lock has to be checked there too.
    map().getGroupWorldMap()->onClose.emit(map().getGroupWorldMap().get());
    EXPECT_TRUE(map().isEnabled());

    // From here on both routes answer again. The screen is closed and opened once more, so that it
    // asks anew and gets its replies.
    client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, kOwnLands));
    answerVehicles(nlohmann::json::array());
    map().setEnabled(false, nullptr);
    openScreen();
    map().getGroupWorldMap()->onClose.emit(map().getGroupWorldMap().get());
    EXPECT_FALSE(map().isEnabled());
    // The map must also let go of the scene, which could otherwise be used after it is gone.
    EXPECT_EQ(map().getScene(), nullptr);
    // The signal has closed the screen, so it is opened a second time to try the button on its
    // own.
    openScreen();
    click(*screenButton("buttonBack"));
    EXPECT_FALSE(map().isEnabled());
    EXPECT_EQ(map().getGroupWorldMap(), nullptr);
}

TEST_F(WorldPanels, TheLeaderboardsAndSearchButtonsOpenTheirWindowsAndTheButtonsKeepTheirPlaces) {
    openScreen();
    // The leaderboards keep onClose disabled until their first reply.
    client.answer("/game/get_profit_leader_board", client_support::reply(200, R"({"leaders": []})"));
    click(*screenButton("buttonLeaderboards"));
    const auto leaderboards = topLayerOf<LeaderBoards>();
    ASSERT_NE(leaderboards, nullptr);
    // The reply has to arrive first; without it the close signal below would do nothing.
    settle();
    leaderboards->onClose.emit(leaderboards.get());
    EXPECT_FALSE(isLayer(leaderboards));
    click(*screenButton("buttonSearch"));
    EXPECT_TRUE(isLayer(map().getSearchPanel()));
    map().getSearchPanel()->onClose.emit(map().getSearchPanel().get());
    EXPECT_FALSE(isLayer(map().getSearchPanel()));

    // After a resize the back and search buttons keep their relative places, the leaderboards one stays square.
    const float scale = GuiManager::get().getScaleFactor();
    for (const sf::Vector2u size : {sf::Vector2u{1280, 720}, sf::Vector2u{800, 1000}}) {
        f.scene->event(resized(size.x, size.y));
        const gui::Vector2f s{static_cast<float>(size.x), static_cast<float>(size.y)};
        // The side is 8 percent of the window's shorter side, and only three tenths of the GUI
        // scale beyond 1 is added. At scale 1 that is 57.6 pixels for 1280 x 720 and 64 for 800 x
        // 1000.
        const float side = std::min(s.x, s.y) * 0.08f * (1.f + (scale - 1.f) * 0.3f);
        EXPECT_NEAR(screenButton("buttonBack")->getPosition().x, s.x * 0.08f, 0.5f);
        EXPECT_NEAR(screenButton("buttonBack")->getPosition().y, s.y * 0.08f, 0.5f);
        EXPECT_NEAR(screenButton("buttonLeaderboards")->getSize().x, side, 0.5f);
        EXPECT_NEAR(screenButton("buttonLeaderboards")->getSize().y, side, 0.5f);
        // The button ends exactly at the right edge: at scale 1 it starts at 1280 - 57.6 = 1222.4.
        EXPECT_NEAR(screenButton("buttonLeaderboards")->getPosition().x, s.x - side, 0.5f);
        EXPECT_NEAR(screenButton("buttonSearch")->getPosition().x, s.x * 0.96f, 0.5f);
        EXPECT_NEAR(screenButton("buttonSearch")->getSize().y, s.y * 0.15f, 0.5f);
    }
}

// Each case opens one window over the screen. The first Escape may close only that window, and the
// second closes the screen itself.
TEST_F(WorldPanels, EscapeClosesTheInnermostWindowThenTheScreen) {
    // A key press and its release both go through the scene, as one stroke of the key would.
    const auto escape = [this] {
        sf::Event e{};
        e.type = sf::Event::KeyPressed;
        e.key.code = sf::Keyboard::Escape;
        f.scene->event(e);
        e.type = sf::Event::KeyReleased;
        f.scene->event(e);
    };
    // The leaderboards can't be closed before their first reply, so an answer has to be ready for
    // the case that opens them.
    client.answer("/game/get_profit_leader_board", client_support::reply(200, R"({"leaders": []})"));
    struct Case {
        const char* what;
        std::function<gui::Widget::Ptr()> open;
    };
    const Case cases[] = {
        {"the land search",
         [&] {
             click(*screenButton("buttonSearch"));
             return std::static_pointer_cast<gui::Widget>(map().getSearchPanel());
         }},
        {"the leaderboards",
         [&] {
             click(*screenButton("buttonLeaderboards"));
             settle();
             return std::static_pointer_cast<gui::Widget>(topLayerOf<LeaderBoards>());
         }},
        {"the rename dialog",
         [&] {
             showLand(kGalleryOwn[2], info(kGalleryOwn[2], "Harbour", true, "fixture"));
             click(*buttonOf(infoPanel(), "Change name"));
             return std::static_pointer_cast<gui::Widget>(topLayerOf<DialogWindowInput>());
         }},
        {"the abandon dialog",
         [&] {
             showLand(kGalleryOwn[2], info(kGalleryOwn[2], "Harbour", true, "fixture"));
             click(*buttonOf(infoPanel(), "Abandon"));
             return std::static_pointer_cast<gui::Widget>(topLayerOf<DialogWindowChoice>());
         }},
    };
    for (const Case& c : cases) {
        openScreen();
        // The shared pointer keeps the window alive after it has closed, so that it can still be
        // looked for among the layers.
        const gui::Widget::Ptr child = c.open();
        ASSERT_NE(child, nullptr) << c.what;
        ASSERT_TRUE(isLayer(child)) << c.what;
        // The count is taken after opening, since the leaderboards and the land information send
        // requests of their own.
        const std::size_t requests = client.count();
        escape();
        EXPECT_FALSE(isLayer(child)) << c.what;
        // Escape is the dialog's "No" or "Cancel": nothing is asked.
        settle();
        EXPECT_EQ(client.count(), requests) << c.what;
        EXPECT_TRUE(map().isEnabled()) << c.what;
        escape();
        EXPECT_FALSE(map().isEnabled()) << c.what;
        // If the second Escape has failed, the screen is still open here. Closing it lets the next
        // case start from the same state.
        map().setEnabled(false, nullptr);
    }
}

// Rows and enabled states are compared in the panel's widget order, labels first and then buttons.
// The land the player is in keeps \"Change name\" but can be neither gone to nor abandoned.
TEST_F(WorldPanels, TheLandPanelShowsWhatTheServerSaysAndOffersWhatThePlayerMayDo) {
    struct Case {
        const char* what;
        sf::Vector2i coo;
        nlohmann::json info;
        std::vector<std::string> rows;
        std::vector<bool> enabled;
    };
    // An empty text marks a row that is counted but not compared: the block of information about a
    // land for sale. The price fits a factor of 1.8 for each land held beyond the first: 1000 *
    // 1.8 * 1.8 comes out just under 3240 and is shown without its fraction.
    const Case cases[] = {
        {"one of the player's lands",
         kGalleryOwn[2],
         info(kGalleryOwn[2], "Harbour", true, "fixture"),
         {"Coordinate: [3,-1]\nMap name: Harbour", "Owner: fixture", "Go to map", "Change name", "Abandon"},
         {true, true, true, true, true}},
        {"the land the player is in",
         kGalleryOwn[0],
         info(kGalleryOwn[0], std::nullopt, true, "fixture"),
         {"Coordinate: [-4,-1]", "Owner: fixture", "Go to map", "Change name", "Abandon"},
         {true, true, false, true, false}},
        {"another player's land",
         kGalleryMerchant[0],
         info(kGalleryMerchant[0], std::nullopt, false, "Merchant"),
         {"Coordinate: [-1,1]", "Owner: Merchant", "Visit"},
         {true, true, true}},
        {"a land for sale of base price 1000, three lands held",
         kSale,
         info(kSale, std::nullopt, false, std::nullopt),
         {"Coordinate: [-6,0]", "This land has no owner",
          "Biome: " + toString(map().getTiles().at(kSale).getStats().biome),
          "Size: [" + std::to_string(map().getTiles().at(kSale).getStats().shape.x) + ", " +
              std::to_string(map().getTiles().at(kSale).getStats().shape.y) + "]",
          "", "Price: 3239", "Visit"},
         {true, true, true, true, true, true, true}},
    };
    openScreen();
    // The screen stays open between the cases, so each land's rows must also replace those of the
    // land before.
    for (const Case& c : cases) {
        showLand(c.coo, c.info);
        std::vector<std::string> rows = textsOf(infoPanel());
        // The counts must agree before the rows are compared by index, so a mismatch ends the test
        // here.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
        std::vector<bool> enabled;
        for (const auto& widget : infoPanel().getWidgets())
            enabled.push_back(widget->isEnabled());
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!c.rows[i].empty()) {
                EXPECT_EQ(rows[i], c.rows[i]) << c.what;
            }
        EXPECT_EQ(enabled, c.enabled) << c.what;
        EXPECT_TRUE(infoPanel().isVisible()) << c.what;
        EXPECT_GT(infoPanel().getSize().y, 0.f) << c.what;
    }
}

// A land name and an owner's pseudo of the longest the server allows stay inside the land panel, cut with "…".
TEST_F(WorldPanels, LongNamesStayInsideTheLandPanel) {
    // A wide letter repeated to the full length makes both texts far wider than the panel.
    const std::string name(40, 'W');
    const std::string pseudo(20, 'W');
    openScreen();
    showLand(kGalleryOwn[2], info(kGalleryOwn[2], name, true, pseudo));
    const gui::Panel& panel = infoPanel();
    std::size_t labels = 0;
    for (const auto& widget : panel.getWidgets())
        if (const auto label = std::dynamic_pointer_cast<gui::Label>(widget)) {
            ++labels;
            SCOPED_TRACE(label->getText().toStdString());
            // Inner size leaves out the panel's borders, so a label that passes stays within the
            // usable width.
            EXPECT_LE(label->getPosition().x + label->getSize().x, panel.getInnerSize().x);
        }
    // Counting the labels shows that the loop really measured both, the coordinates with the name
    // and the owner.
    EXPECT_EQ(labels, 2u);
    const std::vector<std::string> rows = textsOf(panel);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_TRUE(rows[0].starts_with("Coordinate: [3,-1]\nMap name: WWW")) << rows[0];
    // The cut is at the end of the name, so the coordinates on the line above are still complete.
    EXPECT_TRUE(rows[0].ends_with("\u2026")) << rows[0];
}

// The game's own texts are never cut: a line longer than the panel is wide (a translation, a narrow window) goes on
// the next line, and the value after it is still shown.
TEST_F(WorldPanels, ATextWiderThanTheLandPanelWrapsInsideIt) {
    // The GUI is shared by the program's tests, so its size is kept here and put back at the end.
    const gui::Vector2f guiSize = GuiManager::get().getGui().getSize();
    // The panel a fifth of a 640 pixel wide window: shown there, or shown wider and the window narrowed after.
    for (const bool narrowedAfter : {false, true}) {
        SCOPED_TRACE(narrowedAfter ? "narrowed after" : "shown narrow");
        // In the second round the panel is first laid out for a wide window. The later change of
        // size then has to wrap texts that already exist.
        GuiManager::get().getGui().setSize(narrowedAfter ? gui::Vector2f(1920.f, 1080.f) : gui::Vector2f(640.f, 480.f));
        openScreen();
        showLand(kSale, info(kSale, std::nullopt, false, std::nullopt));
        if (narrowedAfter)
            GuiManager::get().getGui().setSize({640.f, 480.f});
        const gui::Panel& panel = infoPanel();
        const std::vector<std::string> rows = textsOf(panel);
        ASSERT_EQ(rows.size(), 7u);
        // The text of the label is still the whole sentence: wrapping changes only how it is
        // drawn, not what it holds.
        EXPECT_EQ(rows[1], tr("This land has no owner"));
        const LandStats& stats = map().getTiles().at(kSale).getStats();
        EXPECT_TRUE(rows[4].ends_with(tr("Building area") + ": " + std::to_string(stats.buildingAreaPercentage) + "%"))
            << rows[4];
        // The coordinates' label comes before the owner's in the widget order, so its height is
        // known by the time the second label is compared with it.
        float lineHeight = 0.f;
        for (const auto& widget : panel.getWidgets())
            if (const auto label = std::dynamic_pointer_cast<gui::Label>(widget)) {
                SCOPED_TRACE(label->getText().toStdString());
                EXPECT_LE(label->getPosition().x + label->getSize().x, panel.getInnerSize().x);
                if (label->getText().toStdString() == rows[0])
                    lineHeight = label->getSize().y;
                if (label->getText().toStdString() == rows[1]) {
                    // On two lines: the coordinates' label holds one.
                    EXPECT_GT(label->getSize().y, 1.5f * lineHeight);
                }
            }
        map().setEnabled(false, nullptr);
    }
    GuiManager::get().getGui().setSize(guiSize);
}

// The price depends on the number of lands in the player's list: one land gives the base price of
// 1000, two give just under 1800, shown as 1799.
TEST_F(WorldPanels, ALandForSaleListsEveryResourceAndItsPriceFollowsTheLandsHeld) {
    struct Case {
        std::string lands;
        std::string price;
    };
    const Case cases[] = {
        {R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": null}]})", "Price: 1000"},
        {R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": null}, {"coo": [3, -1], "name": null}]})",
         "Price: 1799"},
        // No land in the cache counts as one.
        {R"({"main_land": [-4, -1], "lands": []})", "Price: 1000"},
    };
    for (const Case& c : cases) {
        // The list is read when the screen opens, so its answer has to be set before that and the
        // screen closed after each case.
        client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, c.lands));
        openScreen();
        showLand(kSale, info(kSale, std::nullopt, false, std::nullopt));
        const std::vector<std::string> rows = textsOf(infoPanel());
        ASSERT_EQ(rows.size(), 7u) << c.lands;
        EXPECT_EQ(rows[5], c.price) << c.lands;
        map().setEnabled(false, nullptr);
    }
    openScreen();
    // This land holds each kind of resource, so its block of information is the longest one.
    showLand(kGalleryAllResources, info(kGalleryAllResources, std::nullopt, false, std::nullopt));
    const std::vector<std::string> rows = textsOf(infoPanel());
    ASSERT_EQ(rows.size(), 7u);
    // "Info: ", one line per resource kind, the area, then the building area.
    const LandStats& stats = map().getTiles().at(kGalleryAllResources).getStats();
    EXPECT_EQ(stats.resources.size(), 11u);
    // One line break follows \"Info: \", one each of the eleven resources and one the area. The
    // building area is the last line and has none, which makes 11 + 2 = 13.
    EXPECT_EQ(static_cast<std::size_t>(std::count(rows[4].begin(), rows[4].end(), '\n')), stats.resources.size() + 2)
        << rows[4];
    // The name goes through the translation as the panel's text does, so the comparison holds in
    // another language as well.
    const std::string tree = tr(DataLoader::getPresetEntityType(PresetEntity::TREE)->getName().toAnsiString());
    // The line breaks on both sides make sure that the whole line matches, not a part of a longer
    // name or number.
    EXPECT_NE(rows[4].find("\n" + tree + ": " + std::to_string(stats.resources.at(PresetEntity::TREE)) + "\n"),
              std::string::npos)
        << rows[4];
    EXPECT_NE(rows[4].find("Area: " + std::to_string(stats.shape.x * stats.shape.y) + " tiles\n"), std::string::npos)
        << rows[4];
    EXPECT_TRUE(rows[4].ends_with("Building area: " + std::to_string(stats.buildingAreaPercentage) + "%")) << rows[4];
}

// Leaving is refused while a request is pending, with a toast and without closing the screen.
// Otherwise the host is told which land to open and with what: nothing for an own land, the
// owner's pseudo for another player's, the price for one on sale.
TEST_F(WorldPanels, LeavingChecksTheLandAndThePendingRequestsBeforeOpeningIt) {
    struct Case {
        const char* what;
        sf::Vector2i coo;
        nlohmann::json info;
        const char* button;
        bool pending;
        std::optional<std::string> toast;
        // The values expected to reach the host. For the refused cases it stays empty and is not
        // compared.
        VisitParam visit;
    };
    const Case cases[] = {
        {"go to another own land",
         kGalleryOwn[1],
         info(kGalleryOwn[1], std::nullopt, true, "fixture"),
         "Go to map",
         false,
         std::nullopt,
         {}},
        {"go to while a request is queued",
         kGalleryOwn[1],
         info(kGalleryOwn[1], std::nullopt, true, "fixture"),
         "Go to map",
         true,
         "Wait for server responses before leaving land",
         {}},
        {"visit another player's land",
         kGalleryMerchant[1],
         info(kGalleryMerchant[1], std::nullopt, false, "Merchant"),
         "Visit",
         false,
         std::nullopt,
         {"Merchant", std::nullopt}},
        {"visit a land for sale with its price",
         kSale,
         info(kSale, std::nullopt, false, std::nullopt),
         "Visit",
         false,
         std::nullopt,
         {std::nullopt, 3239}},
        {"visit while a request is queued",
         kSale,
         info(kSale, std::nullopt, false, std::nullopt),
         "Visit",
         true,
         "Wait for server responses before leaving land",
         {}},
    };
    for (const Case& c : cases) {
        client.host().clear();
        // The host's list is cleared as well, so that one entry below means one land opened by
        // this case.
        host.landsOpened.clear();
        openScreen();
        showLand(c.coo, c.info);
        const ComboButton::Ptr button = buttonOf(infoPanel(), c.button);
        ASSERT_NE(button, nullptr) << c.what;
        map().setGuiEnabled(true);
        if (c.pending) {
            // Holding the route keeps the request unanswered for as long as the click needs it.
            // Its content does not matter, only that it is pending.
            client.hold(WorldMapService::kGetMainMapCooForUser);
            LinkedRequests lr;
            lr.addAsyncTask(
                WorldMapService::getMainMapCoo(), [](const http::Response&) { return true; }, 200);
            GameClient::get()->request(lr);
        }
        click(*button);
        if (c.toast) {
            EXPECT_EQ(client.host().errors(), std::vector<std::string>{*c.toast}) << c.what;
            EXPECT_TRUE(host.landsOpened.empty()) << c.what;
            EXPECT_TRUE(map().isEnabled()) << c.what;
        } else {
            ASSERT_EQ(host.landsOpened.size(), 1u) << c.what;
            // The second part of the pair is the land, the first the conditions of the visit.
            EXPECT_EQ(host.landsOpened[0].second, c.coo) << c.what;
            EXPECT_EQ(host.landsOpened[0].first.ownerPseudo, c.visit.ownerPseudo) << c.what;
            EXPECT_EQ(host.landsOpened[0].first.price, c.visit.price) << c.what;
            EXPECT_FALSE(map().isEnabled()) << c.what;
        }
        map().setEnabled(false, nullptr);
        if (c.pending) {
            // The held request is the last one made. It has to be completed, or the next case
            // would find it still pending and be refused too.
            client.complete(client.count() - 1, 200, "{}");
            settle();
        }
    }
}

} // namespace

namespace {

// The records of that level whose message starts with `prefix`.
std::size_t countLogged(const Logging::Capture& capture, Logging::Level level, const std::string& prefix) {
    // Each comparison adds 0 or 1. Only the start of the message is matched, as the rest may hold
    // details of the reply.
    std::size_t n = 0;
    for (const Logging::Record& record : capture.records())
        n += record.level == level && record.message.starts_with(prefix);
    return n;
}

// Looks only at direct children and returns the first edit box, or null when there is none.
gui::EditBox::Ptr editBoxOf(const gui::Container& container) {
    for (const auto& widget : container.getWidgets())
        if (auto box = std::dynamic_pointer_cast<gui::EditBox>(widget))
            return box;
    return nullptr;
}

// The dialog closes and the screen locks as soon as the name is confirmed. What the reply says
// decides only whether the list and the panel are refreshed.
TEST_F(WorldPanels, RenameSendsTheTypedNameClosesTheDialogAtOnceAndRefreshesOnSuccess) {
    struct Case {
        const char* what;
        std::string typed;
        std::string reply;
        bool refreshed;
        std::vector<std::string> errors;
    };
    // The name goes out as it was typed, even when empty, blank or 100 letters long: judging it is
    // left to the server. An array is valid JSON, but not an object, and counts as unusable.
    const Case cases[] = {
        {"an empty reply is a success", "Port", "", true, {}},
        {"an object without error is a success", "", "{}", true, {}},
        {"blanks are sent as typed", "   ", "", true, {}},
        {"a refusal", std::string(100, 'x'), R"({"error": "Invalid name"})", false, {"Invalid name"}},
        {"markup is sent as typed", "<b>bold</b>", "[1, 2]", false, {"Error when requesting"}},
    };
    for (const Case& c : cases) {
        client.host().clear();
        openScreen();
        showLand(kGalleryOwn[2], info(kGalleryOwn[2], "Harbour", true, "fixture"));
        // The held route leaves time between click and reply, in which the closed dialog and the
        // lock can be seen.
        client.hold(WorldMapService::kChangeLandName);
        click(*buttonOf(infoPanel(), "Change name"));
        const auto dialog = topLayerOf<DialogWindowInput>();
        ASSERT_NE(dialog, nullptr) << c.what;
        editBoxOf(*dialog)->setText(c.typed);
        // Apart from being the count so far, this is the index of the rename request that is sent
        // next, and it is completed by that index below.
        const std::size_t before = client.count();
        click(*dialog->get("btnConfirm"));
        EXPECT_FALSE(isLayer(dialog)) << c.what;
        EXPECT_FALSE(map().isGuiEnabled()) << c.what;
        sendQueued();
        ASSERT_EQ(client.count(), before + 1) << c.what;
        const nlohmann::json sent = nlohmann::json::parse(client.requests().back().body.value_or(""));
        EXPECT_EQ(sent, (nlohmann::json{{"coo_land", {3, -1}}, {"name", c.typed}})) << c.what;

        // A success asks for the list and the land again, so the renamed versions must be in place
        // before the reply is completed.
        client.answer(
            WorldMapService::kGetAllMapCooForUser,
            client_support::reply(200, R"({"main_land": [-4, -1], "lands": [{"coo": [3, -1], "name": "Port"}]})"));
        client.answer(WorldMapService::kGetMapInfo,
                      client_support::reply(200, info(kGalleryOwn[2], "Port", true, "fixture").dump()));
        // Recording starts just before the reply, so only messages from handling it are counted.
        Logging::Capture capture;
        client.complete(before, 200, c.reply);
        settle();
        EXPECT_TRUE(map().isGuiEnabled()) << c.what;
        EXPECT_EQ(client.host().errors(), c.errors) << c.what;
        // A refusal carries the server's own text and does not count as unusable; only a body that
        // can't be read is logged this way.
        EXPECT_EQ(countLogged(capture, Logging::Level::Error, "Unusable reply to /world_map/change_land_name: "),
                  c.errors == std::vector<std::string>{"Error when requesting"} ? 1u : 0u)
            << c.what;
        // After a success both the list and the land are asked for, but the list's route belongs
        // to the background ones and is not counted. That leaves one request for the rename and
        // one for the land.
        EXPECT_EQ(client.count(), before + 1 + (c.refreshed ? 1 : 0)) << c.what;
        const std::vector<std::string> rows = textsOf(*map().getPanelMyLands());
        if (c.refreshed) {
            EXPECT_EQ(rows, (std::vector<std::string>{"My lands", "Port"})) << c.what;
            EXPECT_EQ(textsOf(infoPanel()).front(), "Coordinate: [3,-1]\nMap name: Port") << c.what;
        } else {
            // The title and three lands: the list from the opening is still shown.
            EXPECT_EQ(rows.size(), 4u) << c.what;
        }
        // The next case needs all three lands again when it opens the screen.
        client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, kOwnLands));
        map().setEnabled(false, nullptr);
    }
}

// Turning either dialog down must send nothing and must not lock the screen, since no reply would
// come to unlock it.
TEST_F(WorldPanels, RenameCancelAndAbandonChoicesOnlyCloseTheirDialogs) {
    openScreen();
    showLand(kGalleryOwn[2], info(kGalleryOwn[2], "Harbour", true, "fixture"));
    const std::size_t before = client.count();
    click(*buttonOf(infoPanel(), "Change name"));
    const auto input = topLayerOf<DialogWindowInput>();
    ASSERT_NE(input, nullptr);
    click(*input->get("btnCancel"));
    EXPECT_FALSE(isLayer(input));
    click(*buttonOf(infoPanel(), "Abandon"));
    const auto choice = topLayerOf<DialogWindowChoice>();
    ASSERT_NE(choice, nullptr);
    click(*buttonOf(*choice, "No"));
    EXPECT_FALSE(isLayer(choice));
    EXPECT_EQ(client.count(), before);
    EXPECT_TRUE(map().isGuiEnabled());

    // The land the player is in: the button stays disabled after a later unlock, and a click does nothing.
    showLand(kGalleryOwn[0], info(kGalleryOwn[0], std::nullopt, true, "fixture"));
    // Locking and unlocking enables the panel's buttons again, but must leave out the one the
    // current land forbids.
    map().setGuiEnabled(false);
    map().setGuiEnabled(true);
    EXPECT_FALSE(buttonOf(infoPanel(), "Abandon")->isEnabled());
    click(*buttonOf(infoPanel(), "Abandon"));
    // No dialog and no toast: a click on the disabled button has no effect at all.
    EXPECT_EQ(topLayerOf<DialogWindowChoice>(), nullptr);
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{});
}

TEST_F(WorldPanels, AbandonSendsOnYesAnnouncesTheSaleAndAsksForThePanelAgain) {
    struct Case {
        std::string reply;
        std::vector<std::string> errors;
        std::vector<std::string> announces;
    };
    // An empty body and an object without \"error\" are both a success. The last two are unusable
    // for different reasons: one is not JSON, the other is JSON but not an object.
    const Case cases[] = {
        {"", {}, {"Map is now on sale"}},
        {R"({"done": true})", {}, {"Map is now on sale"}},
        {R"({"error": "You can't abandon your main land"})", {"You can't abandon your main land"}, {}},
        {"not json", {"Error when requesting"}, {}},
        {"[]", {"Error when requesting"}, {}},
    };
    for (const Case& c : cases) {
        client.host().clear();
        openScreen();
        // This land is neither the main one nor the one the player is in, so its \"Abandon\"
        // button is enabled.
        showLand(kGalleryOwn[1], info(kGalleryOwn[1], std::nullopt, true, "fixture"));
        click(*buttonOf(infoPanel(), "Abandon"));
        const auto choice = topLayerOf<DialogWindowChoice>();
        ASSERT_NE(choice, nullptr) << c.reply;
        client.hold(WorldMapService::kLeaveLand);
        // The count before the click is also the index of the abandon request, which is completed
        // by it further down.
        const std::size_t before = client.count();
        click(*buttonOf(*choice, "Yes"));
        EXPECT_FALSE(isLayer(choice)) << c.reply;
        sendQueued();
        ASSERT_EQ(client.count(), before + 1) << c.reply;
        EXPECT_EQ(client_support::routeOf(client.requests().back()), WorldMapService::kLeaveLand);
        // The body is the bare pair of coordinates as an array, [-3, 1], unlike the object sent
        // for a new name.
        EXPECT_EQ(nlohmann::json::parse(client.requests().back().body.value_or("")), (nlohmann::json{-3, 1}))
            << c.reply;
        EXPECT_FALSE(map().isGuiEnabled()) << c.reply;
        // From now on the server describes the land as free, so the new panel can be told from the
        // old one.
        client.answer(WorldMapService::kGetMapInfo,
                      client_support::reply(200, info(kGalleryOwn[1], std::nullopt, false, std::nullopt).dump()));
        Logging::Capture capture;
        client.complete(before, 200, c.reply);
        settle();
        EXPECT_TRUE(map().isGuiEnabled()) << c.reply;
        EXPECT_EQ(client.host().errors(), c.errors) << c.reply;
        EXPECT_EQ(countLogged(capture, Logging::Level::Error, "Unusable reply to /world_map/leave_land: "),
                  c.errors == std::vector<std::string>{"Error when requesting"} ? 1u : 0u)
            << c.reply;
        EXPECT_EQ(client.host().announces(), c.announces) << c.reply;
        // After the abandon the same land is asked for again: now a land for sale.
        const bool done = c.errors.empty();
        // One request for the abandon and, after a success, one for the land. The list is asked
        // for too, but on a background route that is not counted.
        EXPECT_EQ(client.count(), before + 1 + (done ? 1 : 0)) << c.reply;
        if (done) {
            EXPECT_EQ(textsOf(infoPanel())[1], "This land has no owner");
        }
        map().setEnabled(false, nullptr);
    }
}

// Replies may come in another order than their requests. The panel belongs to the last selected
// land, so the late reply for the first one must not overwrite it.
TEST_F(WorldPanels, ARepliedLandThatIsNoLongerSelectedIsDropped) {
    openScreen();
    client.hold(WorldMapService::kGetMapInfo);
    // The two selections get this index and the next, which lets the test answer the second one
    // first.
    const std::size_t first = client.count();
    selectLand(kGalleryOwn[1]);
    selectLand(kGalleryOwn[2]);
    sendQueued();
    ASSERT_EQ(client.count(), first + 2);
    client.complete(first + 1, 200, info(kGalleryOwn[2], "Harbour", true, "fixture").dump());
    settle();
    client.complete(first, 200, info(kGalleryOwn[1], std::nullopt, true, "fixture").dump());
    settle();
    EXPECT_EQ(textsOf(infoPanel()).front(), "Coordinate: [3,-1]\nMap name: Harbour");
    EXPECT_TRUE(map().isGuiEnabled());
    // The button is tried as well as the text, because it must open the land that is shown, not
    // the one of the last reply.
    click(*buttonOf(infoPanel(), "Go to map"));
    ASSERT_EQ(host.landsOpened.size(), 1u);
    EXPECT_EQ(host.landsOpened[0].second, kGalleryOwn[2]);
}

// Both replies name the selected land, so the coordinates alone can't tell them apart. Handling
// both must not add the rows twice.
TEST_F(WorldPanels, TwoRepliesForOneLandShowOnePanel) {
    // A double click on one land sends two requests; in either order of the replies one panel shows.
    const std::vector<std::string> rows{"Coordinate: [3,-1]\nMap name: Harbour", "Owner: fixture", "Go to map",
                                        "Change name", "Abandon"};
    openScreen();
    client.hold(WorldMapService::kGetMapInfo);
    for (const bool laterFirst : {false, true}) {
        // Taken anew in each round, since the requests of the round before are still in the
        // client's list.
        const std::size_t first = client.count();
        selectLand(kGalleryOwn[2]);
        selectLand(kGalleryOwn[2]);
        sendQueued();
        ASSERT_EQ(client.count(), first + 2);
        const nlohmann::json reply = info(kGalleryOwn[2], "Harbour", true, "fixture");
        // In the first round the replies come in the order of the requests, in the second the
        // other way round.
        client.complete(first + (laterFirst ? 1 : 0), 200, reply.dump());
        settle();
        client.complete(first + (laterFirst ? 0 : 1), 200, reply.dump());
        settle();
        EXPECT_EQ(textsOf(infoPanel()), rows) << laterFirst;
        EXPECT_TRUE(map().isGuiEnabled()) << laterFirst;
    }
}

TEST_F(WorldPanels, TheCurrentLandsLeavingButtonsStayDisabledWhenAnotherReplyUnlocks) {
    // The lands list answered after the land panel: its reply unlocks the screen.
    client.setBackground({"/game/get_chat", WorldMapService::kGetOnTheRoadVehicles});
    // The list is held open while the land panel is filled, so its reply comes last and unlocks a
    // panel that is already there.
    client.hold(WorldMapService::kGetAllMapCooForUser);
    map().setEnabled(true, f.scene.get());
    settle();
    // The screen's own request is the last one of that route (the scene's load asked before).
    std::size_t lands = client.count();
    // Walks back from the end. It stops when the entry before `lands` is a request for the list,
    // or at 0 when there is none, which the assertion after it catches.
    while (lands > 0 && client_support::routeOf(client.requests()[lands - 1]) != WorldMapService::kGetAllMapCooForUser)
        --lands;
    ASSERT_GT(lands, 0u);
    // From a position behind the request to its own index.
    --lands;
    ASSERT_TRUE(client.pending(lands));
    // The reply for the current land arrives while the list is still missing.
    showLand(kGalleryOwn[0], info(kGalleryOwn[0], std::nullopt, true, "fixture"));
    client.complete(lands, 200, kOwnLands);
    settle();
    ASSERT_TRUE(map().isGuiEnabled());
    ASSERT_EQ(textsOf(infoPanel()).size(), 5u);
    // The general unlock enables the screen's buttons, but these two depend on the land shown and
    // must stay off.
    for (const char* name : {"buttonGoTo", "buttonAbandon"})
        EXPECT_FALSE(infoPanel().get(name)->isEnabled()) << name;
    EXPECT_TRUE(infoPanel().get("buttonRename")->isEnabled());
    // A click on a disabled button does nothing, not even a toast.
    click(*infoPanel().get("buttonGoTo"));
    click(*infoPanel().get("buttonAbandon"));
    EXPECT_TRUE(client.host().errors().empty());
    EXPECT_TRUE(host.landsOpened.empty());
    EXPECT_EQ(topLayerOf<DialogWindowChoice>(), nullptr);

    // Another player's land and a land for sale shown on the current land keep "Visit" off the same way.
    for (const nlohmann::json& shown : {info(kGalleryOwn[0], std::nullopt, false, "Merchant"),
                                        info(kGalleryOwn[0], std::nullopt, false, std::nullopt)}) {
        showLand(kGalleryOwn[0], shown);
        // A full round of lock and unlock stands in for another reply arriving later.
        map().setGuiEnabled(false);
        map().setGuiEnabled(true);
        EXPECT_FALSE(infoPanel().get("buttonVisit")->isEnabled()) << shown.dump();
    }
}

// The price grows with the number of lands held, so the new panel must count the shortened list.
// With the old one it would be priced for three lands instead of two.
TEST_F(WorldPanels, AnAbandonedLandIsPricedWithTheLandsThePlayerStillHolds) {
    openScreen();
    showLand(kGalleryOwn[1], info(kGalleryOwn[1], std::nullopt, true, "fixture"));
    click(*buttonOf(infoPanel(), "Abandon"));
    const auto choice = topLayerOf<DialogWindowChoice>();
    ASSERT_NE(choice, nullptr);
    // The server now lists two lands; the abandoned one is for sale.
    client.answer(WorldMapService::kLeaveLand, client_support::reply(200, ""));
    client.answer(WorldMapService::kGetAllMapCooForUser,
                  client_support::reply(200, R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": "Home"},)"
                                             R"( {"coo": [3, -1], "name": "Harbour"}]})"));
    // The replies to the abandon, the list and the land are all ready before the click, so
    // settling runs the whole chain.
    client.answer(WorldMapService::kGetMapInfo,
                  client_support::reply(200, info(kGalleryOwn[1], std::nullopt, false, std::nullopt).dump()));
    click(*buttonOf(*choice, "Yes"));
    settle();
    ASSERT_EQ(map().getAvailableLands().size(), 2u);
    // The expected price comes from the same rule the screen uses, with the land's own base price
    // and two lands held.
    const std::uint64_t price = landPrice(map().getTiles().at(kGalleryOwn[1]).getStats().basePrice, 2).shown;
    const std::vector<std::string> rows = textsOf(infoPanel());
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[5], "Price: " + std::to_string(price));
    click(*buttonOf(infoPanel(), "Visit"));
    ASSERT_EQ(host.landsOpened.size(), 1u);
    // The price passed on for the visit must be the one the panel has shown.
    EXPECT_EQ(host.landsOpened[0].first.price, price);
}

// The reply to an abandon can come after its panel is gone. The player still has to hear that the
// land is on sale, but nothing may be drawn into the closed screen.
TEST_F(WorldPanels, AnAbandonAcceptedAfterTheScreenClosedStillAnnouncesTheSale) {
    openScreen();
    showLand(kGalleryOwn[1], info(kGalleryOwn[1], std::nullopt, true, "fixture"));
    click(*buttonOf(infoPanel(), "Abandon"));
    const auto choice = topLayerOf<DialogWindowChoice>();
    ASSERT_NE(choice, nullptr);
    client.hold(WorldMapService::kLeaveLand);
    // Used as the index of the abandon request, which is completed only after the screen has
    // closed.
    const std::size_t before = client.count();
    click(*buttonOf(*choice, "Yes"));
    sendQueued();
    ASSERT_EQ(client.count(), before + 1);
    // The scene closes the screen while the server abandons the land.
    map().setEnabled(false, nullptr);
    client.complete(before, 200, "");
    settle();
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{"Map is now on sale"});
    EXPECT_TRUE(client.host().errors().empty());
    // No land information is asked for again, as there is no panel left to fill.
    EXPECT_EQ(client.count(), before + 1);
}

// The first click removes the dialog and locks the screen, so the second finds nothing to confirm.
// A second request would repeat the rename or the abandon on the server.
TEST_F(WorldPanels, ADoubleClickOnADialogsConfirmSendsOnce) {
    struct Case {
        const char* what;
        const char* action;
        std::string route;
    };
    const Case cases[] = {{"rename", "Change name", WorldMapService::kChangeLandName},
                          {"abandon", "Abandon", WorldMapService::kLeaveLand}};
    for (const Case& c : cases) {
        openScreen();
        showLand(kGalleryOwn[2], info(kGalleryOwn[2], "Harbour", true, "fixture"));
        client.hold(c.route);
        click(*buttonOf(infoPanel(), c.action));
        // The shared pointer keeps the button alive after its dialog is gone, which the second
        // click needs to know where to press.
        gui::Widget::Ptr confirm;
        if (const auto input = topLayerOf<DialogWindowInput>())
            confirm = input->get("btnConfirm");
        else if (const auto choice = topLayerOf<DialogWindowChoice>())
            confirm = buttonOf(*choice, "Yes");
        ASSERT_NE(confirm, nullptr) << c.what;
        click(*confirm);
        click(*confirm);
        settle();
        // Counted by route, so requests of other kinds have no influence.
        EXPECT_EQ(requestsTo(c.route), 1u) << c.what;
        // The dialog went with the first click; the screen is locked until the reply.
        EXPECT_EQ(topLayerOf<DialogWindowInput>(), nullptr) << c.what;
        EXPECT_EQ(topLayerOf<DialogWindowChoice>(), nullptr) << c.what;
        EXPECT_FALSE(map().isGuiEnabled()) << c.what;
        map().setEnabled(false, nullptr);
        // The held request is completed after the screen has closed, so that it is not still
        // pending when the next case begins.
        for (std::size_t i = 0; i < client.count(); ++i)
            if (client_support::routeOf(client.requests()[i]) == c.route && client.pending(i))
                client.complete(i, 200, "");
        settle();
        client.host().clear();
    }
}

// A reply is used only if it is an object with all four keys, each of the right type, and names
// the land that was asked for. Whatever is wrong, the panel stays empty and the screen unlocks.
TEST_F(WorldPanels, AnUnusableLandReplyLeavesThePanelEmptyAndUnlocks) {
    struct Case {
        std::string body;
        std::vector<std::string> errors;
    };
    // Starts from a complete reply and takes out one key, so that the missing key is the only
    // thing wrong with it.
    const auto without = [](const char* key) {
        nlohmann::json j = info(kSale, std::nullopt, false, std::nullopt);
        j.erase(key);
        return j.dump();
    };
    // 4294967296 is 2 to the power of 32 and does not fit a 32-bit coordinate. If it were cut to
    // 32 bits it would read as 0 and the land would pass as [-6, 0].
    const Case cases[] = {
        {R"({"error": "Land not found"})", {"Land not found"}},
        {"[1, 2]", {"Error when requesting"}},
        {"not json", {"Error when requesting"}},
        {without("name"), {"Error when requesting"}},
        {without("owned"), {"Error when requesting"}},
        {without("coo"), {"Error when requesting"}},
        {without("owner_pseudo"), {"Error when requesting"}},
        {R"({"name": 3, "owned": false, "coo": [-6, 0], "owner_pseudo": null})", {"Error when requesting"}},
        {R"({"name": null, "owned": "no", "coo": [-6, 0], "owner_pseudo": null})", {"Error when requesting"}},
        {R"({"name": null, "owned": false, "coo": [-6], "owner_pseudo": null})", {"Error when requesting"}},
        {R"({"name": null, "owned": false, "coo": [-6, 4294967296], "owner_pseudo": null})", {"Error when requesting"}},
        {R"({"name": null, "owned": false, "coo": [-6, 0], "owner_pseudo": 7})", {"Error when requesting"}},
        // A land for sale that is no land of the map.
        {info({99, 99}, std::nullopt, false, std::nullopt).dump(), {"Error when requesting"}},
        // Another land than the one asked: dropped without a toast.
        {info({5, 1}, std::nullopt, false, std::nullopt).dump(), {}},
    };
    openScreen();
    for (const Case& c : cases) {
        client.host().clear();
        client.answer(WorldMapService::kGetMapInfo, client_support::reply(200, c.body));
        Logging::Capture capture;
        // Two selections in a row give one reply that is out of date, for [5, 1], and one for the
        // land now selected. Both carry the same body.
        selectLand({5, 1});
        selectLand(kSale);
        settle();
        // An empty panel also shows that the reply to the first selection has not been drawn.
        EXPECT_TRUE(infoPanel().getWidgets().empty()) << c.body;
        EXPECT_TRUE(map().isGuiEnabled()) << c.body;
        EXPECT_EQ(client.host().errors(), c.errors) << c.body;
        // The earlier selection's reply is dropped at Debug; the asked land's is logged by what it is.
        EXPECT_EQ(countLogged(capture, Logging::Level::Debug, "Superseded reply to /world_map/get_map_info dropped"),
                  1u)
            << c.body;
        // In the last case the body names [5, 1], the first selection's own land. That reply is
        // dropped all the same, because a later selection has replaced it, and the second one
        // names the wrong land.
        if (c.errors.empty()) {
            EXPECT_EQ(
                countLogged(capture, Logging::Level::Warning, "Land information for [-6, 0] dropped: it names [5, 1]"),
                1u)
                << c.body;
        } else if (c.errors.front() == "Error when requesting") {
            EXPECT_EQ(countLogged(capture, Logging::Level::Error, "Unusable reply to /world_map/get_map_info: "), 1u)
                << c.body;
        } else {
            EXPECT_EQ(countLogged(capture, Logging::Level::Error, "Error: Land not found"), 1u) << c.body;
        }
    }
}

} // namespace

namespace {

// Tests that need vehicles on the road. The steps are 20 ms long, so a journey of 100 s has 5000
// of them, and the bar's value is the number of steps gone.
class WorldVehiclePanel : public WorldPanels {
protected:
    // A 100 s round trip (5000 steps) from (-1, 1) to (2, 1), the server's clock at `progress` of it.
    void openWithJourney(float progress, const std::string& owner = "Merchant") {
        // The second vehicle has a very long owner name and another route. It is there for the
        // tests that change the selection or measure the texts.
        nlohmann::json list = nlohmann::json::array();
        list.push_back(vehicleEntry(kGalleryMerchant[0], kGalleryMerchant[1], owner, 0, 100'000'000));
        list.push_back(vehicleEntry({-5, -1}, {-3, -1}, std::string(60, 'W'), 0, 100'000'000));
        // The share is turned into microseconds of server time: 0.3 becomes 30 s after the start.
        answerVehicles(list, static_cast<long long>(progress * 100'000'000.f));
        openScreen();
        ASSERT_EQ(map().getVehicles().size(), 2u);
    }
    // A vehicle is selected as a player would do it, by a click on the map point where its sprite
    // stands at that moment.
    void selectVehicle(std::size_t i) { map().onClick({{0, 0}, map().getVehicles()[i].getSprite().getPosition()}); }
    const gui::Panel& panel() { return *map().getPanelInfoVeh(); }
    std::shared_ptr<FrameProgressBar> bar() { return panel().get<FrameProgressBar>("tpb"); }
};

TEST_F(WorldVehiclePanel, ShowsTheJourneyAndItsBarFollowsEveryStep) {
    struct Case {
        float progress;
        const char* status;
        unsigned int value;
    };
    // The value is the share of 5000 steps: 0.3 gives 1500 and 0.7 gives 3500. Exactly half way
    // the status is still \"outbound\".
    const Case cases[] = {
        {0.3f, "Status: outbound", 1500}, {0.5f, "Status: outbound", 2500}, {0.7f, "Status: return", 3500}};
    for (const Case& c : cases) {
        openWithJourney(c.progress);
        selectVehicle(0);
        ASSERT_EQ(map().getSelectedVehicle(), 0u) << c.progress;
        EXPECT_TRUE(panel().isVisible());
        // The last, empty text belongs to the bar, which is neither a label nor a button.
        EXPECT_EQ(textsOf(panel()), (std::vector<std::string>{"Owner: Merchant", "Start: [-1,1]", "End: [2,1]",
                                                              c.status, "Time to complete round trip", ""}))
            << c.progress;
        ASSERT_NE(bar(), nullptr);
        EXPECT_EQ(bar()->getMaximum(), 5000u) << c.progress;
        EXPECT_EQ(bar()->getValue(), c.value) << c.progress;
        map().setEnabled(false, nullptr);
    }

    // Just past half way the status turns.
    openWithJourney(0.4998f);
    selectVehicle(0);
    EXPECT_EQ(panel().get<gui::Label>("labelReturn")->getText(), "Status: outbound");
    // 0.4998 of 5000 is step 2499, one before the middle. The ten steps that follow lead past it,
    // so both the bar and the status have to change.
    const unsigned int start = bar()->getValue();
    for (int i = 0; i < 10; ++i)
        map().updateUPS();
    EXPECT_EQ(bar()->getValue(), start + 10);
    EXPECT_EQ(panel().get<gui::Label>("labelReturn")->getText(), "Status: return");
}

TEST_F(WorldVehiclePanel, TheRoundTripKeepsRunningWhileAWindowCoversTheScreen) {
    openWithJourney(0.3f);
    selectVehicle(0);
    const unsigned int start = bar()->getValue();
    click(*screenButton("buttonSearch"));
    ASSERT_TRUE(isLayer(map().getSearchPanel()));
    // The screen's group is hidden while the search is open, so the panel can't rely on being
    // drawn to keep up.
    ASSERT_FALSE(map().getGroupWorldMap()->isVisible());
    // 25 steps are half a second of the journey.
    for (int i = 0; i < 25; ++i)
        map().updateUPS();
    map().getSearchPanel()->onClose.emit(map().getSearchPanel().get());
    EXPECT_TRUE(map().getGroupWorldMap()->isVisible());
    EXPECT_EQ(bar()->getValue(), start + 25);
}

TEST_F(WorldVehiclePanel, AnotherVehicleReplacesEveryRowAndOnlyTheOwnerIsNotWrapped) {
    openWithJourney(0.3f);
    selectVehicle(0);
    // The first vehicle is still selected here, so its rows have to be replaced and not added to.
    selectVehicle(1);
    ASSERT_EQ(map().getSelectedVehicle(), 1u);
    // The rows of the first vehicle are gone, not kept beside the second's.
    ASSERT_EQ(panel().getWidgets().size(), 6u);
    const auto label = [&](const char* name) { return panel().get<gui::Label>(name); };
    EXPECT_EQ(textOf(label("labelOwner")), "Owner: " + std::string(60, 'W'));
    EXPECT_EQ(textOf(label("labelStart")), "Start: [-5,-1]");
    // A maximum width of 0 means no limit: the owner's name stays on one line however long it is.
    EXPECT_EQ(label("labelOwner")->getMaximumTextWidth(), 0.f);
    // The screen's own texts wrap at the panel's inner width, so they can't run into its border.
    for (const char* name : {"labelStart", "labelEnd", "labelReturn", "labelRoundTrip"})
        EXPECT_FLOAT_EQ(label(name)->getMaximumTextWidth(), panel().getInnerSize().x) << name;
    // Without these two checks the comparison above could pass on a panel without a width or
    // without borders.
    EXPECT_GT(panel().getInnerSize().x, 0.f);
    EXPECT_LT(panel().getInnerSize().x, panel().getSize().x);
}

// Helpers for the search window and its list of results. The window belongs to the screen and is
// reached through the map, so the screen has to be open before they are used.
class WorldSearch : public WorldPanels {
protected:
    SearchWorldMap& window() { return *map().getSearchPanel(); }
    template <typename T> std::shared_ptr<T> field(const char* name) { return window().get<T>(name); }
    // The "Filtered lands" panels on the screen.
    std::size_t resultPanels() {
        // Compares by identity with the panel the map holds at the moment. Without a results panel
        // no widget is equal and the count is 0.
        std::size_t n = 0;
        for (const auto& widget : map().getGroupWorldMap()->getWidgets())
            n += widget == map().getPanelSearchLands();
        return n;
    }
    // The rows are in a scrolling panel inside the results panel, and its other widgets, such as
    // the close button, are left out.
    std::vector<std::string> resultRows() {
        for (const auto& widget : map().getPanelSearchLands()->getWidgets())
            if (const auto list = std::dynamic_pointer_cast<MyScrollablePanel>(widget))
                return textsOf(*list);
        return {};
    }
    // Lists write coordinates with a blank after the comma, while the land panel writes them
    // without.
    static std::string row(sf::Vector2i coo) {
        return "[" + std::to_string(coo.x) + ", " + std::to_string(coo.y) + "]";
    }
    void openSearch() {
        click(*screenButton("buttonSearch"));
        ASSERT_TRUE(isLayer(map().getSearchPanel()));
    }
    ComboButton::Ptr stepButton(const char* counter, bool plus) {
        // "labelTREE" is stepped by "buttonLessTREE" and "buttonMoreTREE".
        const std::string kind = std::string(counter).substr(5);
        return window().get<ComboButton>((plus ? "buttonMore" : "buttonLess") + kind);
    }
};

// Three conditions work together: free, not above the price, and at least as many of each resource
// as asked. The price compared is the one for the lands the player holds now, not the base price.
TEST_F(WorldSearch, FreeLandsUpToAPriceWithResourcesAreListedAndHighlighted) {
    openScreen();
    openSearch();
    // A new search starts with lands for sale, so the price box is shown and the box for a
    // player's name is not.
    EXPECT_FALSE(field<gui::CheckBox>("checkBoxOwned")->isChecked());
    EXPECT_TRUE(field<gui::EditBox>("editPrice")->isVisible());
    EXPECT_FALSE(field<gui::EditBox>("editBoxPseudo")->isVisible());
    // Minus at 0 keeps 0; plus twice gives 2, minus once 1.
    click(*stepButton("labelTREE", false));
    EXPECT_EQ(field<gui::Label>("labelTREE")->getText(), "0");
    click(*stepButton("labelURANIUM", true));
    click(*stepButton("labelURANIUM", true));
    click(*stepButton("labelURANIUM", false));
    EXPECT_EQ(field<gui::Label>("labelURANIUM")->getText(), "1");
    // Back to 0, so that the search below is limited only by trees and price.
    click(*stepButton("labelURANIUM", false));
    for (int i = 0; i < 6; ++i)
        click(*stepButton("labelTREE", true));
    EXPECT_EQ(field<gui::Label>("labelTREE")->getText(), "6");
    // Three lands held: base 1000 costs 3239.99..., base 1010 costs 3272.39..., base 1020 more than 3273.
    field<gui::EditBox>("editPrice")->setText("3273");
    // The search button shares its parent with the counters, so it is looked for in the container
    // of one of them.
    click(*buttonOf(*window().get<gui::Label>("labelTREE")->getParent(), "Search"));
    EXPECT_FALSE(isLayer(map().getSearchPanel()));
    ASSERT_NE(map().getPanelSearchLands(), nullptr);
    std::vector<std::string> rows = resultRows();
    // Sorted because the test does not depend on the order in which the lands are found.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"[-5, -1]", "[-5, -2]", "[-5, 0]", "[-5, 1]"}));
    // The highlighted lands must be the listed ones, four of each.
    EXPECT_EQ(map().getHighlightedCooTiles().size(), 4u);
    // It covers "My lands" exactly.
    EXPECT_EQ(map().getPanelSearchLands()->getSize(), map().getPanelMyLands()->getSize());
    EXPECT_EQ(map().getPanelSearchLands()->getPosition(), map().getPanelMyLands()->getPosition());

    // One below the price of base 1010 keeps only base 1000, whose 5 trees are too few.
    openSearch();
    // The exact price of 3272.39... is compared, not the whole number that is shown; 3272 against
    // 3272 would have let the land through.
    field<gui::EditBox>("editPrice")->setText("3272");
    window().search();
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"Nothing found"});
}

TEST_F(WorldSearch, NumbersBeyondThirtyTwoBitsReadAsNoBoundAndPlusStopsAtTheSignedMaximum) {
    openScreen();
    openSearch();
    // This is 2 to the power of 32. A bound of 0 means that there is none, so an unreadable number
    // does not hide any land.
    field<gui::EditBox>("editPrice")->setText("4294967296");
    field<gui::EditBox>("editBoxArea")->setText("99999999999999999999");
    // One more than 2 to the power of 32 would become 1 if it were cut to 32 bits. The expected 0
    // shows that it is rejected as a whole.
    field<gui::Label>("labelTREE")->setText("4294967297");
    field<gui::Label>("labelROCK")->setText("2147483647");
    LandFilter filter = window().readFilter();
    EXPECT_EQ(filter.maxPrice, 0u);
    EXPECT_EQ(filter.minArea, 0u);
    EXPECT_EQ(filter.minResources.front(), (std::pair{PresetEntity::TREE, 0u}));
    // The counter already holds the largest signed 32-bit number, so one more must leave it where
    // it is instead of turning negative.
    click(*stepButton("labelROCK", true));
    EXPECT_EQ(field<gui::Label>("labelROCK")->getText(), "2147483647");
    click(*stepButton("labelROCK", false));
    EXPECT_EQ(field<gui::Label>("labelROCK")->getText(), "2147483646");
    // The price and area boxes take digits only.
    for (const char* box : {"editPrice", "editBoxArea"}) {
        // One letter makes the whole text unacceptable to the box, so it does not hold what was
        // set.
        field<gui::EditBox>(box)->setText("12a");
        EXPECT_NE(field<gui::EditBox>(box)->getText(), "12a") << box;
    }

    // Resetting empties every box and counter and goes back to lands for sale.
    map().setFilterLands("Merchant");
    // Filtering by a player sets the window's own fields as well: the owner is filled in and the
    // price and the counters are emptied.
    filter = window().readFilter();
    EXPECT_TRUE(filter.owned);
    EXPECT_EQ(filter.pseudo, "Merchant");
    EXPECT_EQ(field<gui::EditBox>("editPrice")->getText(), "");
    EXPECT_EQ(field<gui::Label>("labelROCK")->getText(), "0");
    window().resetFilter();
    EXPECT_FALSE(field<gui::CheckBox>("checkBoxOwned")->isChecked());
    EXPECT_TRUE(field<gui::EditBox>("editPrice")->isVisible());
    EXPECT_FALSE(field<gui::EditBox>("editBoxPseudo")->isVisible());
    EXPECT_EQ(field<gui::EditBox>("editBoxPseudo")->getText(), "");
}

// The call fills in the filter, runs the search and closes the window in one go, so the results
// can be read straight away.
TEST_F(WorldSearch, SetFilterLandsListsExactlyOnePlayersLandsAndARowGlidesToIt) {
    openScreen();
    openSearch();
    map().setFilterLands("Merchant");
    EXPECT_FALSE(isLayer(map().getSearchPanel()));
    ASSERT_NE(map().getPanelSearchLands(), nullptr);
    EXPECT_EQ(resultPanels(), 1u);
    std::vector<std::string> rows = resultRows();
    // Both sides are sorted, so only the set of lands counts.
    std::sort(rows.begin(), rows.end());
    std::vector<std::string> expected;
    for (const sf::Vector2i coo : kGalleryMerchant)
        expected.push_back(row(coo));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected);
    std::vector<sf::Vector2i> highlighted = map().getHighlightedCooTiles();
    EXPECT_EQ(highlighted.size(), 3u);
    for (const sf::Vector2i coo : kGalleryMerchant)
        EXPECT_NE(std::find(highlighted.begin(), highlighted.end(), coo), highlighted.end());
    EXPECT_TRUE(field<gui::CheckBox>("checkBoxOwned")->isChecked());
    EXPECT_EQ(field<gui::EditBox>("editBoxPseudo")->getText(), "Merchant");

    // Two searches leave one panel; a row glides to its land.
    map().setFilterLands("Merchant");
    // The new results replace the panel of the search before instead of lying on top of it.
    EXPECT_EQ(resultPanels(), 1u);
    for (const auto& widget : map().getPanelSearchLands()->getWidgets())
        if (const auto list = std::dynamic_pointer_cast<MyScrollablePanel>(widget))
            click(*buttonOf(*list, row(kGalleryMerchant[1])));
    ASSERT_TRUE(map().getSelectedTile().has_value());
    EXPECT_EQ(map().getSelectedTile()->getCooTile(), kGalleryMerchant[1]);
    EXPECT_TRUE(map().isAutoMoving());

    // An empty pseudo lists every owned land, the player's own included.
    map().setFilterLands("");
    // Three lands of the merchant and three of the player.
    EXPECT_EQ(resultRows().size(), 6u);
}

TEST_F(WorldSearch, ASearchWithoutResultsOnlyToastsAndTheCloseButtonClearsTheHighlight) {
    openScreen();
    map().setFilterLands("Merchant");
    // Kept so that the panel can be compared by identity after the failed search.
    const gui::Panel::Ptr results = map().getPanelSearchLands();
    openSearch();
    // Only the first letter differs, which shows that names are compared with their case.
    field<gui::EditBox>("editBoxPseudo")->setText("merchant");
    window().search();
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{"Nothing found"});
    // The window stays open so that the filter can be changed, and the older results and their
    // highlight stay as they were.
    EXPECT_TRUE(isLayer(map().getSearchPanel()));
    EXPECT_EQ(map().getPanelSearchLands(), results);
    EXPECT_EQ(resultPanels(), 1u);
    EXPECT_EQ(map().getHighlightedCooTiles().size(), 3u);
    // The search window lies over the screen and has to go before the close button of the results
    // can be clicked.
    map().getSearchPanel()->onClose.emit(map().getSearchPanel().get());

    click(*buttonOf(*results, "Close"));
    // Closing the list also removes the highlight from the map and its vertices, so nothing of the
    // search is still drawn.
    EXPECT_EQ(resultPanels(), 0u);
    EXPECT_TRUE(map().getHighlightedCooTiles().empty());
    EXPECT_EQ(map().getHighlightedTileVertices().getVertexCount(), 0u);
}

// The lands found are kept by the map, not by the panel. The panel is built from them when the
// screen opens, so the same results come back after each closing.
TEST_F(WorldSearch, ResultsWithTheScreenClosedAreListedAtTheNextOpeningAndAfterEveryReopening) {
    map().setFilterLands("Merchant");
    EXPECT_EQ(map().getHighlightedCooTiles().size(), 3u);
    // There is no screen yet to hold a panel, although the lands are already highlighted.
    EXPECT_EQ(map().getPanelSearchLands(), nullptr);
    openScreen();
    ASSERT_NE(map().getPanelSearchLands(), nullptr);
    EXPECT_EQ(resultPanels(), 1u);
    EXPECT_EQ(resultRows().size(), 3u);
    map().setEnabled(false, nullptr);
    openScreen();
    EXPECT_EQ(resultPanels(), 1u);
    EXPECT_EQ(resultRows().size(), 3u);
}

} // namespace

namespace {

// Two steps per channel are allowed for rounding while drawing. The channels become ints before
// they are subtracted, so a difference can be negative without wrapping round. Alpha is not
// compared.
bool near(sf::Color a, sf::Color b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// Only for the messages of failed checks.
std::string str(sf::Color c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Every state of the screen drawn as the scene draws it, the map then the GUI, into build/snapshots/.
class WorldScreenshots : public WorldPanels {
protected:
    WorldScreenshots() : WorldPanels(true) {}

    void SetUp() override {
        WorldPanels::SetUp();
        // A fatal failure in the base class ends only its own function, so it has to be asked
        // about before going on with a map that may not be loaded.
        if (HasFatalFailure())
            return;
        // The whole world in the middle of the window, the pulse of the highlight at its full colour.
        const sf::Vector2f centre = map().getView().getCenter();
        // The drag moves the centre by the difference of the two points, which puts it exactly on
        // land (0, 0).
        map().onDragMoved({{{0, 0}, hex::landCentre({0, 0})}, {{0, 0}, centre}});
    }
    // The clock stays at zero, so the highlight is drawn opaque and its colour can be compared
    // with a fixed value.
    void frames() {
        for (int i = 0; i < 3; ++i)
            f.frame(sf::Time::Zero);
    }
    // Draws first, then copies the window's pixels and saves them. The result refers to a member
    // that the next call overwrites, so it is good only until then.
    const sf::Image& shoot(const std::string& name) {
        frames();
        sf::Texture texture;
        // The texture must be as large as the window, because updating it copies the window's
        // whole content.
        EXPECT_TRUE(texture.create(1280, 720));
        texture.update(*m_window);
        m_image = texture.copyToImage();
        const std::filesystem::path dir = build_paths::binaryDir() / "snapshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(m_image.saveToFile((dir / name).string())) << name;
        return m_image;
    }
    // Reads the last picture taken, but through the view as it is now. The view must not have
    // moved since, and the point must lie inside the window, as reading a pixel outside it is not
    // allowed.
    sf::Color at(sf::Vector2f mapPoint) const {
        const sf::Vector2i p = m_window->mapCoordsToPixel(mapPoint, f.worldMap.getView());
        return m_image.getPixel(static_cast<unsigned>(p.x), static_cast<unsigned>(p.y));
    }
    // A point right of the left panels and left of the lists.
    void expectBetweenPanels(sf::Vector2f mapPoint) const {
        const sf::Vector2i p = m_window->mapCoordsToPixel(mapPoint, f.worldMap.getView());
        // A fifth of the width on each side belongs to panels: the allowed range is from 256 to
        // 1024 pixels. A point outside it would give a panel's colour instead of the map's.
        EXPECT_GT(p.x, 1280 * 0.2f);
        EXPECT_LT(p.x, 1280 * 0.8f);
    }
    sf::Image m_image;
};

TEST_F(WorldScreenshots, TheScreenItsLockAndItsPanels) {
    // Both replies are held so that the first picture shows the screen while it is locked.
    client.hold(WorldMapService::kGetAllMapCooForUser);
    client.hold(WorldMapService::kGetOnTheRoadVehicles);
    map().setEnabled(true, f.scene.get());
    shoot("world_screen_locked.png");
    EXPECT_FALSE(map().isGuiEnabled());
    map().setEnabled(false, nullptr);
    // The routes answer again, and the reopened screen gets its list and unlocks.
    client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, kOwnLands));
    answerVehicles(nlohmann::json::array());
    openScreen();
    shoot("world_screen.png");
    // The screen hides and blurs nothing of the map.
    const sf::Vector2i land{-1, -1};
    // 40 map pixels below the centre is still inside the land, which reaches 64 down, and away
    // from the icon in its middle.
    const sf::Vector2f inside = hex::landCentre(land) + sf::Vector2f(0.f, 40.f);
    expectBetweenPanels(inside);
    const sf::Color fill = map().getTiles().at(land).getStats().color;
    EXPECT_TRUE(near(at(inside), fill)) << str(at(inside)) << " for " << str(fill);

    showLand(kGalleryOwn[2], info(kGalleryOwn[2], "Harbour", true, "fixture"));
    shoot("world_land_own.png");
    showLand(kGalleryOwn[0], info(kGalleryOwn[0], "Home", true, "fixture"));
    shoot("world_land_current.png");
    // With two lands in the list instead of three, the price of the land for sale is the one for
    // two lands held. The screen is reopened so that it reads this list.
    client.answer(WorldMapService::kGetAllMapCooForUser,
                  client_support::reply(200, R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": "Home"},)"
                                             R"( {"coo": [3, -1], "name": "Harbour"}]})"));
    map().setEnabled(false, nullptr);
    openScreen();
    showLand(kGalleryAllResources, info(kGalleryAllResources, std::nullopt, false, std::nullopt));
    shoot("world_land_sale.png");
    showLand(kGalleryMerchant[0], info(kGalleryMerchant[0], std::nullopt, false, "Merchant"));
    shoot("world_land_other.png");

    // Visiting leaves the screen, so it has to be opened again before the dialogs can be shown.
    click(*buttonOf(infoPanel(), "Visit"));
    map().setEnabled(false, nullptr);
    openScreen();
    showLand(kGalleryOwn[2], info(kGalleryOwn[2], "Harbour", true, "fixture"));
    click(*buttonOf(infoPanel(), "Change name"));
    shoot("world_rename.png");
    // Each dialog is turned down after its picture, which sends nothing and frees the screen for
    // the next one.
    click(*topLayerOf<DialogWindowInput>()->get("btnCancel"));
    click(*buttonOf(infoPanel(), "Abandon"));
    shoot("world_abandon.png");
    click(*buttonOf(*topLayerOf<DialogWindowChoice>(), "No"));
}

TEST_F(WorldScreenshots, TheVehiclePanelOnTheWayOutAndBack) {
    // 0.3 of the round trip is on the way out and 0.7 on the way back, so the two pictures show
    // the two statuses.
    for (const auto& [progress, name] :
         {std::pair{0.3f, "world_vehicle_panel.png"}, std::pair{0.7f, "world_vehicle_panel_return.png"}}) {
        nlohmann::json list = nlohmann::json::array();
        list.push_back(vehicleEntry(kGalleryMerchant[0], kGalleryMerchant[1], "Merchant", 0, 100'000'000));
        answerVehicles(list, static_cast<long long>(progress * 100'000'000.f));
        openScreen();
        ASSERT_EQ(map().getVehicles().size(), 1u);
        // The click goes to the point where the vehicle is now, which differs between the two
        // rounds.
        map().onClick({{0, 0}, map().getVehicles()[0].getSprite().getPosition()});
        shoot(name);
        map().setEnabled(false, nullptr);
    }
}

TEST_F(WorldScreenshots, TheSearchWindowAndItsResults) {
    openScreen();
    click(*screenButton("buttonSearch"));
    SearchWorldMap& window = *map().getSearchPanel();
    // The fields are filled directly instead of by clicks, as only the look of a filled window
    // matters here.
    window.get<gui::EditBox>("editPrice")->setText("3273");
    window.get<gui::Label>("labelTREE")->setText("6");
    window.get<gui::Label>("labelROCK")->setText("2");
    shoot("world_search.png");
    window.setFilterOwner("Merchant");
    shoot("world_search_owned.png");
    // The counters go back to 0 before the search, so that the owner alone decides which lands are
    // found.
    window.get<gui::Label>("labelTREE")->setText("0");
    window.get<gui::Label>("labelROCK")->setText("0");
    window.search();
    shoot("world_results.png");
    EXPECT_FALSE(isLayer(map().getSearchPanel()));
    // The highlight inside a listed land, away from its icon, and the world's border by the lake.
    const sf::Vector2f inside = hex::landCentre(kGalleryMerchant[1]) + sf::Vector2f(0.f, 40.f);
    // Checked before reading the pixel, so that a moved panel is reported as such and not as a
    // wrong colour.
    expectBetweenPanels(inside);
    EXPECT_TRUE(near(at(inside), sf::Color(255, 255, 0))) << str(at(inside));
    // Half way between the centres of two neighbours lies the middle of the side they share, where
    // the border is drawn.
    const sf::Vector2f side = (hex::landCentre({2, 0}) + hex::landCentre({1, 0})) / 2.f;
    expectBetweenPanels(side);
    EXPECT_TRUE(near(at(side), sf::Color(80, 35, 10))) << str(at(side));
}

} // namespace
