// Every text of the client's windows fits its widget and can be read, in English and in French, at each window size
// and screen density the check names (textfit/TextFit.hpp). Each test is one window in one language: it opens the
// window afresh in each of its states at every size and density, from the fixtures of the window's own tests, with
// the longest data the server allows, and compares what it finds to tests/game/textfit/known-findings.txt.

#include "../market/display/MarketFixture.hpp"
#include "../social/BoardsSupport.hpp"
#include "../social/ChatSupport.hpp"
#include "../social/display/SettingsFixture.hpp"
#include "../worldmap/display/WorldPanelsFixture.hpp"

#include "textfit/TextFit.hpp"

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"
#include "panels/ToolboxFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Chat/Chat.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/LeaderBoards/LeaderBoards.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Item/Inventory.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/WorldMapService.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>

namespace {

using textfit_support::everySize;
using textfit_support::language;
using textfit_support::Shard;

// The chat window over a land, with a card of every kind, the longest pseudo and the longest message.
class ChatText : public ::testing::Test {
protected:
    // Chat, Settings, GameClient and GuiManager are shared by the whole process, so their state is
    // set here before the scene exists. The answers are registered before it too, so that a
    // request sent while it opens can be served.
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        client_support::loadCatalogue();
        GuiManager::get().clear();
        Chat::get().resetForTests();
        Settings::get().setFirstTimeGame(false);
        GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
        // The clock stands at 1000 seconds, which leaves room for the oldest message, 600 seconds
        // earlier at 400, without a negative time.
        const std::int64_t now = 1000 * social_test::kOneSecondUs;
        std::vector<social_test::ChatLine> newestFirst = social_test::cardsOfEveryKind(now);
        std::string longest;
        // Whole words are added until the limit is reached or passed, and the substr below cuts
        // the text to exactly the limit. The blanks leave places where the text can wrap.
        while (longest.size() < textfit_support::kChatMessageLength)
            longest += "Wwwwwwwww ";
        // Characters of other scripts and an emoji, which a player may type.
        newestFirst.insert(newestFirst.begin(), {4, "玩家", "你好, ça va ? 🙂", now - social_test::kOneSecondUs});
        // The oldest: the column opens on the newest cards, and scrolled to its top shows this one.
        newestFirst.push_back({3, textfit_support::longestName(textfit_support::kPseudoLength),
                               longest.substr(0, textfit_support::kChatMessageLength),
                               now - 600 * social_test::kOneSecondUs});
        client.answer("/game/get_chat", client_support::reply(200, social_test::chatReply(now, newestFirst).dump()));
        client.answer(
            WorldMapService::kGetAllMapCooForUser,
            client_support::reply(200, R"({"main_land": [3, -2], "lands": [{"coo": [3, -2], "name": null}]})"));
        // Built here and not with the other members, as the singletons and the answers must be
        // ready first.
        fixture.emplace(window, VisitParam{}, sf::Vector2i{3, -2}, &host);
        land_support::LandFixture land(20, 12);
        fixture->open(land_support::savedDocument(land.land));
        frames();
    }
    // The GUI manager outlives this test but the window member does not, so the manager is pointed
    // back at the shared test window before the members are destroyed.
    void TearDown() override {
        GuiManager::get().clear();
        GuiManager::get().setRenderWindow(land_support::testWindow());
        Chat::get().resetForTests();
    }
    // Eight frames of a sixtieth of a second, about 0.13 s in all. The scene and the GUI are each
    // given the time, as moving one does not stand in for moving the other here.
    void frames() {
        for (int i = 0; i < 8; ++i) {
            fixture->frame(sf::seconds(1.f / 60.f));
            GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
        }
    }
    void run(const std::string& lang) {
        // The language is loaded before a window is made, and everySize opens the window anew each
        // time, so its texts are created in this language.
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("chat", lang);
        // Shared by the lambdas below: open fills it and close uses it, so close may run only
        // after open. It must also outlive the everySize calls, as the lambdas hold it by
        // reference.
        std::shared_ptr<ChatPanel> chat;
        const auto resize = [&](sf::Vector2u size) { fixture->scene->resizedEventHandler(size); };
        // The window takes 60 % of the width and 85 % of the height, so its room for text changes
        // with the size under test.
        const auto open = [&] {
            chat = ChatPanel::create(*fixture->scene);
            openWindow(chat, chat->onClose, {.size = gui::Layout2d{"60%", "85%"}});
            frames();
        };
        // Closing goes through onClose, the signal given to openWindow, so that the next opening
        // does not stack a second window on this one.
        const auto close = [&] { chat->onClose.emit(chat.get()); };
        everySize(shard, "cards of every kind", resize, open, close);
        // The column opens on the newest cards; the others are seen half way up and at its top.
        const auto scrolled = [&](float part) {
            return [&, part] {
                open();
                // The column has no accessor used here, so it is found by its type among the
                // window's direct children. With a maximum of 900, a part of 0.5 scrolls to 450
                // and a part of 0 to the top.
                for (const gui::Widget::Ptr& w : chat->getWidgets())
                    if (const auto column = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                        column->setVerticalScrollbarValue(static_cast<unsigned int>(
                            part * static_cast<float>(column->getVerticalScrollbarMaxValue())));
                // The frames in open ran before the scrolling, so more are needed for the new
                // position to take effect before the measure.
                frames();
            };
        };
        everySize(shard, "scrolled half way up", resize, scrolled(0.5f), close);
        everySize(shard, "longest pseudo and message", resize, scrolled(0.f), close);
        // Called once after the three states, as they all report into the same shard.
        shard.expectKnown();
    }

    // Members are destroyed in reverse order, so the scene, declared last, goes before the window
    // and the host it was built with. Keep it last.
    client_support::ScriptedClient client;
    sf::RenderWindow window{sf::VideoMode(1280, 720), "chat", sf::Style::Titlebar};
    world_support::FakeWorldMapHost host;
    std::optional<land_support::SceneFixture> fixture;
};

TEST_F(ChatText, English) {
    run("en");
}
TEST_F(ChatText, French) {
    run("fr");
}

// The toolbox's bar over the sample land, out of build mode and in it, and its destroy dialog.
class ToolboxText : public panels_support::ToolboxPictures {
protected:
    void run(const std::string& lang) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("toolbox", lang);
        const auto resize = [&](sf::Vector2u size) { f.scene->resizedEventHandler(size); };
        // One tile in from the building's own tile on both axes. These three entities are looked
        // up once and used at every size, so no state may destroy them.
        const auto customized = entityAt(tiles.customized + sf::Vector2i(1, 1));
        const auto assembler = entityAt(tiles.assembler + sf::Vector2i(1, 1));
        const auto warehouse = entityAt(tiles.warehouse + sf::Vector2i(1, 1));
        // Three frames let a change of selection reach the widgets before they are measured or the
        // next size is set.
        const auto settle = [&] {
            for (int i = 0; i < 3; ++i)
                frame();
        };
        const auto deselect = [&] {
            f.scene->deselectEntity();
            settle();
        };
        everySize(
            shard, "one building", resize,
            [&] {
                f.scene->selectEntity(customized);
                settle();
            },
            deselect);
        // The mode is switched on by the flag given to both selectEntities and updatePos, and the
        // closing step passes false to both with an empty selection, so that the next state starts
        // out of build mode.
        everySize(
            shard, "two buildings in build mode", resize,
            [&] {
                toolbox().selectEntities({assembler, customized}, true);
                toolbox().updatePos(true);
                settle();
            },
            [&] {
                toolbox().selectEntities({}, false);
                toolbox().updatePos(false);
                settle();
            });
        // Three entities are selected first, because askDestroy takes no argument and works on the
        // selection.
        everySize(
            shard, "destroy dialog", resize,
            [&] {
                toolbox().selectEntities({customized, warehouse, entityAt(tiles.chest)}, true);
                toolbox().askDestroy();
                settle();
            },
            [&] {
                // The choice is sent straight to the dialog's signal, so closing does not depend
                // on where a button lies at this size. If no dialog is on top, the selection is
                // still cleared.
                if (const auto dialog = panels_support::topWidget<DialogWindowChoice>())
                    dialog->onChoice.emit(dialog.get(), 1u);
                toolbox().selectEntities({}, false);
                settle();
            });
        shard.expectKnown();
    }
};

