/*
 * Holds the JSON scanner to the verdicts of nlohmann's parser and checks the raw pieces of text it
 * hands out. For a list of inputs, reference() gives the expected result, which both the scanner's
 * validity flag and the value from game::parseBody must match; nested() builds the inputs around
 * the depth limit. Further tests look at top-level members and elements, and the last one repeats
 * the comparison on a large document, intact and then damaged.
 */
#include "server/Util/JsonScan.hpp"
#include "server/Game/Routes.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace server {
namespace {

using nlohmann::json;

// What nlohmann's own parser says, with a depth callback that refuses values deeper than 64.
std::optional<json> reference(const std::string& text) {
    // Thrown from the callback to end the parse at once; returning false there would only discard
    // the value and let the parse succeed.
    struct TooDeep {};
    try {
        json::parser_callback_t cb = [](int depth, json::parse_event_t, json&) {
            // A container's start event reports the depth outside it, so an empty 65th container
            // reports 64 and passes, while a value inside it reports 65 and is refused.
            if (depth > 64)
                throw TooDeep{};
            return true;
        };
        // Syntax errors, numbers too large for a double and TooDeep all end in the catch-all below
        // as an empty result.
        return json::parse(text, cb, true);
    } catch (...) {
        return std::nullopt;
    }
}

std::string nested(int n, const std::string& inner, char open = '[', char close = ']') {
    std::string s;
    // With '{' a level is an object with the single key k: nested(2, "1", '{', '}') gives
    // {"k":{"k":1}}. An empty inner text then leaves a key without a value, which is bad grammar
    // at whatever depth.
    for (int i = 0; i < n; ++i)
        s += open == '{' ? std::string("{\"k\":") : std::string(1, open);
    s += inner;
    for (int i = 0; i < n; ++i)
        s += close;
    return s;
}

TEST(JsonScan, AgreesWithTheParserOnValidityAndValue) {
    // The rows carry no expected verdict, since reference() decides it, so a new input can simply
    // be added. The long numbers sit at range edges: 18446744073709551616 is one above the largest
    // uint64_t and becomes a double. The exponent alone does not settle overflow:
    // 17976931348623157e292 equals 1.7976931348623157e308 and still fits, 0.000001e309 is only
    // 1e303, yet 400 nines without an exponent are too large.
    const std::vector<std::string> cases = {
        // Plain values and blanks.
        "0",
        "-0",
        "12",
        "-12.5e+3",
        "1E9",
        "1e-2",
        "true",
        "false",
        "null",
        "\"\"",
        " \t\r\n[ ]\n",
        "{}",
        "{\"a\":1,\"b\":[1,2,{\"c\":null}],\"d\":\"x\"}",
        "18446744073709551616",
        "-9223372036854775809",
        "1e400",
        "-1e400",
        "1e-400",
        "1.7976931348623157e308",
        "1.8e308",
        "17976931348623157e292",
        "0.000001e309",
        std::string(400, '9'),
        // Refused grammar.
        "",
        " ",
        "01",
        "-",
        "1.",
        ".5",
        "1e",
        "+1",
        "0x10",
        "tru",
        "nul",
        "True",
        "[1,]",
        "[,1]",
        "{\"a\":1,}",
        "{\"a\" 1}",
        "{a:1}",
        "{'a':1}",
        "[1 2]",
        "[0,0]x",
        "1 2",
        "[",
        "]",
        "{\"a\":1",
        "\"abc",
        "[0,0]\0",
        // Strings: escapes, UTF-8, control characters.
        "\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"",
        "\"\\u00e9\\u0000\"",
        "\"\\ud83d\\ude00\"",
        "\"\\ud83d\"",
        "\"\\ude00\"",
        "\"\\ud83d\\u0041\"",
        "\"\\u12\"",
        "\"\\x41\"",
        "\"\\\"",
        "\"tab\there\"",
        "\"\x01\"",
        "\"\xc3\xa9\"",
        "\"\xe2\x82\xac\"",
        "\"\xf0\x9f\x98\x80\"",
        "\"\xff\"",
        "\"\xc0\xaf\"",
        "\"\xc3\"",
        "\"\xe0\x80\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xf5\x80\x80\x80\"",
        "\"\x80\"",
        "\"\xef\xbf\xbf\"",
        "\"\xf4\x8f\xbf\xbf\"",
        // A byte order mark is skipped only at the very start.
        "\xef\xbb\xbf[1]",
        "\xef\xbb[1]",
        " \xef\xbb\xbf[1]",
        // Keys: escapes, duplicates (the last one wins), non-string keys.
        "{\"s\\u0061ve\":\"x\",\"save\":\"y\"}",
        "{\"a\":1,\"a\":2}",
        "{1:2}",
        "{\"a\":\"\\u00e9\"}",
        // Depth: 64 containers around a value pass, 65 do not; an empty 65th container passes.
        nested(64, "1"),
        nested(65, "1"),
        nested(65, ""),
        nested(66, ""),
        nested(64, "", '{', '}'),
        nested(65, "", '{', '}'),
        nested(63, "{\"k\":1}"),
        nested(64, "{\"k\":1}"),
        nested(64, "{}"),
    };
    for (const std::string& text : cases) {
        std::optional<json> want = reference(text);
        EXPECT_EQ(jsonscan::scan(text, 64).valid, want.has_value()) << "input: " << json(text).dump();
        // Two empty optionals compare equal, so this line also demands that parseBody refuses
        // whatever the reference refuses.
        EXPECT_EQ(game::parseBody(text), want) << "input: " << json(text).dump();
    }
}

TEST(JsonScan, GivesTopLevelMembersAsTheyStand) {
    const std::string text = " {\"save\" : \"QUJD\", \"coo_land\":[ 1 , -2 ],\"e\\u0073c\":\"a\\nb\",\"n\":{}} ";
    jsonscan::Scan s = jsonscan::scan(text, 64);
    ASSERT_TRUE(s.valid);
    ASSERT_TRUE(s.isObject);
    ASSERT_EQ(s.members.size(), 4u);
    EXPECT_EQ(s.members[0].key, "save");
    // The value is the source text with its quotes; blanks around it are dropped, while those
    // inside the array below are kept.
    EXPECT_EQ(s.members[0].value, "\"QUJD\"");
    // True for a string without escapes, whose content can be taken straight from between the
    // quotes. The escaped string and the array below give false.
    EXPECT_TRUE(s.members[0].plainString);
    EXPECT_EQ(s.members[1].key, "coo_land");
    EXPECT_EQ(s.members[1].value, "[ 1 , -2 ]");
    EXPECT_FALSE(s.members[1].plainString);
    EXPECT_EQ(s.members[2].key, "esc");
    EXPECT_EQ(s.members[2].value, "\"a\\nb\"");
    EXPECT_FALSE(s.members[2].plainString);
    EXPECT_EQ(s.members[3].value, "{}");

    EXPECT_FALSE(jsonscan::scan("[{\"a\":1}]", 64).isObject);
    jsonscan::Scan broken = jsonscan::scan("{\"a\":1,\"b\":}", 64);
    EXPECT_FALSE(broken.valid);
    // Member a was complete before the error at b, but an invalid text yields no members at all.
    EXPECT_TRUE(broken.members.empty());
}

TEST(JsonScan, GivesTopLevelElementsAsTheyStand) {
    jsonscan::Scan s = jsonscan::scan(" [ {\"a\" : [1, 2]} ,\"x,]\", [[]],-1.5e3 ,null] ", 64);
    ASSERT_TRUE(s.valid);
    EXPECT_TRUE(s.isArray);
    EXPECT_FALSE(s.isObject);
    EXPECT_TRUE(s.members.empty());
    // The comma and bracket inside "x,]" do not split or end the array, nested arrays stay in one
    // piece, and -1.5e3 keeps its spelling.
    EXPECT_EQ(s.elements, (std::vector<std::string_view>{"{\"a\" : [1, 2]}", "\"x,]\"", "[[]]", "-1.5e3", "null"}));

    EXPECT_TRUE(jsonscan::scan("[]", 64).elements.empty());
    EXPECT_TRUE(jsonscan::scan("{\"a\":[1]}", 64).elements.empty()) << "only the top level's elements";
    // The elements of a named member: its last occurrence at the top level, only when an array.
    jsonscan::Scan named = jsonscan::scan(R"({"e":[1],"x":[2],"e":[3, {"e":[4]}]})", 64, "e");
    // The second top-level e wins over [1], and the e inside its last element is not searched.
    EXPECT_EQ(named.elements, (std::vector<std::string_view>{"3", "{\"e\":[4]}"}));
    // The later e is a number and still hides the earlier array, so there is no falling back to
    // [1].
    EXPECT_TRUE(jsonscan::scan(R"({"e":[1],"e":5})", 64, "e").elements.empty());
    jsonscan::Scan broken = jsonscan::scan("[1,2,", 64);
    EXPECT_FALSE(broken.valid);
    EXPECT_TRUE(broken.elements.empty());
}

TEST(JsonScan, ChecksALargeSaveLikeTheParser) {
    json doc = {{"tile_map", {{"nb_col", 2}}}, {"belt_paths", json::array()}, {"random_state", {1u, 2u}}};
    json entities = json::array();
    // Fractions, a two-byte letter, backslashes and quotes recur through the text, so the large
    // input also covers number, UTF-8 and escape handling.
    for (int i = 0; i < 20000; ++i)
        entities.push_back({{"id", i}, {"pos", {i * 0.25, -i * 1e-3}}, {"name", "caf\xc3\xa9 \\ \"q\""}});
    doc["entities"] = entities;
    std::string text = doc.dump();
    EXPECT_TRUE(jsonscan::scan(text, 64).valid);
    EXPECT_EQ(game::parseBody(text), doc);
    // Overwrites one byte in the middle with a control character. Where it lands depends on the
    // dumped text, so the expected verdict is again taken from the reference parser.
    text[text.size() / 2] = '\x01';
    EXPECT_EQ(jsonscan::scan(text, 64).valid, reference(text).has_value());
}

} // namespace
} // namespace server
