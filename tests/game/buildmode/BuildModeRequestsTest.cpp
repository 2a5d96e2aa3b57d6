#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Systems/BuildModeRequests.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

using client_support::reply;
using client_support::ScriptedClient;
using land_support::item;
namespace BR = Systems::BuildModeRequests;
using json = nlohmann::json;

namespace {

std::string storageBody(const std::string& id, std::uint32_t nb) {
    return json{
        {"server_time", {{"us", 100}}},
        {"storage",
         {{"nb_slot", 10},
          {"stacks", json::array({{{"is", ItemStack(item(id), nb)}, {"status", {{"AvailableAt", {{"us", 0}}}}}}})}}}}
        .dump();
}

class BuildModeRequests : public ::testing::Test {
protected:
    void SetUp() override {
        land_support::prepareProcess();
        LanguageManager::loadLanguage("english");
    }

    // Runs the chain to its end, answering its one request with `body`.
    void run(const LinkedRequests& lr, const std::string& route, const std::string& body) {
        sc.answer(route, reply(200, body));
        GameClient::get()->request(lr);
        for (int i = 0; i < 5; ++i)
            GameClient::get()->handleReplies();
    }

    ScriptedClient sc;
    std::shared_ptr<int> token = std::make_shared<int>(0);
    int guiEnabled = 0;
    int refused = 0;
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> shown;

    BR::StorageHandlers handlers() {
        return {[this] { ++guiEnabled; },
                [this](const Inventory& content) {
                    auto& s = shown.emplace_back();
                    for (const ItemStack& st : content.getItemsWithConstraint())
                        s.emplace_back(st.getIT()->getTypeEnum(), st.getNb());
                },
                [this] { ++refused; }};
    }
};

TEST_F(BuildModeRequests, RepliesFillTheStripOrShowTheRequestsRefusal) {
    struct Case {
        const char* name;
        bool take;
        std::string body;
        std::size_t shownCount;
        std::vector<std::string> toasts;
    };
    const std::vector<Case> cases = {
        {"fetched", false, storageBody("BELT", 95), 1, {}},
        {"fetch refused", false, R"({"error":"Not logged"})", 0, {"Error in getting storage"}},
        {"fetch unusable", false, "<html>", 0, {"Error in getting storage"}},
        {"taken", true, storageBody("BELT", 95), 1, {}},
        {"take refused", true, R"({"error":"Not enough items"})", 0, {"Item not available anymore"}},
        {"take without storage", true, R"({"server_time":{"us":1}})", 0, {"Item not available anymore"}},
        {"take of an unknown item",
         true,
         [] {
             std::string b = storageBody("BELT", 1);
             return b.replace(b.find("BELT"), 4, "NOT_AN_ITEM");
         }(),
         0,
         {"Item not available anymore"}},
    };
    for (const Case& c : cases) {
        sc.host().clear();
        shown.clear();
        guiEnabled = 0;
        refused = 0;
        const std::size_t before = sc.count();
        if (c.take)
            run(BR::takeItems(Inventory({ItemStack(item("BELT"), 5)}, std::nullopt), token, handlers()),
                "/map/remove_available_items_from_storage", c.body);
        else
            run(BR::fetchStorage(token, handlers()), "/map/get_storage", c.body);
        ASSERT_EQ(sc.count(), before + 1) << c.name;
        EXPECT_EQ(guiEnabled, 1) << c.name;
        EXPECT_EQ(refused, c.shownCount == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(shown.size(), c.shownCount) << c.name;
        EXPECT_EQ(sc.host().errors(), c.toasts) << c.name;
    }
    // The items taken travel as {"inv": ...}: one stack of 5 belts.
    const http::Request take = sc.requests()[3];
    ASSERT_TRUE(take.body.has_value());
    EXPECT_EQ(json::parse(*take.body), json({{"inv", Inventory({ItemStack(item("BELT"), 5)}, std::nullopt)}}));
}

TEST_F(BuildModeRequests, AReplyAfterBuildModeWasLeftOnlyToastsAndLogs) {
    sc.hold("/map/remove_available_items_from_storage");
    GameClient::get()->request(BR::takeItems(Inventory({ItemStack(item("BELT"), 1)}, std::nullopt), token, handlers()));
    GameClient::get()->handleReplies();
    token.reset();
    sc.complete(0, 200, storageBody("BELT", 4));
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    EXPECT_EQ(guiEnabled, 0);
    EXPECT_TRUE(shown.empty());

    sc.hold("/map/get_storage");
    GameClient::get()->request(BR::fetchStorage(std::weak_ptr<const void>(), handlers()));
    GameClient::get()->handleReplies();
    sc.complete(1, 200, R"({"error":"Not logged"})");
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    EXPECT_EQ(guiEnabled, 0);
    EXPECT_EQ(sc.host().errors(), std::vector<std::string>{"Error in getting storage"});
}

TEST_F(BuildModeRequests, SlotsAreSentBareAndTheirRefusalIsShown) {
    run(BR::addSlots(3), "/map/add_storage_slot", R"({"error":"Not enough warehouses"})");
    ASSERT_EQ(sc.count(), 1u);
    EXPECT_EQ(sc.requests()[0].body, std::optional<std::string>("3"));
    EXPECT_EQ(sc.host().errors(), std::vector<std::string>{"Not enough warehouses"});
    sc.host().clear();
    run(BR::addSlots(0), "/map/add_storage_slot", "");
    EXPECT_EQ(sc.requests()[1].body, std::optional<std::string>("0"));
    EXPECT_TRUE(sc.host().errors().empty());
}

} // namespace