TEST_F(ToolboxText, English) {
    run("en");
}
TEST_F(ToolboxText, French) {
    run("fr");
}

// The world-map screen: the player's lands with the longest names, a land's panel with the longest name and owner,
// and the abandon dialog.
class WorldText : public worldmap_test::WorldPanels {
protected:
    WorldText() : WorldPanels(true) {}

    void run(const std::string& lang) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("world map", lang);
        // Name and owner are each as long as their own limit allows, so that their widgets are
        // measured at the worst case.
        const std::string name = textfit_support::longestName(textfit_support::kLandNameLength);
        const std::string owner = textfit_support::longestName(textfit_support::kPseudoLength);
        // The first and third lands have the longest name and the second has none, so the list
        // shows both a given name and the text for an unnamed land.
        const nlohmann::json lands = {
            {"main_land", {world_support::kGalleryOwn[0].x, world_support::kGalleryOwn[0].y}},
            {"lands",
             {{{"coo", {world_support::kGalleryOwn[0].x, world_support::kGalleryOwn[0].y}}, {"name", name}},
              {{"coo", {world_support::kGalleryOwn[1].x, world_support::kGalleryOwn[1].y}}, {"name", nullptr}},
              {{"coo", {world_support::kGalleryOwn[2].x, world_support::kGalleryOwn[2].y}}, {"name", name}}}}};
        const auto resize = [&](sf::Vector2u size) { f.scene->event(resized(size.x, size.y)); };
        // The answer is registered before the screen opens, so that its request for the player's
        // lands gets these names. The frame of zero time updates the screen without moving its
        // clock.
        const auto open = [&] {
            client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(200, lands.dump()));
            openScreen();
            f.frame(sf::Time::Zero);
        };
        const auto close = [&] {
            map().setEnabled(false, nullptr);
            settle();
        };
        everySize(shard, "my lands", resize, open, close);
        everySize(
            shard, "own land", resize,
            [&] {
                open();
                // This is the third land of the list above, so its panel shows the same longest
                // name as its row.
                showLand(world_support::kGalleryOwn[2], info(world_support::kGalleryOwn[2], name, true, owner));
                f.frame(sf::Time::Zero);
            },
            close);
        everySize(
            shard, "abandon dialog", resize,
            [&] {
                open();
                showLand(world_support::kGalleryOwn[2], info(world_support::kGalleryOwn[2], name, true, owner));
                // The button is looked up by its translated caption, so the same step works in
                // English and in French.
                click(*worldmap_test::buttonOf(infoPanel(), tr("Abandon")));
                f.frame(sf::Time::Zero);
            },
            [&] {
                // The dialog is answered before the map is disabled, so that it does not stay open
                // above the next state.
                if (const auto dialog = worldmap_test::topLayerOf<DialogWindowChoice>())
                    dialog->onChoice.emit(dialog.get(), 1u);
                close();
            });
        shard.expectKnown();
    }
};

