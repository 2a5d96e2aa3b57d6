// The chat window against the local server, two new accounts: links posted by one and followed by the other, a
// post refused for its rate, and the moderation command (clear and delete) that never reaches the chat. The
// server's state is read with curl and python3, its requests counted in its access log.

#include "../ChatSupport.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "panels/LiveLand.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Chat/Chat.hpp"
#include "Chat/ChatMarkup.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"
#include "Graphics/TGUI/Widget/Panel/Chat/ChatPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/WorldMapService.hpp"

#include <gtest/gtest.h>
#include <gui/Group.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using social_test::clickLink;
using social_test::clickOn;
using social_test::isOnGui;
using social_test::topLayerOf;

// "/game/get_chat" as curl reads it.
json chatOnServer(server::test::ServerProcess& server, const std::string& jwt) {
    // A reply that is not JSON makes the one-argument parse throw, so a failed curl ends the test
    // here instead of passing on an empty value.
    return json::parse(panels_support::curlPost(server, jwt, GameService::kGetChat));
}

// The pattern ends at "status=", so requests the server refused are counted with those it took.
// The blanks close each field: account 1 does not match a line of account 12, nor a route a longer
// one that starts with it.
int accessCount(const std::string& log, const std::string& route, std::uint64_t account) {
    const std::string line = "access " + route + " account=" + std::to_string(account) + " status=";
    int n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

// The chat window as the HUD opens it, driven through the GUI.
struct ChatDriver {
    explicit ChatDriver(SceneBase& scene) : chat(ChatPanel::create(scene)) {
        openWindow(chat, chat->onClose, {.size = gui::Layout2d{"60%", "85%"}});
        // ChatPanel::formName must name a group inside the window, as button() uses this pointer
        // without a check.
        form = chat->get<gui::Group>(ChatPanel::formName);
    }
    ComboButton& button(const char* name) { return *form->get<ComboButton>(name); }
    // One poll, run to its reply.
    void poll() {
        // Moving the GUI's clock by one period makes the poll due with no real waiting. The reply
        // has been handled when the helper returns, so a caller can read the cards straight after.
        GuiManager::get().getGui().updateTime(ChatPanel::pollPeriod);
        EXPECT_TRUE(client_support::runQueue());
    }
    void send(const std::string& text) {
        // Replaces what the box held. The helper does not check that a message was posted, as it
        // serves the refused post and the moderation commands too: the caller tells the outcome
        // from box(), emptied after an accepted post and kept otherwise.
        chat->getEditBox()->setText(text);
        clickOn(button(ChatPanel::sendName));
        EXPECT_TRUE(client_support::runQueue());
    }
    std::vector<gui::Panel::Ptr> cards() const {
        std::vector<gui::Panel::Ptr> out;
        // Cards are the children of the window's scrollable column. A child that is not a panel
        // would enter the list as null, so size() counts everything in the column.
        for (const gui::Widget::Ptr& w : chat->getWidgets())
            if (auto column = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                for (const gui::Widget::Ptr& card : column->getWidgets())
                    out.push_back(std::dynamic_pointer_cast<gui::Panel>(card));
        return out;
    }
    static LinkTextLabel::Ptr textOf(const gui::Panel::Ptr& card) {
        return card->get<LinkTextLabel>(ChatPanel::cardTextName);
    }
    std::string box() const { return chat->getEditBox()->getText().toStdString(); }

    // Shared ownership keeps the widget alive after it has left the GUI, which lets the test ask
    // isOnGui() about a window that a link has just closed.
    ChatPanel::Ptr chat;
    gui::Group::Ptr form;
};

TEST(ChatServer, LinksRefusalsAndModerationAsTheServerAnswers) {
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
    land_support::displayTestApplication();
    SoundManager::setPlayHook([](SoundEnum) {});
    Settings::get().setFirstTimeGame(false);
    GuiManager::get().clear();
    Chat::get().resetForTests();

    client_support::LocalServer server;
    client_support::LocalClient local(server);
    // B signs in first, so A is the account the client holds for the world map and the first post.
    // Each id is read right after its sign-in, before the next one replaces it in the single
    // GameClient.
    const client_support::SignedInAccount b = client_support::signInNewAccount(server, "b@example.org", "Trader_B");
    const std::uint64_t idB = GameClient::get()->getId();
    const client_support::SignedInAccount a = client_support::signInNewAccount(server, "a@example.org", "Trader_A");
    const std::uint64_t idA = GameClient::get()->getId();
    // Both players share one client: requests go out under the account set here, whichever window
    // sends them. The switch must therefore come before the poll or click it is meant for.
    const auto as = [&](const client_support::SignedInAccount& account, std::uint64_t id) {
        GameClient::get()->setAuthData(id, account.jwt);
    };
    // Past the server's rate limit of one post a second, without sleeping.
    std::int64_t clockOffset = 0;
    // The offset is a total, not a step, so the sum is kept: the four calls set 2, 4, 6 and 8
    // million microseconds. The same value twice would not move the clock on.
    const auto later = [&] {
        clockOffset += 2'000'000;
        server.process().setClockOffsetUs(clockOffset);
    };

    const json world = json::parse(client_support::sendAndWait(WorldMapService::getWorldMap()));
    world_support::FakeWorldMapHost host;
    land_support::SceneFixture f(VisitParam{}, a.mainLand, &host);
    ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, world));
    sf::Event resized{};
    resized.type = sf::Event::Resized;
    resized.size = {1280, 720};
    f.scene->event(resized);

    // Links: A types text, B's land and a composed item; the server holds it exactly as typed.
    auto window = std::make_unique<ChatDriver>(*f.scene);
    window->poll();
    const std::string landB = "[" + std::to_string(b.mainLand.x) + "," + std::to_string(b.mainLand.y) + "]";
    // Raw tags, an entity already escaped, a player's name between asterisks and coordinates such
    // as "[3,-2]" stand in one message, so escaping and links are tried together. The last blank
    // separates the item link added later.
    const std::string typed = "hello <b>x</b> &amp; **Trader_B** " + landB + " ";
    window->chat->getEditBox()->setText(typed);
    clickOn(window->button(ChatPanel::itemName));
    const auto creator = topLayerOf<ItemCreator>();
    ASSERT_NE(creator, nullptr);
    MetaDataItem gold;
    gold.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    const ItemStack stack(ItemTypeMetaData("MINERAL_DRILL"_it, gold), 4);
    // The stack of four gold drills is confirmed by the creator's signal, not through its own
    // widgets. The chat must add the link after the typed text, not replace it.
    creator->onConfirm.emit(creator.get(), stack);
    const std::string posted = typed + chatItemLink(stack);
    ASSERT_EQ(window->box(), posted);
    clickOn(window->button(ChatPanel::sendName));
    ASSERT_TRUE(client_support::runQueue());
    EXPECT_EQ(window->box(), "");
    json onServer = chatOnServer(server.process(), a.jwt);
    ASSERT_EQ(onServer["chat"]["messages"].size(), 1u);
    EXPECT_EQ(onServer["chat"]["messages"][0]["message"], posted);
    // Python decodes the link independently of the C++ code. The base64 text lies between the
    // first and the last brace, so the typed part may hold no braces; the dump stands between
    // single quotes in the shell, so it may hold none of those.
    const std::string decoded =
        panels_support::run("echo '" + onServer.dump() +
                            "' | python3 -c \"import base64, json, sys; m = json.load(sys.stdin)['chat']"
                            "['messages'][0]['message']; print(json.dumps(json.loads(base64.b64decode("
                            "m[m.index('{') + 1:m.rindex('}')]))))\"");
    EXPECT_EQ(json::parse(decoded), json(stack));

    // B's window shows it within one poll: outside markup written out, three links.
    window.reset();
    GuiManager::get().clear();
    as(b, idB);
    window = std::make_unique<ChatDriver>(*f.scene);
    window->poll();
    ASSERT_EQ(window->cards().size(), 1u);
    LinkTextLabel::Ptr text = ChatDriver::textOf(window->cards()[0]);
    EXPECT_NE(text->getText().toStdString().find("&lt;b&gt;x&lt;/b&gt; &amp;amp;"), std::string::npos);
    // The links are indexed in text order: 0 the player, 1 the land, 2 the item. The item is tried
    // first because following the player's link closes the chat window.
    ASSERT_EQ(text->getLinkBoxes().size(), 3u);
    ASSERT_TRUE(clickLink(*text, 2));
    const auto book = topLayerOf<Encyclopedia>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->getCurrentRoute(), Encyclopedia::getRouteFor(stack));
    book->onClose.emit(book.get());
    ASSERT_TRUE(clickLink(*text, 0));
    ASSERT_TRUE(client_support::runQueue());
    EXPECT_TRUE(f.worldMap.isEnabled());
    EXPECT_FALSE(isOnGui(window->chat));
    std::vector<std::vector<int>> landsOfB, highlighted;
    for (const json& land : world["lands"])
        if (land["owner_pseudo"] == "Trader_B")
            landsOfB.push_back({land["coo"][0].get<int>(), land["coo"][1].get<int>()});
    for (const sf::Vector2i coo : f.worldMap.getHighlightedCooTiles())
        highlighted.push_back({coo.x, coo.y});
    // The two sources need not list the lands in the same order, so both are sorted first. The
    // check for a non-empty list keeps two empty ones from passing as equal.
    std::sort(landsOfB.begin(), landsOfB.end());
    std::sort(highlighted.begin(), highlighted.end());
    EXPECT_FALSE(landsOfB.empty());
    EXPECT_EQ(highlighted, landsOfB);
    f.worldMap.setEnabled(false, nullptr);

    // A refused post: the toast, the text kept in A's box, nothing on the server.
    window.reset();
    GuiManager::get().clear();
    as(a, idA);
    window = std::make_unique<ChatDriver>(*f.scene);
    // A's link post may be less than a second old, so the clock moves before "first". It does not
    // move before "second", which puts that post inside the limit.
    later();
    window->send("first");
    EXPECT_EQ(window->box(), "");
    local.host.clear();
    window->send("second");
    EXPECT_EQ(local.host.errors(), std::vector<std::string>{tr("You are sending messages too fast")});
    EXPECT_EQ(window->box(), "second");
    onServer = chatOnServer(server.process(), a.jwt);
    ASSERT_EQ(onServer["chat"]["messages"].size(), 2u);
    // The newest message comes first: index 0 is "first", index 1 the link post, and "second" has
    // no entry.
    EXPECT_EQ(onServer["chat"]["messages"][0]["message"], "first");

    // Moderation: a clear typed after a blank is never posted.
    const std::string password = server::test::kModerationPassword;
    // Were the command posted as ordinary text, the rate limit could refuse it and hide the
    // mistake. Past the limit, it would show up in the chat.
    later();
    local.host.clear();
    window->send(" /moderation " + password + " clear");
    EXPECT_TRUE(local.host.errors().empty());
    EXPECT_EQ(window->box(), " /moderation " + password + " clear");
    EXPECT_TRUE(chatOnServer(server.process(), a.jwt)["chat"]["messages"].empty());
    // Other white space after the command word: nothing sent (the edit box holds no tab, so a no-break space).
    later();
    window->send("/moderation\u00a0" + password + " clear");
    // The unchanged box alone does not show that nothing was sent; the access log's counts at the
    // end, one clear and three posts, do.
    EXPECT_EQ(window->box(), "/moderation\u00a0" + password + " clear");

    // With the command and the password in A's box, B's next message gets its delete button within one poll.
    as(b, idB);
    later();
    ASSERT_EQ(json::parse(client_support::sendAndWait(GameService::postChatMessage("buy my stuff")))["chat"]["messages"]
                  .size(),
              1u);
    as(a, idA);
    // The window is still A's, and the account is switched back first because the poll goes out as
    // whoever the client holds. The password stands without "clear", so the text is there for the
    // delete buttons.
    window->chat->getEditBox()->setText("/moderation " + password);
    window->poll();
    ASSERT_EQ(window->cards().size(), 1u);
    const auto remove = window->cards()[0]->get<ComboButton>(ChatPanel::cardDeleteName);
    ASSERT_TRUE(remove->isVisible());
    ASSERT_TRUE(clickOn(*remove));
    ASSERT_TRUE(client_support::runQueue());
    onServer = chatOnServer(server.process(), a.jwt);
    ASSERT_EQ(onServer["chat"]["messages"].size(), 1u);
    // Unlike a clear, which empties the list, a delete keeps the message's entry, flagged and
    // without its text.
    EXPECT_EQ(onServer["chat"]["messages"][0]["deleted"], true);
    EXPECT_EQ(onServer["chat"]["messages"][0]["message"], "");
    EXPECT_EQ(ChatDriver::textOf(window->cards()[0])->getText(),
              "<i>" + LinkTextLabel::escape(tr("Message deleted")) + "</i>");

    window.reset();
    GuiManager::get().clear();
    // The server is stopped before its log is read, so the counts are taken on a file that is no
    // longer being written.
    server.process().stop();
    std::ifstream file(server.process().dir() / "server.log");
    std::stringstream log;
    log << file.rdbuf();
    EXPECT_EQ(accessCount(log.str(), GameService::kClearChat, idA), 1);
    // The link post, "first" and the refused "second": neither command was posted.
    EXPECT_EQ(accessCount(log.str(), GameService::kPostChatMessage, idA), 3);
    EXPECT_EQ(accessCount(log.str(), GameService::kDeleteChatMessage, idA), 1);
    EXPECT_EQ(log.str().find(password), std::string::npos);
    // The hook, the chat and the client are shared by the whole process, so they are put back for
    // the next test.
    SoundManager::setPlayHook({});
    Chat::get().resetForTests();
    GameClient::get()->resetForTests();
}

} // namespace
