#pragma once

#include "../Game/RouteFixture.hpp"

#include <string>

namespace server::test {

inline void setMoney(LocalServer& srv, uint64_t account, uint64_t money) {
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        auto st = tx.prepare("UPDATE accounts SET money = ? WHERE id = ?");
        st->bind(1, money).bind(2, account);
        st->run();
    });
}

// Route tests on the small world, with helpers that read an account's whole visible state.
class MarketTest : public RouteTest {
protected:
    json body(const Reply& r) { return r.body.empty() ? json() : json::parse(r.body); }

    json post(const std::string& route, const json& b, const std::string& token) {
        Reply r = call(route, b, token);
        EXPECT_EQ(r.status, 200) << route << " " << r.body;
        return body(r);
    }
    json postEmpty(const std::string& route, const std::string& token) {
        Reply r = call(route, std::nullopt, token);
        EXPECT_EQ(r.status, 200) << route << " " << r.body;
        return body(r);
    }

    // Money, storage rows, open offers and lands of the account, as its routes show them.
    json snapshot(const std::string& token) {
        return {{"money", postEmpty("/market/get_money", token)},
                {"storage", storage(token)},
                {"offers", postEmpty("/market/get_owned_waiting_offers", token)},
                {"lands", postEmpty("/world_map/get_all_map_coo_for_user", token)}};
    }

    uint64_t money(const std::string& token) { return postEmpty("/market/get_money", token)["money"].get<uint64_t>(); }

    // Count of the rows reserved by the offer.
    uint64_t reservedFor(const std::string& token, uint64_t offer) {
        uint64_t n = 0;
        const json st = storage(token);
        for (const auto& s : st["stacks"])
            if (s["status"].contains("ReservedBy") && s["status"]["ReservedBy"] == offer)
                n += s["is"]["nb"].get<uint64_t>();
        return n;
    }

    // Puts an offer from the account's main land and returns its id.
    uint64_t offer(const std::string& token, const std::string& item, uint64_t n, uint64_t price) {
        json land = postEmpty("/world_map/get_main_map_coo_for_user", token)["main_land"];
        Reply r = call("/market/put_on_market",
                       json{{"is_sold", stackOf(item, n)}, {"seller_land", land}, {"unit_price", price}}, token);
        EXPECT_EQ(errorOf(r), "") << r.body;
        json own = postEmpty("/market/get_owned_waiting_offers", token)["offers"];
        return own.empty() ? 0 : own[0]["id"].get<uint64_t>();
    }
};

} // namespace server::test
