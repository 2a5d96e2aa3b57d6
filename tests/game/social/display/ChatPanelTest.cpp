// The chat window over a base scene that is never loaded, with the server client over scripted replies: its
// polling on the GUI's time, posting and moderation through the edit box, the cards, the links and the
// insertion buttons; and its picture, drawn with the real pictures into build/snapshots/chat.png.

#include "../ChatSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/SceneFixture.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Chat/Chat.hpp"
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
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/WorldMapService.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/Logging.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>
#include <gui/Group.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using social_test::ChatLine;
using social_test::chatReply;
using social_test::clickLink;
using social_test::clickOn;
using social_test::isOnGui;
using social_test::topLayerOf;

// Real pictures for the whole process, before any land; buttons play no sound.
class DisplayEnvironment : public ::testing::Environment {
public:
    // Runs once per process, before the first test. The sound hook is replaced whether or not
    // there is a display; the application is set up only when DISPLAY is set, and without it
    // ChatWindow skips its tests.
    void SetUp() override {
        SoundManager::setPlayHook([](SoundEnum) {});
        if (std::getenv("DISPLAY") != nullptr)
            land_support::displayTestApplication();
    }
};
// GoogleTest takes ownership of the environment and deletes it. The variable exists so that the
// registration runs during static initialisation, ahead of RUN_ALL_TESTS; nothing reads it.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

// The id given to setAuthData in SetUp. A chat line with this sender counts as the player's own
// and gets the shifted card.
constexpr std::uint64_t kOwnId = world_support::kFixturePlayerId;
// In microseconds, the unit of the "us" fields in requests and replies: 7 * kSecond travels as
// {"us": 7000000}.
constexpr std::int64_t kSecond = 1'000'000;

// Two drills with a quality in their metadata, so the link and the encyclopedia route are made
// from a full stack and not from a bare item type. Tests compare against the same call, so
// changing it changes both sides.
ItemStack goldDrill() {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    return ItemStack(ItemTypeMetaData("MINERAL_DRILL"_it, md), 2);
}

// The chat's children: the message column and the input row.
struct ChatParts {
    // The column is found by its type, the last match winning, while the form and its buttons are
    // found by name. The pointers are taken once; the column and the input row outlive a poll, the
    // cards may not.
    explicit ChatParts(const ChatPanel& chat) {
        for (const gui::Widget::Ptr& w : chat.getWidgets())
            if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                column = sp;
        form = chat.get<gui::Group>(ChatPanel::formName);
        send = form->get<ComboButton>(ChatPanel::sendName);
        item = form->get<ComboButton>(ChatPanel::itemName);
        land = form->get<ComboButton>(ChatPanel::landName);
        pseudo = form->get<ComboButton>(ChatPanel::pseudoName);
    }
    MyScrollablePanel::Ptr column;
    gui::Group::Ptr form;
    ComboButton::Ptr send, item, land, pseudo;
};

// One message card's children, by name.
struct Card {
    // The widget must be a panel holding the four named children, since the lookups below go
    // through the cast's result unchecked. Copies share the same widgets, so comparing panel
    // pointers tells a kept card from a rebuilt one.
    explicit Card(const gui::Widget::Ptr& widget) : panel(std::dynamic_pointer_cast<gui::Panel>(widget)) {
        pseudo = panel->get<gui::Label>(ChatPanel::cardPseudoName);
        remove = panel->get<ComboButton>(ChatPanel::cardDeleteName);
        age = panel->get<gui::Label>(ChatPanel::cardAgeName);
        text = panel->get<LinkTextLabel>(ChatPanel::cardTextName);
    }
    gui::Panel::Ptr panel;
    gui::Label::Ptr pseudo;
    ComboButton::Ptr remove;
    gui::Label::Ptr age;
    LinkTextLabel::Ptr text;
};

