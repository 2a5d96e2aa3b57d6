// The chat model: replies read whole or not at all, the unseen count, and its step in a request chain.

#include "ChatSupport.hpp"

#include "client/ScriptedClient.hpp"

#include "Chat/Chat.hpp"
#include "Network/GameClient.hpp"
#include "Utils/ChatText.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using social_test::ChatLine;
using social_test::chatReply;

// The tests feed server replies to the one Chat instance and check its messages, server time and
// unseen count. ChatModel's tests hand it parsed JSON or a classified reply directly; ChatFetch's
// tests go through a LinkedRequests chain, with a scripted client giving the answers. Since
// Chat::get() is shared by the whole process, it is reset before and after each test. The failure
// tests first load a good list, then check that a bad reply leaves both list and clock untouched.
class ChatModel : public ::testing::Test {
protected:
    void SetUp() override { Chat::get().resetForTests(); }
    void TearDown() override { Chat::get().resetForTests(); }

    // Copies the texts in the model's own order, oldest first, so lines given as M1, M2, M3 come
    // back as M3, M2, M1.
    static std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const Chat::Message& m : Chat::get().getMessages())
            out.push_back(m.message);
        return out;
    }
};

// Newest first, as chatReply expects. The times lie 1000 microseconds apart so that the unseen
// count can be tested on and between them, and the middle line alone is deleted.
const std::vector<ChatLine> threeLines{
    {7, "Ann", "M1", 3000, false}, {8, "Bob", "M2", 2000, true}, {9, "Cy", "M3", 1000}};

TEST_F(ChatModel, IsEmptyUntilAReplyThenHoldsItOldestFirst) {
    Chat& chat = Chat::get();
    EXPECT_TRUE(chat.getMessages().empty());
    EXPECT_EQ(chat.getServerTime(), sf::Time::Zero);
    EXPECT_EQ(chat.getNbUnseenMsg(std::nullopt), 0u);
    // With no messages the count is zero whether or not a last seen time is given.
    EXPECT_EQ(chat.getNbUnseenMsg(sf::microseconds(1)), 0u);

    const json reply = chatReply(5000, threeLines);
    ASSERT_TRUE(chat.updateMessages(reply["chat"], sf::microseconds(5000)));
    EXPECT_EQ(texts(), (std::vector<std::string>{"M3", "M2", "M1"}));
    EXPECT_EQ(chat.getServerTime(), sf::microseconds(5000));
    // The model turns the reply's order round, so the reply's first line, M1, ends up at the back.
    const Chat::Message& newest = chat.getMessages().back();
    EXPECT_EQ(newest.idOwner, 7u);
    EXPECT_EQ(newest.pseudo, "Ann");
    EXPECT_EQ(newest.timePost, sf::microseconds(3000));
    EXPECT_FALSE(newest.deleted);
    EXPECT_TRUE(chat.getMessages()[1].deleted);

    // Every reply replaces the whole list; an empty one empties it and still moves the clock.
    ASSERT_TRUE(chat.updateMessages(chatReply(0, {})["chat"], sf::microseconds(9000)));
    EXPECT_TRUE(chat.getMessages().empty());
    // That reply's own server_time is 0, yet the clock reads 9000: updateMessages takes the time
    // from its second argument and not from the chat object.
    EXPECT_EQ(chat.getServerTime(), sf::microseconds(9000));
}

TEST_F(ChatModel, CountsTheMessagesPostedAfterTheLastSeenOneDeletedIncluded) {
    ASSERT_TRUE(Chat::get().updateMessages(chatReply(5000, threeLines)["chat"], sf::microseconds(5000)));
    const std::pair<std::optional<sf::Time>, unsigned> cases[] = {
        {std::nullopt, 3},           // nothing seen yet: all, the deleted one too
        {sf::microseconds(3000), 0}, // the newest was seen
        {sf::microseconds(2999), 1}, // strictly later only
        {sf::microseconds(1000), 2}, // posted exactly then counts as seen
        {sf::microseconds(-5), 3},
    };
    // A failure prints -1 for the case without a last seen time.
    for (const auto& [seen, unseen] : cases)
        EXPECT_EQ(Chat::get().getNbUnseenMsg(seen), unseen) << (seen ? seen->asMicroseconds() : -1);
}

