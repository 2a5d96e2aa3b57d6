/*
 * Gives route tests a server of their own with the accounts Alice and Bob, a token for each, and
 * helpers that build request bodies and read replies. A test sends its request through call and
 * reads the outcome with errorOf, storage or countOf.
 */
#pragma once

#include "LocalServer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace server::test {

using nlohmann::json;

inline json stackOf(const std::string& id, uint64_t n, json meta = json::array()) {
    return {{"item_type_meta_data", {{"item_enum", id}, {"meta_data", std::move(meta)}}}, {"nb", n}};
}

// An empty list gives {"items": []}.
inline json invOf(std::initializer_list<json> stacks) {
    json items = json::array();
    for (const auto& s : stacks)
        items.push_back(s);
    return {{"items", items}};
}

// A server on the small fixed world with two players.
class RouteTest : public ::testing::Test {
protected:
    RouteTest() {
        alice = srv.addAccount("alice@example.org", "Alice");
        bob = srv.addAccount("bob@example.org", "Bob");
        aliceToken = srv.tokenFor(alice);
        bobToken = srv.tokenFor(bob);
    }

    // Sends the text untouched, even if it is not JSON; nullopt means no body. A bare std::string
    // would fit both overloads, so callers wrap it in std::optional.
    Reply call(const std::string& route, const std::optional<std::string>& body, const std::string& token) {
        return srv.call(route, body, token);
    }
    Reply call(const std::string& route, const json& body, const std::string& token) {
        return srv.call(route, body.dump(), token);
    }
    json storage(const std::string& token) {
        Reply r = call("/map/get_storage", std::nullopt, token);
        EXPECT_EQ(r.status, 200);
        return json::parse(r.body)["storage"];
    }
    // The storage without the time stamps that move with the clock.
    uint64_t countOf(const std::string& token, const std::string& id) {
        // Adds up stacks with an AvailableAt status, including those whose time is still to come.
        // Reserved stacks are left out.
        uint64_t n = 0;
        const json st = storage(token);
        for (const auto& s : st["stacks"])
            if (s["is"]["item_type_meta_data"]["item_enum"] == id && s["status"].contains("AvailableAt"))
                n += s["is"]["nb"].get<uint64_t>();
        return n;
    }
    // Gives "" for an empty body too, whatever the status, so check the status where that matters.
    static std::string errorOf(const Reply& r) {
        if (r.body.empty())
            return "";
        auto j = json::parse(r.body);
        return j.is_object() && j.contains("error") ? j["error"].get<std::string>() : "";
    }

    LocalServer srv;
    uint64_t alice = 0, bob = 0;
    std::string aliceToken, bobToken;
};

} // namespace server::test