TEST_F(WorldText, English) {
    run("en");
}
TEST_F(WorldText, French) {
    run("fr");
}

// The leaderboards with the longest pseudos and the largest values either side of zero.
class LeaderBoardsText : public social_test::BoardsPictures {
protected:
    void run(const std::string& lang) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("leaderboards", lang);
        const std::string pseudo = textfit_support::longestName(textfit_support::kPseudoLength);
        // The largest value has 19 digits, 9223372036854775807. Its negation still fits a long
        // long and adds a minus sign, whereas negating the smallest value would overflow.
        const long long most = std::numeric_limits<long long>::max();
        std::shared_ptr<LeaderBoards> boards;
        // The rows mix the longest pseudo with very large, ordinary, negative and zero values, so
        // that both wide and narrow columns are measured.
        everySize(
            shard, "profit", [&](sf::Vector2u size) { f->scene->resizedEventHandler(size); },
            [&] {
                client.answer(
                    GameService::kGetProfitLeaderBoard,
                    client_support::reply(
                        200,
                        social_test::leadersBody(
                            {{pseudo, most}, {pseudo, most / 3}, {"Trader_A", 982340}, {pseudo, -most}, {"B", 0}})));
                boards = LeaderBoards::create(*f->scene);
                openWindow(boards, boards->onClose, {.size = gui::Layout2d{"50%", "95%"}});
                // The board asks for its rows once it is created, so the replies are handled
                // before the measure. Otherwise the longest texts would be absent.
                social_test::replies();
                // The GUI's clock jumps a whole second, so that an effect shorter than that is
                // over when the texts are measured.
                GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f)));
            },
            [&] { boards->onClose.emit(boards.get()); });
        shard.expectKnown();
    }
};