// Drives a ChatPanel by hand. tick() moves the GUI's clock and lets the panel ask for a poll,
// replies() makes the client send what is queued and hand over what has arrived, and completing a
// request plays the server. A request is visible in the client only after a pass, hence the many
// replies(1) before sentTo(). Chat, GuiManager, Tutorial and GameClient are shared by the whole
// process, so SetUp and TearDown both clean up.
class ChatWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, but GoogleTest still runs TearDown, which therefore
        // has to cope with an empty f.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        client_support::loadCatalogue();
        GuiManager::get().clear();
        Chat::get().resetForTests();
        GameClient::get()->setAuthData(kOwnId, "jwt");
        // A standing answer without vehicles, as no test completes this route by hand. It is given
        // before the scene is built.
        client.answer(WorldMapService::kGetOnTheRoadVehicles,
                      client_support::reply(200, R"({"server_time": {"us": 0}, "vehicles": []})"));
        // The observer captures the fixture, so TearDown has to remove it before the fixture and
        // its vector are gone.
        Tutorial::get().setActionObserver([this](TutorialAction a) { reported.push_back(a); });
        // The land at (3, -2) is what the land button later inserts as "[3,-2]".
        f.emplace(VisitParam{}, sf::Vector2i{3, -2}, &host);
        ASSERT_TRUE(world_support::loadWorldMap(f->worldMap, world_support::galleryWorld()));
        // The scene learns its window size before the chat opens, because the chat's own size is
        // given in percent.
        sf::Event resized{};
        resized.type = sf::Event::Resized;
        resized.size = {1280, 720};
        f->scene->event(resized);
        open();
    }
    void TearDown() override {
        // First, so that nothing done by the rest of the teardown can report into a fixture that
        // is about to be destroyed.
        Tutorial::get().setActionObserver({});
        if (f)
            f->worldMap.setEnabled(false, nullptr);
        // The widgets go while the scene is still alive, since the chat was created with a
        // reference to it.
        GuiManager::get().clear();
        Chat::get().resetForTests();
    }

    // As the base scene opens it.
    void open() {
        // Can be called again after a close: chat then points to a fresh panel with an empty box
        // and no cards, while the model in Chat keeps its messages.
        chat = ChatPanel::create(*f->scene);
        openWindow(chat, chat->onClose, {.size = gui::Layout2d{"60%", "85%"}});
    }
    // No real time is waited for, so a test can stop one millisecond short of a period and then
    // step over it.
    void tick(int ms) { GuiManager::get().getGui().updateTime(gui::Duration(std::chrono::milliseconds(ms))); }
    // One pass is enough to send what was queued. After a completion the default three leave room
    // for the reply to be handled and for what follows from it.
    void replies(int passes = 3) {
        for (int i = 0; i < passes; ++i)
            GameClient::get()->handleReplies();
    }
    // Returns indices into client.requests() in sending order, usable with pending(), complete()
    // and bodyOf(). back() is thus the newest request on the route, and an empty result means none
    // was sent.
    std::vector<std::size_t> sentTo(const std::string& route) const {
        std::vector<std::size_t> out;
        const auto sent = client.requests();
        for (std::size_t i = 0; i < sent.size(); ++i)
            if (client_support::routeOf(sent[i]) == route)
                out.push_back(i);
        return out;
    }
    // A request without a body gives an empty string, which json::parse would refuse.
    std::string bodyOf(std::size_t index) const { return client.requests()[index].body.value_or(""); }
    // Polls once and answers with the body.
    void pollWith(const std::string& body) {
        // The period is converted from nanoseconds to milliseconds: 2 s is 2000000000 / 1000000 =
        // 2000. A whole period is enough both for a new window and after an earlier reply,
        // provided no request is outstanding.
        tick(static_cast<int>(ChatPanel::pollPeriod.nanoseconds() / 1'000'000));
        replies(1);
        const auto polls = sentTo("/game/get_chat");
        ASSERT_FALSE(polls.empty());
        // Guards against completing an older poll when no new one went out. A failed ASSERT leaves
        // only this helper; the test itself runs on.
        ASSERT_TRUE(client.pending(polls.back()));
        client.complete(polls.back(), 200, body);
        replies();
    }
    void pollWith(const json& reply) { pollWith(reply.dump()); }
    // A request goes out when the chain reaches it, at the next pass.
    void answerLast(const std::string& route, const std::string& body) {
        // The pass sends a request queued by a click just before, so callers need none of their
        // own. If the route has several requests, the newest is completed.
        replies(1);
        const auto sent = sentTo(route);
        ASSERT_FALSE(sent.empty()) << route;
        client.complete(sent.back(), 200, body);
        replies();
    }
    // Reads the column afresh at each call, in its widget order, which is oldest message first. A
    // vector kept from before a poll still refers to the cards of that time.
    std::vector<Card> cards() const {
        std::vector<Card> out;
        for (const gui::Widget::Ptr& w : ChatParts(*chat).column->getWidgets())
            out.emplace_back(w);
        return out;
    }
    // Replaces the whole text without any key events. The delete buttons are looked at only after
    // a poll that follows the typing.
    void type(const std::string& text) { chat->getEditBox()->setText(text); }
    std::string box() const { return chat->getEditBox()->getText().toStdString(); }

    // The order of declaration matters, as members are destroyed in reverse: f is given a pointer
    // to host and chat a reference to f's scene, so each must come after what it refers to.
    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    std::optional<land_support::SceneFixture> f;
    ChatPanel::Ptr chat;
    std::vector<TutorialAction> reported;
};

// Newest first, the order in which the server lists messages; the cards show them the other way
// round.
const std::vector<ChatLine> twoLines{{2, "Other", "second", 60 * kSecond}, {kOwnId, "fixture", "first", 50 * kSecond}};

