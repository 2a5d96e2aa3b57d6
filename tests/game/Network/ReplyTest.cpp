// The guarded reply readers: unusable replies take the failure path, never end the program.

#include "client/ScriptedClient.hpp"

#include "Network/Reply.hpp"
#include "Utils/Base64.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using client_support::HostEvent;
using client_support::ScriptedClient;
using nlohmann::json;

TEST(Reply, ClassifiesBodies) {
    struct Case {
        const char* body;
        Reply::Kind kind;
        const char* detail; // nullptr: not checked
    };
    const Case cases[] = {
        {"", Reply::Kind::Empty, ""},
        {R"({"error":"Not enough money"})", Reply::Kind::Refusal, "Not enough money"},
        {R"({"new_price":12})", Reply::Kind::Object, ""},
        {R"({"new_offer":{"unit_price":3}})", Reply::Kind::Object, ""},
        {"[1,2]", Reply::Kind::Value, ""},
        {"\"text\"", Reply::Kind::Value, ""},
        {"nul", Reply::Kind::Malformed, nullptr},
        {"{\"a\":", Reply::Kind::Malformed, nullptr},
        // Numbers beyond a double are the parser's range error, not a syntax error.
        {R"({"money": 1e400})", Reply::Kind::Malformed, nullptr},
        {R"([-1e400])", Reply::Kind::Malformed, nullptr},
        {R"({"error":42})", Reply::Kind::Malformed, "\"error\" is not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto body = Reply::classify(c.body);
        EXPECT_EQ(body.kind, c.kind);
        if (c.detail)
            EXPECT_EQ(body.detail, c.detail);
        else
            EXPECT_FALSE(body.detail.empty());
    }
}

TEST(Reply, UnusableRepliesAreLoggedAndFail) {
    client_support::loadCatalogue();
    using Reader = std::function<void(const json&)>;
    struct Case {
        const char* body;
        Reader read;
    };
    const Reader money = [](const json& o) { Reply::u64(o, "money"); };
    const Case cases[] = {
        {"", money},
        {"nul", money},
        {"[]", money},
        {R"({"error":42})", money},
        {R"({"error":"refused"})", money},
        {R"({})", money},
        {R"({"money":1.5})", money},
        {R"({"money":"12"})", money},
        {R"({"money":-1})", money},
        {R"({"money":null})", money},
        {R"({"money":1e400})", money},
        {R"({"nb":4294967296})", [](const json& o) { Reply::u32(o, "nb"); }},
        {R"({"nb":-2147483649})", [](const json& o) { Reply::i32(o, "nb"); }},
        {R"({"ok":1})", [](const json& o) { Reply::boolean(o, "ok"); }},
        {R"({"name":5})", [](const json& o) { Reply::nullableText(o, "name"); }},
        {R"({"coo":[1]})", [](const json& o) { Reply::vector2i(o, "coo"); }},
        {R"({"coo":[1,2,3]})", [](const json& o) { Reply::vector2i(o, "coo"); }},
        {R"({"coo":[1,2.5]})", [](const json& o) { Reply::vector2i(o, "coo"); }},
        {R"({"coo":[2147483648,0]})", [](const json& o) { Reply::vector2i(o, "coo"); }},
        {R"({"t":{"us":"5"}})", [](const json& o) { Reply::time(o, "t"); }},
        {R"({"t":5})", [](const json& o) { Reply::time(o, "t"); }},
        {R"({"inv":{"items":[{"item_type_meta_data":{"item_enum":"NO_SUCH_ITEM","meta_data":[]},"nb":1}]}})",
         [](const json& o) { Reply::inventory(o, "inv"); }},
        // One count of an item of small stacks that would open 859 million stacks.
        {R"({"inv":{"items":[{"item_type_meta_data":{"item_enum":"VAN","meta_data":[]},"nb":4294967295}]}})",
         [](const json& o) { Reply::inventory(o, "inv"); }},
        {R"({"is":{"item_type_meta_data":{"item_enum":"IRON_PLATE","meta_data":[]}}})",
         [](const json& o) { Reply::stack(o, "is"); }},
        {R"({"is":{"item_type_meta_data":{"item_enum":"IRON_PLATE","meta_data":[]},"nb":-3}})",
         [](const json& o) { Reply::stack(o, "is"); }},
        {R"({"storage":{"nb_slot":2,"stacks":[{"is":5}]}})", [](const json& o) { Reply::cloudStorage(o, "storage"); }},
        {R"({"save":"not*base64"})", [](const json& o) { base64_decode(Reply::text(o, "save")); }},
        {R"({"rows":[["pseudo"]]})",
         [](const json& o) { Reply::asI64(Reply::at(Reply::at(Reply::array(o, "rows"), 0), 1), "amount"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Logging::Capture capture;
        const bool ok = Reply::guard("/test/route", [&] { c.read(Reply::expectObject(Reply::classify(c.body))); });
        EXPECT_FALSE(ok);
        const auto records = capture.records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].level, Logging::Level::Error);
        EXPECT_TRUE(records[0].message.starts_with("Unusable reply to /test/route: ")) << records[0].message;
    }
}

TEST(Reply, ReadersTakeEveryValueWithinItsWidth) {
    client_support::loadCatalogue();
    const json o = json::parse(R"({
        "u64": 18446744073709551615, "u32": 4294967295, "i64": -9223372036854775808, "i32": -2147483648,
        "f": 2, "b": false, "s": "é", "ns": null, "nu": null, "nu2": 0, "coo": [-1, 12], "t": {"us": -5},
        "is": {"item_type_meta_data": {"item_enum": "IRON_PLATE", "meta_data": [{"Unsalable": {}}]}, "nb": 7},
        "inv": {"items": [{"item_type_meta_data": {"item_enum": "COAL", "meta_data": []}, "nb": 3}], "max_slot": 2},
        "storage": {"nb_slot": 4, "stacks": [{"is": {"item_type_meta_data": {"item_enum": "COAL", "meta_data": []},
                    "nb": 3}, "status": {"ReservedBy": 9}}]}})");
    EXPECT_TRUE(Reply::guard("/test/route", [&] {
        EXPECT_EQ(Reply::u64(o, "u64"), std::numeric_limits<std::uint64_t>::max());
        EXPECT_EQ(Reply::u32(o, "u32"), std::numeric_limits<std::uint32_t>::max());
        EXPECT_EQ(Reply::i64(o, "i64"), std::numeric_limits<std::int64_t>::min());
        EXPECT_EQ(Reply::i32(o, "i32"), std::numeric_limits<std::int32_t>::min());
        EXPECT_EQ(Reply::f32(o, "f"), 2.0f);
        EXPECT_FALSE(Reply::boolean(o, "b"));
        EXPECT_EQ(Reply::text(o, "s"), "é");
        EXPECT_EQ(Reply::nullableText(o, "ns"), std::nullopt);
        EXPECT_EQ(Reply::nullableU64(o, "nu"), std::nullopt);
        EXPECT_EQ(Reply::nullableU64(o, "nu2"), std::optional<std::uint64_t>(0));
        EXPECT_EQ(Reply::vector2i(o, "coo"), sf::Vector2i(-1, 12));
        EXPECT_EQ(Reply::time(o, "t"), sf::microseconds(-5));
        const ItemStack is = Reply::stack(o, "is");
        EXPECT_EQ(is.getNb(), 7u);
        EXPECT_TRUE(is.getITMD().m_metaData.m_unsalable.has_value());
        const Inventory inv = Reply::inventory(o, "inv");
        EXPECT_EQ(inv.getMaxSlot(), std::optional<std::uint32_t>(2));
        ASSERT_EQ(inv.getItemsWithConstraint().size(), 1u);
        const CloudStorage storage = Reply::cloudStorage(o, "storage");
        EXPECT_EQ(storage.getNbSlotMax(), 4u);
        ASSERT_EQ(storage.getStacks().size(), 1u);
        EXPECT_EQ(std::get<ReservedBy>(storage.getStacks()[0].status).offerId, 9u);
    }));
}

TEST(Reply, RefusalsAndFailuresReachTheToastsUnchanged) {
    ScriptedClient sc;
    Logging::Capture capture;
    Reply::toastRefusal("<img=x.png>{} &lt;");
    EXPECT_FALSE(Reply::failInGame());
    EXPECT_EQ(sc.host().notices(), (std::vector<HostEvent>{{HostEvent::Kind::Error, "<img=x.png>{} &lt;"},
                                                           {HostEvent::Kind::Error, "Error when requesting"}}));
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Error: <img=x.png>{} &lt;"));
}

// The rule of the routes that only say whether they did the action, and where each answer leads.
TEST(Reply, AcceptanceOfAnActionReply) {
    using A = Reply::Acceptance::Kind;
    struct Case {
        const char* body;
        A kind;
        const char* detail; // nullptr: not checked
        std::vector<HostEvent> toasts;
    };
    const std::vector<Case> cases = {
        {"", A::Accepted, "", {}},
        {"{}", A::Accepted, "", {}},
        {R"({"new_money":3})", A::Accepted, "", {}},
        {R"({"error":"Not enough money"})",
         A::Refused,
         "Not enough money",
         {{HostEvent::Kind::Error, "Not enough money"}}},
        {"[1]", A::Unusable, "a JSON value that is not an object", {{HostEvent::Kind::Error, "Error when requesting"}}},
        {"<html>", A::Unusable, nullptr, {{HostEvent::Kind::Error, "Error when requesting"}}},
        {R"({"error":42})",
         A::Unusable,
         "\"error\" is not a text",
         {{HostEvent::Kind::Error, "Error when requesting"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptedClient sc;
        Logging::Capture capture;
        const Reply::Acceptance a = Reply::accepted(c.body, "/test/route");
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.ok(), c.kind == A::Accepted);
        if (c.detail) {
            EXPECT_EQ(a.detail, c.detail);
        }
        // Only an unusable reply is logged by the reading, once.
        const auto records = capture.records();
        if (c.kind == A::Unusable) {
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].level, Logging::Level::Error);
            EXPECT_EQ(records[0].message, "Unusable reply to /test/route: " + a.detail);
        } else {
            EXPECT_TRUE(records.empty());
        }
        EXPECT_TRUE(sc.host().notices().empty());
        if (!a.ok()) {
            EXPECT_FALSE(Reply::failInGame(a));
        }
        EXPECT_EQ(sc.host().notices(), c.toasts);
    }
}

TEST(Reply, AWindowShowsItsOwnTextForARefusal) {
    ScriptedClient sc;
    Logging::Capture capture;
    Reply::toastRefusal("Not enough items", "Item not available anymore");
    Reply::toastError("Already translated <b>");
    EXPECT_EQ(sc.host().notices(), (std::vector<HostEvent>{{HostEvent::Kind::Error, "Item not available anymore"},
                                                           {HostEvent::Kind::Error, "Already translated <b>"}}));
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Error: Not enough items"));
}

} // namespace