TEST_F(LeaderBoardsText, English) {
    run("en");
}
TEST_F(LeaderBoardsText, French) {
    run("fr");
}

// The settings panel with the player's choices in the other language's names.
class SettingsText : public settings_test::SettingsPanelTest {
protected:
    void run(const std::string& lang) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("settings", lang);
        // Kept outside the lambdas, as one opens the panel and the other closes the same one.
        SettingsPanel::Ptr panel;
        everySize(
            shard, "opened", [&](sf::Vector2u size) { fixture->scene->resizedEventHandler(size); },
            [&] {
                panel = openPanel();
                // Three frames for the scene and the GUI together, so that the panel is laid out
                // at the new size before it is measured.
                for (int i = 0; i < 3; ++i) {
                    fixture->frame(sf::seconds(1.f / 60.f));
                    GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f)));
                }
            },
            [&] { panel->onClose.emit(panel.get()); });
        shard.expectKnown();
    }
};

TEST_F(SettingsText, English) {
    run("en");
}
TEST_F(SettingsText, French) {
    run("fr");
}

// The market with the largest money and counts: a search's order book, the advanced search, the auto-sale page.
class MarketText : public market_test::MarketScene {
protected:
    MarketText() : MarketScene(true) {}

    void run(const std::string& lang) {
        LanguageManager::loadLanguage(language(lang).name);
        Shard shard("market", lang);
        // The limit is that of a signed 64-bit number, though the variable is unsigned, so the
        // amount also fits where money is held signed.
        const std::uint64_t most = std::numeric_limits<std::int64_t>::max();
        // This answer and the two below are registered once, before the first opening, and serve
        // all three states.
        answer(MarketService::kGetMoney, market_test::moneyBody(most));
        nlohmann::json offers = nlohmann::json::array();
        // Nine offers whose counts fall from 999'999 to 999'991, so the rows differ while keeping
        // six digits. The price of 9'999'999'999 needs more than 32 bits.
        for (std::uint64_t i = 0; i < 9; ++i)
            offers.push_back(market_test::searchOffer(i + 1, 50 + i, "IRON_PLATE",
                                                      999'999 - static_cast<std::uint32_t>(i), 9'999'999'999));
        // The 9 agrees with the number of offers built above; change both together.
        answer(MarketService::kGetPricesAndOffersFor, market_test::searchBody(9, offers));
        answer(MarketService::kGetAutoMarketPrice, R"({"price": 9999999999})");
        MarketPlace::Ptr market;
        const auto resize = [&](sf::Vector2u size) { f.scene->event(resized(size.x, size.y)); };
        // Also the first step of the advanced search below. The page is settled first and the
        // GUI's clock moved after, so that the time passes for widgets which already show the
        // replies.
        const auto searchIron = [&] {
            market = open();
            market->seeSpecificMarket(ItemTypeMetaData("IRON_PLATE"_it));
            settle();
            GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f)));
        };
        // The frames after the signal let the closing finish before the next size is set.
        const auto close = [&] {
            market->onClose.emit(market.get());
            settle();
        };
        everySize(shard, "search with its order book", resize, searchIron, close);
        everySize(
            shard, "advanced search", resize,
            [&] {
                searchIron();
                // The button belongs to the search page, so the search has to be opened and
                // settled before it can be clicked.
                market_test::click(*market->getSearchPage()->btnAdvancedResearch);
                settle();
            },
            close);
        everySize(
            shard, "auto-sale", resize,
            [&] {
                market = open();
                // Built anew at each opening, so every size starts from the same full stacks of
                // 9'999 and 999.
                Inventory inventory(std::nullopt);
                inventory.addItem(ItemStack(ItemTypeMetaData("IRON_PLATE"_it), 9'999));
                inventory.addItem(ItemStack(ItemTypeMetaData("MINERAL_DRILL"_it), 999));
                market->seeAutoSale(inventory);
                settle();
                GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f)));
            },
            close);
        shard.expectKnown();
    }
};

TEST_F(MarketText, English) {
    run("en");
}
TEST_F(MarketText, French) {
    run("fr");
}

} // namespace