TEST_F(ChatWindow, PollsAtTheFirstFrameThenEveryPeriodButNeverTwiceAtOnce) {
    EXPECT_EQ(client.count(), 0u); // created, nothing sent
    // One frame of 16 ms is enough: a new window polls at once instead of waiting out a first
    // period.
    tick(16);
    replies(1);
    ASSERT_EQ(sentTo("/game/get_chat").size(), 1u);
    EXPECT_TRUE(chat->isRequesting());
    // Outstanding: a whole period passes without a second request.
    tick(2000);
    replies(1);
    EXPECT_EQ(sentTo("/game/get_chat").size(), 1u);
    client.complete(sentTo("/game/get_chat")[0], 200, chatReply(100 * kSecond, twoLines).dump());
    replies();
    EXPECT_FALSE(chat->isRequesting());
    EXPECT_EQ(cards().size(), 2u);
    // The period counts from the reply, not from the poll: 1999 ms after it nothing may go out,
    // and one more millisecond reaches 2000.
    tick(1999);
    replies(1);
    EXPECT_EQ(sentTo("/game/get_chat").size(), 1u);
    tick(1);
    replies(1);
    ASSERT_EQ(sentTo("/game/get_chat").size(), 2u);

    // A reply that does not read leaves model and column and lets the next poll go a period after this one.
    Logging::Capture capture;
    // Text that is not JSON, JSON with nothing but a server time, and a well-formed error. All
    // three must end the request, or polling would stop for good.
    for (const char* body : {"not json", R"({"server_time": {"us": 1}})", R"({"error": "Not signed in"})"}) {
        SCOPED_TRACE(body);
        // Completes the poll left outstanding by the previous round, or by the lines before the
        // loop in the first one. Each round ends by sending the next.
        client.complete(sentTo("/game/get_chat").back(), 200, body);
        replies();
        EXPECT_FALSE(chat->isRequesting());
        EXPECT_EQ(cards().size(), 2u);
        EXPECT_EQ(Chat::get().getMessages().size(), 2u);
        const std::size_t before = sentTo("/game/get_chat").size();
        tick(1999);
        replies(1);
        EXPECT_EQ(sentTo("/game/get_chat").size(), before);
        tick(1);
        replies(1);
        EXPECT_EQ(sentTo("/game/get_chat").size(), before + 1);
    }
    // A failed poll shows the player no toast, not even for the body with an error in it, unlike a
    // refused post or delete.
    EXPECT_TRUE(client.host().errors().empty());
}

TEST_F(ChatWindow, CardsShowPseudoAgeAndTextAndMarkWhatWasSeen) {
    // Newest first. Eve's line is deleted, with an empty text and markup in the pseudo; the oldest
    // line has markup in its text.
    std::vector<ChatLine> lines{{3, "<b>Eve</b>", "", 20 * kSecond, true},
                                {kOwnId, "fixture", "mine", 10 * kSecond},
                                {2, "Other", "<i>theirs</i>", 9 * kSecond}};
    pollWith(chatReply(100 * kSecond, lines));
    const std::vector<Card> c = cards();
    ASSERT_EQ(c.size(), 3u);
    // Oldest first.
    EXPECT_EQ(c[0].pseudo->getText(), "Other");
    // The text label interprets markup, so what a player typed is escaped before it is shown.
    EXPECT_EQ(c[0].text->getText(), "&lt;i&gt;theirs&lt;/i&gt;");
    EXPECT_EQ(c[0].age->getText(), "1m"); // 91 s
    // The server's time is 100 s, which makes the ages 91, 90 and 80 s. Minutes are cut, not
    // rounded: 91 s is nearer to two minutes but still reads "1m".
    EXPECT_EQ(c[1].age->getText(), "1m");
    EXPECT_EQ(c[2].age->getText(), "1m");
    // A pseudo is never markup.
    EXPECT_EQ(std::dynamic_pointer_cast<gui::RichTextLabel>(gui::Widget::Ptr(c[2].pseudo)), nullptr);
    EXPECT_EQ(c[2].pseudo->getText(), "<b>Eve</b>");
    EXPECT_EQ(c[2].text->getText(), "<i>" + LinkTextLabel::escape(tr("Message deleted")) + "</i>");
    EXPECT_TRUE(c[2].text->getLinkBoxes().empty());
    // The time seen is the post time of the newest message, 20 s, and not the server's 100 s. A
    // deleted message counts too.
    EXPECT_EQ(Settings::get().getTimeLastChatMessageSeen(), std::optional<sf::Time>(sf::seconds(20)));

    // Own cards start at 28 % of the column, the others at their margin; all are 70 % wide.
    const float column = c[0].panel->getSize().x / 0.70f;
    // An own card spans 0.28 to 0.98 of the column, as 0.28 + 0.70 = 0.98. The pixel of tolerance
    // absorbs rounding.
    EXPECT_NEAR(c[1].panel->getPosition().x, 0.28f * column, 1.f);
    // The margin is 2 % of the card's width, not of the column's: 0.02 * 0.70 = 0.014 of the
    // column.
    EXPECT_NEAR(c[0].panel->getPosition().x, 0.02f * c[0].panel->getSize().x, 1.f);
    EXPECT_NEAR(c[2].panel->getPosition().x, 0.02f * c[2].panel->getSize().x, 1.f);
    EXPECT_NEAR(c[1].panel->getSize().x, c[0].panel->getSize().x, 0.5f);
    // Stacked with one margin between them.
    EXPECT_NEAR(c[1].panel->getPosition().y,
                c[0].panel->getPosition().y + c[0].panel->getSize().y + 0.02f * c[1].panel->getSize().x, 1.f);

    // The delete buttons show for the command with its password alone, never on a deleted message.
    for (const Card& card : c)
        EXPECT_FALSE(card.remove->isVisible());
    // The leading space does not stop the command from being recognised. The same lines are polled
    // again, so the buttons must follow the box even where the messages have not changed.
    type(" /moderation pw");
    pollWith(chatReply(100 * kSecond, lines));
    const std::vector<Card> moderated = cards();
    EXPECT_TRUE(moderated[0].remove->isVisible());
    EXPECT_TRUE(moderated[1].remove->isVisible());
    EXPECT_FALSE(moderated[2].remove->isVisible());
}

