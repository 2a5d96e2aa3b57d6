// The chat's markup: each message text against the rich text it becomes and the actions of its links, and the
// edit box's text against what the chat window does with it.

#include "client/ScriptedClient.hpp"

#include "Chat/ChatMarkup.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Base64.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

std::string green(const std::string& shown) {
    return "<clickable><color=#006400><b>" + shown + "</b></color></clickable>";
}
std::string magenta(const std::string& shown) {
    return "<clickable><color=#a000a0><b>[" + shown + "]</b></color></clickable>";
}
std::string blue(const std::string& shown) {
    return "<clickable><color=blue><b>{" + shown + "}</b></color></clickable>";
}
std::string braced(const std::string& raw) {
    return "{" + base64_encode(raw, false) + "}";
}

ItemStack goldDrill() {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    return ItemStack(ItemTypeMetaData("MINERAL_DRILL"_it, md), 3);
}

class ChatMarkupTest : public ::testing::Test {
protected:
    void SetUp() override { client_support::loadCatalogue(); }

    // What each link function does, in order: "" for one that does nothing.
    std::vector<std::string> run(const ChatMarkup& parsed) {
        std::vector<std::string> done;
        for (const auto& fn : parsed.linkFunctions) {
            m_last.clear();
            fn();
            done.push_back(m_last);
        }
        return done;
    }

    ChatLinkActions recording() {
        ChatLinkActions actions;
        actions.pseudoClick = [this](const std::string& pseudo) { m_last = "pseudo " + pseudo; };
        actions.cooClick = [this](sf::Vector2i coo) {
            m_last = "land " + std::to_string(coo.x) + "," + std::to_string(coo.y);
        };
        actions.itemClick = [this](const ItemStack& stack) {
            m_last = "item " + stack.getIT()->getTypeEnum() + " x" + std::to_string(stack.getNb());
            m_stacks.push_back(stack);
        };
        return actions;
    }

    std::string m_last;
    std::vector<ItemStack> m_stacks;
};

