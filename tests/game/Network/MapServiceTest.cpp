// The reader of the replies that carry the cloud storage: a refusal, an accepted reply whose storage cannot be
// read (the request was done) and a reply that is no object are told apart.

#include "client/ScriptedClient.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Utils/InputBounds.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using Kind = MapService::StorageReply::Kind;

std::string storageBody(const std::string& itemId, std::uint64_t nb = 3, std::size_t nbStacks = 1) {
    const json stack = {
        {"is", {{"item_type_meta_data", {{"item_enum", itemId}, {"meta_data", json::array()}}}, {"nb", nb}}},
        {"status", {{"AvailableAt", {{"us", 40}}}}}};
    json stacks = json::array();
    for (std::size_t i = 0; i < nbStacks; ++i)
        stacks.push_back(stack);
    return json{{"server_time", {{"us", 1000}}}, {"storage", {{"nb_slot", 20}, {"stacks", stacks}}}}.dump();
}

TEST(MapServiceStorage, ReadsTheStorageAndTellsRefusedUnreadableAndUnusableApart) {
    client_support::loadCatalogue();
    const MapService::StorageReply good = MapService::readStorage("/map/get_storage", storageBody("CHEST"));
    ASSERT_EQ(good.kind, Kind::Storage);
    EXPECT_EQ(good.serverTime, sf::microseconds(1000));
    EXPECT_EQ(good.storage.getNbSlotMax(), 20u);
    ASSERT_EQ(good.storage.getStacks().size(), 1u);
    EXPECT_EQ(good.storage.getStacks()[0].is.getNb(), 3u);
    EXPECT_EQ(good.storage.getStacks()[0].is.getITMD().getIT()->getTypeEnum(), "CHEST");
    const std::uint32_t vanStack = DataLoader::getItemType("VAN")->getMaxStack();
    const MapService::StorageReply full =
        MapService::readStorage("/map/get_storage", storageBody("VAN", vanStack, 20 + kStorageStacksOverSlots));
    ASSERT_EQ(full.kind, Kind::Storage);
    EXPECT_EQ(full.storage.getValidInventory(sf::microseconds(1000)).getItemsWithConstraint().size(),
              20 + kStorageStacksOverSlots);

    struct Case {
        const char* name;
        std::string body;
        Kind kind;
        std::string errorId;
    };
    const std::vector<Case> cases = {
        {"refusal", R"({"error":"Not enough items"})", Kind::Refused, "Not enough items"},
        {"empty body", "", Kind::AcceptedUnreadable, ""},
        {"no server time", R"({"storage":{"nb_slot":2,"stacks":[]}})", Kind::AcceptedUnreadable, ""},
        {"no storage", R"({"server_time":{"us":0}})", Kind::AcceptedUnreadable, ""},
        {"storage of the wrong shape", R"({"server_time":{"us":0},"storage":{}})", Kind::AcceptedUnreadable, ""},
        {"an unknown item", storageBody("NOT_AN_ITEM"), Kind::AcceptedUnreadable, ""},
        // The server splits its rows into stacks: merging one of billions of items would open millions of stacks.
        {"a stack above its item's maximum stack", storageBody("VAN", 4'000'000'000u), Kind::AcceptedUnreadable, ""},
        {"one item past the maximum stack", storageBody("VAN", DataLoader::getItemType("VAN")->getMaxStack() + 1),
         Kind::AcceptedUnreadable, ""},
        {"more stacks than the slots and the stacks past them", storageBody("VAN", 1, 20 + kStorageStacksOverSlots + 1),
         Kind::AcceptedUnreadable, ""},
        {"not JSON", "not json", Kind::Unusable, ""},
        {"an array", "[1,2]", Kind::Unusable, ""},
        {"an error that is no text", R"({"error":42})", Kind::Unusable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MapService::StorageReply r = MapService::readStorage("/map/remove_available_items_from_storage", c.body);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.errorId, c.errorId);
        EXPECT_TRUE(r.storage.getStacks().empty());
    }
}

} // namespace