TEST_F(ChatWindow, TheViewStaysAtTheBottomOnlyWhenItWasThere) {
    // Two short of a full reply, so that two more still read.
    std::vector<ChatLine> lines;
    // Each line goes in at the front to keep the list newest first, with times from 0 to 27 s; the
    // lines added later, at 40 and 41 s, are newer than all of these.
    for (int i = 0; i < 28; ++i)
        lines.insert(lines.begin(), ChatLine{2, "Other", "line " + std::to_string(i), i * kSecond});
    pollWith(chatReply(100 * kSecond, lines));
    const MyScrollablePanel::Ptr column = ChatParts(*chat).column;
    // Without an overflowing column both scrollbar values would be 0, and the comparisons with the
    // maximum would hold without showing anything.
    ASSERT_GT(column->getVerticalScrollbarMaxValue(), 0u);
    EXPECT_EQ(column->getVerticalScrollbarValue(), column->getVerticalScrollbarMaxValue());

    lines.insert(lines.begin(), ChatLine{2, "Other", "new", 40 * kSecond});
    const unsigned before = column->getVerticalScrollbarMaxValue();
    pollWith(chatReply(100 * kSecond, lines));
    // The new card raises the maximum, so a view left at the old value would no longer be at the
    // bottom; it has to be moved along.
    EXPECT_GT(column->getVerticalScrollbarMaxValue(), before);
    EXPECT_EQ(column->getVerticalScrollbarValue(), column->getVerticalScrollbarMaxValue());

    // Scrolled up, away from the bottom: the next poll must leave a player reading older messages
    // exactly there.
    column->setVerticalScrollbarValue(10);
    lines.insert(lines.begin(), ChatLine{2, "Other", "newer", 41 * kSecond});
    pollWith(chatReply(100 * kSecond, lines));
    EXPECT_EQ(column->getVerticalScrollbarValue(), 10u);
}

// Each poll shows the chat anew, but a message already shown keeps its card: only new and changed messages are
// parsed and laid out, and the kept cards' ages follow the server's clock.
TEST_F(ChatWindow, APollBuildsCardsOnlyForNewOrChangedMessages) {
    std::vector<ChatLine> lines{{2, "Other", "second **Ann**", 60 * kSecond},
                                {kOwnId, "fixture", "first", 50 * kSecond},
                                {3, "Cy", "oldest", 10 * kSecond}};
    pollWith(chatReply(100 * kSecond, lines));
    // These cards hold shared pointers, so replaced panels stay alive and no new panel can take an
    // old address. The pointer comparisons below depend on that.
    const std::vector<Card> before = cards();
    ASSERT_EQ(before.size(), 3u);
    // Below a minute the age is in seconds: 100 - 60 = 40.
    EXPECT_EQ(before[2].age->getText(), "40s");

    // The oldest went, one is new, one was deleted, the rest is as it was.
    lines.pop_back();
    // Index 0 is still "second" here, as the new line is inserted only afterwards. On screen the
    // order becomes "first", the deleted one, "third".
    lines[0].deleted = true;
    lines[0].message.clear();
    lines.insert(lines.begin(), ChatLine{2, "Other", "third", 70 * kSecond});
    pollWith(chatReply(200 * kSecond, lines));
    const std::vector<Card> after = cards();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].panel, before[1].panel) << "the unchanged message keeps its card";
    EXPECT_EQ(after[0].text, before[1].text);
    // The card is kept but its age is not: 200 - 50 = 150 s, cut to two minutes.
    EXPECT_EQ(after[0].age->getText(), "2m");
    EXPECT_NE(after[1].panel, before[2].panel) << "the deleted message is shown anew";
    EXPECT_EQ(after[1].text->getText(), "<i>" + LinkTextLabel::escape(tr("Message deleted")) + "</i>");
    EXPECT_EQ(after[2].text->getText(), "third");
    for (const Card& card : after)
        EXPECT_NE(card.panel, before[0].panel) << "the message gone took its card";
    // Stacked in the reply's order.
    EXPECT_LT(after[0].panel->getPosition().y, after[1].panel->getPosition().y);
    EXPECT_LT(after[1].panel->getPosition().y, after[2].panel->getPosition().y);

    // The same reply again: every card kept, its links still clickable.
    pollWith(chatReply(200 * kSecond, lines));
    const std::vector<Card> again = cards();
    ASSERT_EQ(again.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(again[i].panel, after[i].panel) << i;
}