TEST_F(ChatMarkupTest, TurnsEachLinkIntoItsClickableAndEscapesEverythingElse) {
    const std::string drill = chatItemLink(goldDrill());
    const std::string drillName = tr("MINERAL_DRILL");
    // A tree as the entity target: no item places it.
    const std::string treeTarget = braced(R"({"nb":1,"item_type_meta_data":{"item_enum":"MINERAL_DRILL","meta_data":)"
                                          R"([{"EntityTarget":{"preset_entity":"TREE"}}]}})");
    std::string deep = std::string(2000, '[') + std::string(2000, ']');
    struct Case {
        std::string text;
        std::string markup;
        std::vector<std::string> links;
    };
    const std::vector<Case> cases{
        {"**Trader_A** played on [3,-4] with " + drill,
         green("Trader_A") + " played on " + magenta("3,-4") + " with " + blue(drillName),
         {"pseudo Trader_A", "land 3,-4", "item MINERAL_DRILL x3"}},
        // Unreadable lands do nothing; the good one after them still goes to its land.
        {"[1,2,3][a,b][1,][9999999999,1][,2] [5,6]",
         magenta("1,2,3") + magenta("a,b") + magenta("1,") + magenta("9999999999,1") + magenta(",2") + " " +
             magenta("5,6"),
         {"", "", "", "", "", "land 5,6"}},
        // Read as std::stoi reads: white space first, a sign, digits up to the first other character.
        {"[ 3 , -4 ]", magenta(" 3 , -4 "), {"land 3,-4"}},
        {"[+7,-0x5]", magenta("+7,-0x5"), {"land 7,0"}},
        {"[\t12abc,\n-1]", magenta("\t12abc,\n-1"), {"land 12,-1"}},
        {"[-2147483648,2147483647][2147483648,0][+-1,0][- 1,0]",
         magenta("-2147483648,2147483647") + magenta("2147483648,0") + magenta("+-1,0") + magenta("- 1,0"),
         {"land -2147483648,2147483647", "", "", ""}},
        // Items that do not read: "???" and nothing done.
        {"{not base64}", blue("???"), {""}},
        {braced("[1]"), blue("???"), {""}},
        {braced("not json"), blue("???"), {""}},
        {braced(R"({"nb":1,"item_type_meta_data":{"item_enum":"NO_SUCH_ITEM","meta_data":[]}})"), blue("???"), {""}},
        {braced(R"({"nb":-1,"item_type_meta_data":{"item_enum":"MINERAL_DRILL","meta_data":[]}})"), blue("???"), {""}},
        {braced(deep), blue("???"), {""}},
        {"{@@@} then **B**", blue("???") + " then " + green("B"), {"", "pseudo B"}},
        {treeTarget, blue(drillName), {"item MINERAL_DRILL x1"}},
        // Unclosed markers stay as typed.
        {"a ** b", "a ** b", {}},
        {"[ no end", "[ no end", {}},
        {"{ no end", "{ no end", {}},
        {"***", "***", {}},
        {"****", green(""), {"pseudo "}},
        {"**a** **b", green("a") + " **b", {"pseudo a"}},
        // A link's content is not scanned again.
        {"[**name**]", magenta("**name**"), {""}},
        {"**[1,2]**", green("[1,2]"), {"pseudo [1,2]"}},
        {"{**x**}", blue("???"), {""}},
        // Outside markup and entities are shown as typed, in plain text and inside links.
        {"<b>not bold</b> <img=data/ui/lock.png> &amp; <color=red>x</color>",
         "&lt;b&gt;not bold&lt;/b&gt; &lt;img=data/ui/lock.png&gt; &amp;amp; &lt;color=red&gt;x&lt;/color&gt;",
         {}},
        {"**<i>&lt;**", green("&lt;i&gt;&amp;lt;"), {"pseudo <i>&lt;"}},
        {"[<b>1,2]", magenta("&lt;b&gt;1,2"), {""}},
        {"line\nnext\ttab", "line\nnext\ttab", {}},
        {"é **Zoé** ü", "é " + green("Zoé") + " ü", {"pseudo Zoé"}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        const ChatMarkup parsed = parseChatMessage(c.text, recording());
        EXPECT_EQ(parsed.markup.toStdString(), c.markup);
        EXPECT_EQ(run(parsed), c.links);
    }
}

TEST_F(ChatMarkupTest, TheItemButtonsLinkCarriesTheWholeStack) {
    const ItemStack stack = goldDrill();
    const std::string link = chatItemLink(stack);
    ASSERT_EQ(link.front(), '{');
    ASSERT_EQ(link.back(), '}');
    // Standard Base64 of the compact JSON.
    EXPECT_EQ(json::parse(base64_decode(link.substr(1, link.size() - 2))), json(stack));
    EXPECT_EQ(link.find('\n'), std::string::npos);
    run(parseChatMessage(link, recording()));
    ASSERT_EQ(m_stacks.size(), 1u);
    EXPECT_TRUE(m_stacks[0].getITMD() == stack.getITMD());
    EXPECT_EQ(m_stacks[0].getNb(), 3u);
}

TEST_F(ChatMarkupTest, LongRunsOfMarkersStayPlainOrPairUp) {
    for (const char marker : {'[', '{', ']', '}'}) {
        const std::string text(1500, marker);
        const ChatMarkup parsed = parseChatMessage(text, recording());
        EXPECT_EQ(parsed.markup.toStdString(), text) << marker;
        EXPECT_TRUE(parsed.linkFunctions.empty()) << marker;
    }
    // Asterisks pair up: every four make one empty player link, up to the most links a message makes.
    std::string expected;
    for (std::size_t i = 0; i < kMaxChatLinks; ++i)
        expected += green("");
    expected += std::string(1500 - 4 * kMaxChatLinks, '*');
    const ChatMarkup stars = parseChatMessage(std::string(1500, '*'), recording());
    EXPECT_EQ(stars.markup.toStdString(), expected);
    EXPECT_EQ(stars.linkFunctions.size(), kMaxChatLinks);
    // Longer than the local server takes (another server's reply): whole and literal.
    std::string longText;
    for (int i = 0; i < 1000; ++i)
        longText += "<b>&\n";
    EXPECT_EQ(parseChatMessage(longText, recording()).markup.toStdString(),
              LinkTextLabel::escape(longText).toStdString());
    // A closing marker far away after many openers.
    const ChatMarkup late = parseChatMessage(std::string(1000, '[') + "1,1]", recording());
    EXPECT_EQ(late.markup.toStdString(), magenta(std::string(999, '[') + "1,1"));
}

// Any player can post a message: whatever its 1 500 characters hold, its markup is a few times its text and its
// links are bounded, past which the text shows as typed.
TEST_F(ChatMarkupTest, OneMessagesMarkupIsBoundedWhateverItHolds) {
    const auto repeated = [](const std::string& piece) {
        std::string text;
        while (text.size() + piece.size() <= 1500)
            text += piece;
        return text;
    };
    const std::string link = chatItemLink(goldDrill());
    struct Case {
        const char* name;
        std::string text;
        std::size_t links;
    };
    const Case cases[] = {
        {"empty item links", repeated("{}"), kMaxChatLinks},
        {"item links of junk", repeated("{" + std::string(90, 'A') + "}"), 16},
        {"real item links", repeated(link), std::min<std::size_t>(1500 / link.size(), kMaxChatLinks)},
        {"land links", repeated("[1,2]"), kMaxChatLinks},
        {"player links", repeated("**a**"), kMaxChatLinks},
        {"links and escapes", repeated("<&>[1,1]"), kMaxChatLinks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChatMarkup parsed = parseChatMessage(c.text, recording());
        EXPECT_EQ(parsed.linkFunctions.size(), c.links);
        // Each link's tags, and each character escaped at most as "&amp;".
        EXPECT_LE(parsed.markup.length(), 5 * c.text.size() + kMaxChatLinks * 40);
    }
    // Too short to be a stack: refused before any decoding; the shortest real link still reads.
    for (const char* content : {"", "e30=", "eyJuYiI6MH0="})
        EXPECT_FALSE(readChatItemLink(content).has_value()) << content;
    EXPECT_TRUE(readChatItemLink(link.substr(1, link.size() - 2)).has_value());
}

TEST(ChatInputRule, DecidesWhatTheEditBoxAsksFor) {
    using Kind = ChatInput::Kind;
    struct Case {
        const char* text;
        Kind kind;
        const char* password;
    };
    const Case cases[] = {
        {"", Kind::Nothing, ""},
        {"hello", Kind::Post, ""},
        {" hello", Kind::Post, ""},
        {"hello /moderation pw clear", Kind::Post, ""},
        {"/moderationx pw clear", Kind::Post, ""},
        {"\u00a0/moderationx", Kind::Post, ""},
        {"   ", Kind::Post, ""},
        {"/moderation pw clear", Kind::Clear, "pw"},
        {"/moderation pw clear now please", Kind::Clear, "pw"},
        {" /moderation pw clear", Kind::Clear, "pw"},
        {"\t/moderation pw clear", Kind::Clear, "pw"},
        {"\n\r\v\f /moderation pw clear", Kind::Clear, "pw"},
        {"\u00a0\u2003\u3000/moderation pä§ clear", Kind::Clear, "pä§"},
        {"/moderation  pw clear", Kind::Nothing, ""}, // the password is the empty word, "pw" the third
        {"/moderation pw clearer", Kind::Nothing, ""},
        {"/moderation pw Clear", Kind::Nothing, ""},
        {"/moderation", Kind::Nothing, ""},
        {"  /moderation", Kind::Nothing, ""},
        {"/moderation\tpw clear", Kind::Nothing, ""},
        {"/moderation\u00a0pw clear", Kind::Nothing, ""},
        {"/moderation\npw", Kind::Nothing, ""},
        {"/moderation pw", Kind::ShowDeleteBtns, "pw"},
        {" /moderation pw", Kind::ShowDeleteBtns, "pw"},
        {"/moderation pw ", Kind::Nothing, ""}, // three words, the third empty
        {"/moderation ", Kind::ShowDeleteBtns, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ChatInput input = readChatInput(gui::String(c.text));
        EXPECT_EQ(input.kind, c.kind);
        EXPECT_EQ(input.password, c.password);
    }
}

} // namespace