TEST_F(ChatModel, AMessageThatDoesNotReadLeavesTheWholeModelAsItWas) {
    Chat& chat = Chat::get();
    ASSERT_TRUE(chat.updateMessages(chatReply(5000, threeLines)["chat"], sf::microseconds(5000)));
    // A message of default fields that reads well, so each case below differs from it in one key
    // only.
    const json good = social_test::chatMessage({});
    // A discarded value asks for the key to be removed. JSON null can't serve as that signal,
    // because a null message is one of the cases and must stay in the object.
    const auto spoiled = [&](const char* key, json value) {
        json m = good;
        if (value.is_discarded())
            m.erase(key);
        else
            m[key] = std::move(value);
        return m;
    };
    const json drop = json(json::value_t::discarded);
    const std::pair<const char*, json> cases[] = {
        {"no \"deleted\"", spoiled("deleted", drop)},
        {"no \"id\"", spoiled("id", drop)},
        {"negative id", spoiled("id", -1)},
        {"float id", spoiled("id", 1.5)},
        {"deleted not a boolean", spoiled("deleted", 1)},
        {"pseudo not a text", spoiled("pseudo", 3)},
        {"message null", spoiled("message", nullptr)},
        {"time_post not a time", spoiled("time_post", 1000)},
        {"a message that is no object", json("hello")},
    };
    for (const auto& [what, bad] : cases) {
        SCOPED_TRACE(what);
        // The bad message is the last one read: the others already read are dropped too.
        const json chatJson = {{"messages", json::array({good, good, bad})}};
        // The time offered, 99, differs from the 5000 already held, so a clock moved by a failed
        // update would show below.
        EXPECT_FALSE(chat.updateMessages(chatJson, sf::microseconds(99)));
        EXPECT_EQ(texts(), (std::vector<std::string>{"M3", "M2", "M1"}));
        EXPECT_EQ(chat.getServerTime(), sf::microseconds(5000));
    }
    // The chat value itself is unusable here: no messages key, messages that are not an array, and
    // an array in place of the object.
    for (const json& chatJson : {json::object(), json({{"messages", "none"}}), json::array()})
        EXPECT_FALSE(chat.updateMessages(chatJson, sf::microseconds(99))) << chatJson.dump();
    EXPECT_EQ(texts().size(), 3u);
}