TEST_F(ChatWindow, PostsOnceAndKeepsTheTextUntilThePostIsAccepted) {
    const ChatParts parts(*chat);
    // Nothing to send.
    clickOn(*parts.send);
    // The return key is the other way to send, and an empty box must stop it as well.
    chat->getEditBox()->onReturnKeyPress.emit(chat->getEditBox().get(), gui::String());
    EXPECT_TRUE(sentTo("/game/post_chat_message").empty());

    // The leading space and the markup go out as typed. Escaping belongs to the display, not to
    // the request.
    type(" hello <b>");
    clickOn(*parts.send);
    // The second click comes while the first post is still unanswered and must not post the text
    // twice.
    clickOn(*parts.send);
    replies(1);
    ASSERT_EQ(sentTo("/game/post_chat_message").size(), 1u);
    EXPECT_EQ(json::parse(bodyOf(sentTo("/game/post_chat_message")[0])), json({{"message", " hello <b>"}}));

    // Refused: the toast, the text kept, nothing reported, the model as it was.
    answerLast("/game/post_chat_message", R"({"error": "You are sending messages too fast"})");
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("You are sending messages too fast")});
    EXPECT_EQ(box(), " hello <b>");
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(Chat::get().getMessages().empty());
    // The refusal has to release the request; otherwise none of the later posts in this test could
    // go out.
    EXPECT_FALSE(chat->isRequesting());

    // Unreadable: logged, the text kept.
    {
        Logging::Capture capture;
        chat->getEditBox()->onReturnKeyPress.emit(chat->getEditBox().get(), gui::String());
        // Valid JSON, but with neither an error nor a chat in it.
        answerLast("/game/post_chat_message", "{}");
        EXPECT_EQ(box(), " hello <b>");
        EXPECT_TRUE(reported.empty());
        bool logged = false;
        // rfind with position 0 matches only at the start of the message, so whatever follows the
        // prefix may vary.
        for (const Logging::Record& r : capture.records())
            logged |= r.message.rfind("Unusable reply to /game/post_chat_message", 0) == 0;
        EXPECT_TRUE(logged);
    }

    // Accepted after the player typed on: the new text stays.
    clickOn(*parts.send);
    // Typed between the click and the reply. The box no longer equals what was sent, so emptying
    // it would lose the player's new words.
    type(" hello <b> and more");
    answerLast("/game/post_chat_message", chatReply(5 * kSecond, {{kOwnId, "fixture", " hello <b>", kSecond}}).dump());
    EXPECT_EQ(box(), " hello <b> and more");
    EXPECT_EQ(reported, std::vector<TutorialAction>{TutorialAction::ChatMessageSent});
    // The reply to a post carries the chat, so the message shows without waiting for a poll.
    EXPECT_EQ(cards().size(), 1u);

    // Accepted as sent: the box empties.
    clickOn(*parts.send);
    // The reply lists "x", not what was typed: the box is compared with the text that was sent,
    // not with the messages that came back.
    answerLast("/game/post_chat_message", chatReply(6 * kSecond, {{kOwnId, "fixture", "x", 2 * kSecond}}).dump());
    EXPECT_EQ(box(), "");
    EXPECT_EQ(reported.size(), 2u);
    // The next poll comes a full period after the reply.
    const std::size_t polls = sentTo("/game/get_chat").size();
    // The post's reply starts the period too. This window has not polled yet, and still its first
    // poll does not go out within 1999 ms.
    tick(1999);
    replies(1);
    EXPECT_EQ(sentTo("/game/get_chat").size(), polls);
}

TEST_F(ChatWindow, TheModerationCommandIsNeverPostedAndDeletesNeedIt) {
    const ChatParts parts(*chat);
    const std::vector<ChatLine> lines{{2, "Other", "spam", 7 * kSecond}};
    pollWith(chatReply(100 * kSecond, lines));

    // The edit box holds no control character: a tab is never in it, the Unicode spaces are.
    for (const char* nothing :
         {"/moderation", "/moderation\u00a0pw clear", "/moderation  pw clear", "/moderation pw", "\u2003/moderation"}) {
        // Each of these starts like the command but is not a complete clear. None may be posted as
        // a message, since that would show a password to everyone in the chat.
        type(nothing);
        clickOn(*parts.send);
        // Comparing the total with the polls covers all other routes at once, posts as well as
        // clears.
        EXPECT_EQ(client.count(), sentTo("/game/get_chat").size()) << nothing;
        EXPECT_EQ(box(), nothing);
    }
    // Leading spaces, even a no-break one, are skipped; the password and the word "clear" follow
    // after single spaces.
    type("\u00a0 /moderation secret clear");
    // Refused clears: the toast, the model as it was, nothing reported.
    for (const char* refusal : {"Wrong password", "Too many attempts, try again later"}) {
        // The host collects its errors, so they are emptied before each step that compares the
        // whole list.
        client.host().clear();
        clickOn(*parts.send);
        answerLast("/game/clear_chat", json{{"error", refusal}}.dump());
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr(refusal)});
        EXPECT_EQ(Chat::get().getMessages().size(), 1u);
        EXPECT_TRUE(reported.empty());
    }
    clickOn(*parts.send);
    replies(1);
    ASSERT_EQ(sentTo("/game/clear_chat").size(), 3u);
    // The body is the password alone, a bare JSON string and not an object.
    EXPECT_EQ(json::parse(bodyOf(sentTo("/game/clear_chat")[0])), json("secret"));
    // The reply has the same server time as the poll before it, 100 s, and is taken all the same.
    answerLast("/game/clear_chat", chatReply(100 * kSecond, {}).dump());
    EXPECT_TRUE(Chat::get().getMessages().empty());
    // Unlike an accepted post, an accepted clear leaves the box alone, so the command stays at
    // hand for the deletes.
    EXPECT_EQ(box(), "\u00a0 /moderation secret clear");
    // The two refused clears reported nothing, and the accepted one counts as a message sent.
    EXPECT_EQ(reported, std::vector<TutorialAction>{TutorialAction::ChatMessageSent});
    // Looked at after several passes, so a post queued by one of the clicks above would have gone
    // out by now.
    EXPECT_TRUE(sentTo("/game/post_chat_message").empty());

    // Delete: with the command, the message's time and the password; refused, nothing changes.
    type("/moderation pw");
    // The command is in the box before the poll, so the new card comes with its delete button
    // shown.
    pollWith(chatReply(100 * kSecond, lines));
    ASSERT_EQ(cards().size(), 1u);
    clickOn(*cards()[0].remove);
    replies(1);
    ASSERT_EQ(sentTo("/game/delete_chat_message").size(), 1u);
    // The message is named by its post time, 7 s as 7000000, and not by its sender or text.
    EXPECT_EQ(json::parse(bodyOf(sentTo("/game/delete_chat_message")[0])),
              json({{"password", "pw"}, {"post_time", {{"us", 7 * kSecond}}}}));
    client.host().clear();
    answerLast("/game/delete_chat_message", R"({"error": "Message not found"})");
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("Message not found")});
    EXPECT_FALSE(Chat::get().getMessages()[0].deleted);

    clickOn(*cards()[0].remove);
    // The command is still in the box, so it is the deletion alone that hides the button.
    answerLast("/game/delete_chat_message", chatReply(100 * kSecond, {{2, "Other", "", 7 * kSecond, true}}).dump());
    EXPECT_TRUE(Chat::get().getMessages()[0].deleted);
    EXPECT_FALSE(cards()[0].remove->isVisible());
    EXPECT_EQ(reported.size(), 1u); // a delete reports nothing

    // The text changed since the rebuild: no password, nothing sent.
    pollWith(chatReply(100 * kSecond, lines));
    // The button is still there from the poll. The password is read from the box at the click, so
    // the press has none to send.
    type("hi");
    client.host().clear();
    clickOn(*cards()[0].remove);
    EXPECT_EQ(sentTo("/game/delete_chat_message").size(), 2u);
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("You need a password")});
}

TEST_F(ChatWindow, LinksLeadToTheWorldMapOrTheEncyclopedia) {
    const ItemStack drill = goldDrill();
    // Four links, counted from 0 in the order of the text: the pseudo, the land, the item, and the
    // bracket with three numbers, which becomes a link although it names no land.
    const std::string text = "see **fixture** at [2,1], " + chatItemLink(drill) + " and [1,2,3]";
    // Going to the world map closes the chat, so a new one is opened when needed and given the
    // same message. An open chat is used again.
    const auto openOnMessage = [&] {
        if (!isOnGui(chat))
            open();
        pollWith(chatReply(100 * kSecond, {{7, world_support::kMerchantPseudo, text, 90 * kSecond}}));
        return cards().at(0);
    };
    // By x, then by y, so (1, 5) comes before (2, 0). Sorting both sides keeps the order of the
    // highlighted tiles out of the comparison.
    const auto byCoo = [](sf::Vector2i a, sf::Vector2i b) { return a.x != b.x ? a.x < b.x : a.y < b.y; };
    const auto sorted = [&](std::vector<sf::Vector2i> coos) {
        std::sort(coos.begin(), coos.end(), byCoo);
        return coos;
    };
    const std::vector<sf::Vector2i> merchant = sorted(std::vector<sf::Vector2i>(
        std::begin(world_support::kGalleryMerchant), std::end(world_support::kGalleryMerchant)));
    const std::vector<sf::Vector2i> own =
        sorted(std::vector<sf::Vector2i>(std::begin(world_support::kGalleryOwn), std::end(world_support::kGalleryOwn)));

    Card card = openOnMessage();
    ASSERT_EQ(card.text->getLinkBoxes().size(), 4u);
    // The item: the encyclopedia over the chat, on the stack's page.
    ASSERT_TRUE(clickLink(*card.text, 2));
    const auto book = topLayerOf<Encyclopedia>();
    ASSERT_NE(book, nullptr);
    // The route is made from the whole stack, so the quality carried by the link has to survive
    // the way through the text.
    EXPECT_EQ(book->getCurrentRoute(), Encyclopedia::getRouteFor(drill));
    EXPECT_TRUE(isOnGui(chat));
    book->onClose.emit(book.get());
    EXPECT_FALSE(isOnGui(book));

    // A land that does not read does nothing.
    ASSERT_TRUE(clickLink(*card.text, 3));
    EXPECT_TRUE(isOnGui(chat));
    EXPECT_FALSE(f->worldMap.isEnabled());

    // Each goes to the world map and closes the chat: a pseudo lists that player's lands, a land is selected.
    const auto toWorldMap = [&](const std::function<bool(const Card&)>& click) {
        // The map is switched off first, so that finding it on afterwards can only come from this
        // click.
        f->worldMap.setEnabled(false, nullptr);
        const Card shown = openOnMessage();
        ASSERT_TRUE(click(shown));
        replies();
        EXPECT_TRUE(f->worldMap.isEnabled());
        EXPECT_FALSE(isOnGui(chat));
    };
    toWorldMap([](const Card& c) { return clickOn(*c.pseudo); });
    EXPECT_EQ(sorted(f->worldMap.getHighlightedCooTiles()), merchant);
    EXPECT_NE(f->worldMap.getPanelSearchLands(), nullptr);
    toWorldMap([](const Card& c) { return clickLink(*c.text, 0); });
    // The link names "fixture", the player, while the card's pseudo names the merchant who wrote
    // the message; the two must list different lands.
    EXPECT_EQ(sorted(f->worldMap.getHighlightedCooTiles()), own);
    toWorldMap([](const Card& c) { return clickLink(*c.text, 1); });
    ASSERT_TRUE(f->worldMap.getSelectedTile().has_value());
    EXPECT_EQ(f->worldMap.getSelectedTile()->getCooTile(), sf::Vector2i(2, 1));
    EXPECT_TRUE(f->worldMap.isAutoMoving());
}