// Each message is parsed and laid out: a reply holds no more messages, nor longer ones, than the server posts.
TEST_F(ChatModel, AReplyPastTheServersPageOrMessageLengthIsUnusable) {
    const auto lines = [](std::size_t count, const std::string& text) {
        std::vector<ChatLine> out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back({1, "Ann", text, static_cast<std::int64_t>(i)});
        return out;
    };
    // Each of these characters is one code point but four bytes in UTF-8. The text is therefore
    // four times the limit in bytes and exactly at the limit in code points, so a check that
    // counted bytes would wrongly refuse it.
    std::string emoji;
    for (unsigned i = 0; i < chat_text::kMaxMessageCodePoints; ++i)
        emoji += "\U0001F600";
    struct Case {
        const char* name;
        json reply;
        bool read;
    };
    const Case cases[] = {
        {"a full page", chatReply(5, lines(chat_text::kMessagesPerReply, "hi")), true},
        {"one message past the page", chatReply(5, lines(chat_text::kMessagesPerReply + 1, "hi")), false},
        {"the longest message, of 4-byte characters", chatReply(5, lines(1, emoji)), true},
        {"one character past it", chatReply(5, lines(1, emoji + "a")), false},
        {"a longer message of plain letters",
         chatReply(5, lines(1, std::string(chat_text::kMaxMessageCodePoints + 1, 'a'))), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the messages of an accepted case would still be there for the next
        // refused one, and the emptiness check would fail.
        Chat::get().resetForTests();
        Logging::Capture capture;
        // Starts from the body's text, so the server time and the chat object are both taken from
        // the reply, unlike the direct updateMessages calls above.
        EXPECT_EQ(Chat::get().updateFromReply(Reply::classify(c.reply.dump()), "/game/get_chat"), c.read);
        EXPECT_EQ(Chat::get().getMessages().empty(), !c.read);
    }
}

class ChatFetch : public ChatModel {
protected:
    // Runs a chain of the model's step and a marker step; true when the marker ran.
    bool fetch(std::optional<std::string>* failure = nullptr) {
        LinkedRequests chain;
        // The optional stays empty unless the hook runs, which lets a caller tell a hook that was
        // not called from one given an empty reason.
        Chat::get().fetchMessages(chain, [failure](const std::string& reason) {
            if (failure)
                *failure = reason;
        });
        // The marker writes to this local by reference, so the replies are handled before the
        // function returns.
        bool wentOn = false;
        chain.addAsyncTask([&wentOn] {
            wentOn = true;
            return true;
        });
        GameClient::get()->request(chain);
        for (int i = 0; i < 4; ++i)
            GameClient::get()->handleReplies();
        return wentOn;
    }

    // Built before SetUp and destroyed after TearDown, so the client outlives each test's chain
    // and the final reset of the model.
    client_support::ScriptedClient client;
};

TEST_F(ChatFetch, AReplyReadWholeReplacesTheModelAndTheChainGoesOn) {
    client.answer("/game/get_chat", client_support::reply(200, chatReply(5000, threeLines).dump()));
    std::optional<std::string> failure;
    EXPECT_TRUE(fetch(&failure));
    EXPECT_FALSE(failure);
    EXPECT_EQ(texts(), (std::vector<std::string>{"M3", "M2", "M1"}));
    // One fetch sends one request. The body check below accepts a missing body and an empty one
    // alike.
    ASSERT_EQ(client.count(), 1u);
    EXPECT_EQ(client_support::routeOf(client.requests()[0]), "/game/get_chat");
    EXPECT_EQ(client.requests()[0].body.value_or(""), "");
}

TEST_F(ChatFetch, IsSentOnlyWhenTheChainReachesIt) {
    LinkedRequests chain;
    // A task that returns false stops the chain, so the fetch queued after it must send nothing:
    // fetchMessages only adds a step.
    chain.addAsyncTask([] { return false; });
    Chat::get().fetchMessages(chain);
    GameClient::get()->request(chain);
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    EXPECT_EQ(client.count(), 0u);
}

TEST_F(ChatFetch, AnUnreadableReplyKeepsTheModelCallsTheHookAndStopsTheChain) {
    client.answer("/game/get_chat", client_support::reply(200, chatReply(5000, threeLines).dump()));
    // Fills the model first, so the loop can show that each bad reply leaves these three messages
    // and the time 5000 in place.
    ASSERT_TRUE(fetch());
    // Its time of 6000 differs from the 5000 held, so a reply taken in part would move the clock.
    json noDeleted = chatReply(6000, {{}});
    noDeleted["chat"]["messages"][0].erase("deleted");
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "<html>"},
        {"invalid UTF-8", "{\"chat\": {\"messages\": []}, \"server_time\": {\"us\": 1}, \"x\": \"\xff\"}"},
        {"no chat", R"({"server_time": {"us": 1}})"},
        {"no server time", R"({"chat": {"messages": []}})"},
        {"a refusal", R"({"error": "Not signed in"})"},
        {"a message without deleted", noDeleted.dump()},
        {"an empty body", ""},
    };
    for (const auto& [what, body] : cases) {
        SCOPED_TRACE(what);
        Logging::Capture capture;
        client.answer("/game/get_chat", client_support::reply(200, body));
        std::optional<std::string> failure;
        EXPECT_FALSE(fetch(&failure));
        // The hook is told only the route; the log line checked below goes on after it with a
        // colon.
        EXPECT_EQ(failure, std::optional<std::string>("Unusable reply to /game/get_chat"));
        EXPECT_EQ(texts(), (std::vector<std::string>{"M3", "M2", "M1"}));
        EXPECT_EQ(Chat::get().getServerTime(), sf::microseconds(5000));
        bool logged = false;
        for (const Logging::Record& r : capture.records())
            logged |= r.level == Logging::Level::Error && r.message.rfind("Unusable reply to /game/get_chat: ", 0) == 0;
        EXPECT_TRUE(logged);
        // The failure goes to the log and the hook, and nothing reaches the host's errors.
        EXPECT_TRUE(client.host().errors().empty());
    }
}

} // namespace