TEST_F(ChatWindow, TheInsertionButtonsAppendTheirMarkup) {
    const ChatParts parts(*chat);
    type("at ");
    clickOn(*parts.land);
    EXPECT_EQ(box(), "at [3,-2]");
    clickOn(*parts.pseudo);
    // The button adds a fixed sample for the player to overwrite, right after the text and without
    // a space.
    EXPECT_EQ(box(), "at [3,-2]**pseudo**");

    clickOn(*parts.item);
    auto creator = topLayerOf<ItemCreator>();
    ASSERT_NE(creator, nullptr);
    // Cancelling closes the item creator and leaves the text untouched.
    creator->onCancel.emit(creator.get());
    EXPECT_FALSE(isOnGui(creator));
    EXPECT_EQ(box(), "at [3,-2]**pseudo**");

    clickOn(*parts.item);
    // Looked up again, because the click opened another creator and the first one is closed.
    creator = topLayerOf<ItemCreator>();
    ASSERT_NE(creator, nullptr);
    creator->onConfirm.emit(creator.get(), goldDrill());
    EXPECT_FALSE(isOnGui(creator));
    EXPECT_TRUE(isOnGui(chat));
    EXPECT_EQ(box(), "at [3,-2]**pseudo**" + chatItemLink(goldDrill()));
    // The focus goes back to the box, so the player can type on after choosing an item.
    EXPECT_TRUE(chat->getEditBox()->isFocused());
}

TEST_F(ChatWindow, MarkupThatDoesNotFitInTheBoxIsRefusedWhole) {
    const ChatParts parts(*chat);
    const std::string link = chatItemLink(goldDrill());
    const std::string refused = tr("The link does not fit in the message");
    // The way through the item button, wrapped so that the table can call it like the other two. A
    // failed ASSERT leaves only the lambda.
    const auto confirmItem = [&] {
        clickOn(*parts.item);
        const auto creator = topLayerOf<ItemCreator>();
        ASSERT_NE(creator, nullptr);
        creator->onConfirm.emit(creator.get(), goldDrill());
        EXPECT_FALSE(isOnGui(creator));
    };
    struct Case {
        const char* name;
        // The smallest number of typed characters with which the markup no longer fits.
        std::size_t typed;
        std::function<void()> insert;
        std::string markup;
    };
    // Each length overflows by exactly one. "[3,-2]" has 6 characters, so max - 5 + 6 = max + 1;
    // "**pseudo**" has 10, so max - 9 + 10 = max + 1; the item's length is worked out from its
    // link.
    const Case cases[] = {
        {"item", ChatPanel::maxMessageLength - link.size() + 1, confirmItem, link},
        {"land", ChatPanel::maxMessageLength - 5, [&] { clickOn(*parts.land); }, "[3,-2]"},
        {"pseudo", ChatPanel::maxMessageLength - 9, [&] { clickOn(*parts.pseudo); }, "**pseudo**"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One character too many: nothing is added, the toast says why.
        client.host().clear();
        const std::string tooLong(c.typed, 'a');
        type(tooLong);
        c.insert();
        EXPECT_EQ(box(), tooLong);
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{refused});
        // Exactly the capacity: added whole.
        client.host().clear();
        // One character less, so text and markup together come to exactly maxMessageLength.
        const std::string fits(c.typed - 1, 'a');
        type(fits);
        c.insert();
        EXPECT_EQ(box(), fits + c.markup);
        EXPECT_EQ(box().size(), ChatPanel::maxMessageLength);
        EXPECT_TRUE(client.host().errors().empty());
    }
}

TEST_F(ChatWindow, APostAnsweredAfterTheWindowClosedStillReachesTheTutorial) {
    type("hello");
    clickOn(*ChatParts(*chat).send);
    replies(1);
    ASSERT_EQ(sentTo("/game/post_chat_message").size(), 1u);
    // Closed with the post still unanswered. The fixture's pointer keeps the panel alive, which is
    // why its box and cards can be read afterwards.
    chat->onClose.emit(chat.get());
    ASSERT_FALSE(isOnGui(chat));
    answerLast("/game/post_chat_message", chatReply(5 * kSecond, {{kOwnId, "fixture", "hello", kSecond}}).dump());
    EXPECT_EQ(reported, std::vector<TutorialAction>{TutorialAction::ChatMessageSent});
    // The model belongs to the process and not to the window, so it takes the reply even with no
    // chat open.
    EXPECT_EQ(Chat::get().getMessages().size(), 1u);
    // The closed window's own widgets are left alone.
    EXPECT_EQ(box(), "hello");
    EXPECT_TRUE(cards().empty());

    // A poll is the window's only: answered after the close, it changes nothing.
    open();
    tick(16);
    replies(1);
    // The first window was closed without a tick and so did not poll; this request is the second
    // window's.
    ASSERT_EQ(sentTo("/game/get_chat").size(), 1u);
    chat->onClose.emit(chat.get());
    answerLast("/game/get_chat", chatReply(9 * kSecond, twoLines).dump());
    // Still the posted message alone: the two lines of the late poll did not reach the model.
    EXPECT_EQ(Chat::get().getMessages().size(), 1u);
}

TEST_F(ChatWindow, ADeleteButtonPressedAgainBeforeTheReplyDoesNothing) {
    // Newest first, as the server lists them; the cards show the oldest first.
    const std::vector<ChatLine> lines{{3, "Third", "more spam", 8 * kSecond}, {2, "Other", "spam", 7 * kSecond}};
    type("/moderation pw");
    pollWith(chatReply(100 * kSecond, lines));
    ASSERT_EQ(cards().size(), 2u);
    // A double click, then the other message's button, before the reply.
    clickOn(*cards()[0].remove);
    clickOn(*cards()[0].remove);
    // An outstanding delete blocks the buttons of the other messages as well, not only its own.
    clickOn(*cards()[1].remove);
    replies(1);
    ASSERT_EQ(sentTo("/game/delete_chat_message").size(), 1u);
    client.host().clear();
    answerLast("/game/delete_chat_message", R"({"error": "Message not found"})");
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{tr("Message not found")});

    // After the reply, refused or unusable, a press sends again.
    clickOn(*cards()[0].remove);
    // A reply that is not JSON must free the buttons just as a refusal does.
    answerLast("/game/delete_chat_message", "<html>");
    EXPECT_EQ(sentTo("/game/delete_chat_message").size(), 2u);
    clickOn(*cards()[1].remove);
    clickOn(*cards()[1].remove);
    answerLast("/game/delete_chat_message",
               chatReply(101 * kSecond, {{3, "Third", "", 8 * kSecond, true}, lines[1]}).dump());
    EXPECT_EQ(sentTo("/game/delete_chat_message").size(), 3u);
    // The second card is the newer message, so its delete carries 8 s.
    EXPECT_EQ(json::parse(bodyOf(sentTo("/game/delete_chat_message")[2])),
              json({{"password", "pw"}, {"post_time", {{"us", 8 * kSecond}}}}));
    // The model is oldest first, the reverse of the reply: the message at 8 s comes first in the
    // reply and sits at index 1 here.
    EXPECT_TRUE(Chat::get().getMessages().at(1).deleted);
    EXPECT_FALSE(chat->isRequesting());
}

TEST_F(ChatWindow, APollSentBeforeADeleteCannotShowTheMessageAgain) {
    const std::vector<ChatLine> lines{{2, "Other", "spam", 7 * kSecond}};
    type("/moderation pw");
    pollWith(chatReply(100 * kSecond, lines));
    ASSERT_TRUE(cards().at(0).remove->isVisible());
    // A poll goes out, then the delete before the poll's reply.
    tick(2000);
    replies(1);
    const auto polls = sentTo("/game/get_chat");
    ASSERT_TRUE(client.pending(polls.back()));
    // An outstanding poll does not hold back a delete, so the two replies can arrive in either
    // order.
    clickOn(*cards()[0].remove);
    answerLast("/game/delete_chat_message", chatReply(101 * kSecond, {{2, "Other", "", 7 * kSecond, true}}).dump());
    ASSERT_TRUE(Chat::get().getMessages().at(0).deleted);
    // The poll's reply, older than the delete's, is dropped.
    client.complete(polls.back(), 200, chatReply(100 * kSecond, lines).dump());
    replies();
    EXPECT_TRUE(Chat::get().getMessages().at(0).deleted);
    EXPECT_EQ(cards().at(0).text->getText(), "<i>" + LinkTextLabel::escape(tr("Message deleted")) + "</i>");
    // The dropped reply still ends its request; if it did not, the window would poll no more.
    EXPECT_FALSE(chat->isRequesting());
}

} // namespace
