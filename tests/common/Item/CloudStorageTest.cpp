/*
 * Checks how a storage reply is read from JSON and which of its stacks can be taken at a given
 * time. Each stack carries a status, either the time from which it is available or the offer that
 * reserves it. getValidInventory keeps the available stacks and merges them into an ordinary
 * Inventory, while getStacks still lists them all as they were sent. The small helpers at the top
 * build the JSON text, which the tests join into whole replies.
 */
#include "Item/CloudStorage.hpp"

#include "catalogue/CatalogueFixture.hpp"
#include "Item/ItemType.hpp"
#include "Utils/InputBounds.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

class CloudStorageRules : public ::testing::Test {
protected:
    // The catalogue is loaded before each test, because the item ids in the JSON are looked up in
    // it.
    void SetUp() override { catalogue_support::loadFixture(); }
};

std::string stack(const char* id, unsigned nb) {
    return R"({"item_type_meta_data": {"item_enum": ")" + std::string(id) + R"(", "meta_data": []}, "nb": )" +
           std::to_string(nb) + "}";
}

std::string availableAt(long long us) {
    return R"({"AvailableAt": {"us": )" + std::to_string(us) + "}}";
}

// Keeps the order of the stacks, so the expectations check how they were split as well as their
// totals.
std::vector<std::pair<std::string, unsigned>> namedStacksOf(const Inventory& inv) {
    std::vector<std::pair<std::string, unsigned>> out;
    for (const auto& s : inv.getItemsWithConstraint())
        out.emplace_back(s.getIT()->getTypeEnum(), s.getNb());
    return out;
}

CloudStorage parse(const std::string& stacks, unsigned nbSlot = 40) {
    return nlohmann::json::parse(R"({"nb_slot": )" + std::to_string(nbSlot) + R"(, "stacks": [)" + stacks + "]}")
        .get<CloudStorage>();
}

TEST_F(CloudStorageRules, AvailabilityStartsExactlyAtItsTime) {
    const auto storage = parse(R"({"is": )" + stack("GEAR", 60) + R"(, "status": )" + availableAt(1000) + "}");
    struct Case {
        long long now;
        bool valid;
    };
    // The bound is included: at 1000 the stack is already available, one microsecond earlier it is
    // not.
    for (const auto& c : {Case{999, false}, Case{1000, true}, Case{1001, true}}) {
        EXPECT_EQ(storage.areAllStackValid(sf::microseconds(c.now)), c.valid) << c.now;
        EXPECT_EQ(storage.getValidInventory(sf::microseconds(c.now)).getItemsWithConstraint().size(), c.valid ? 1u : 0u)
            << c.now;
    }
}

TEST_F(CloudStorageRules, ValidInventoryMergesAvailableStacks) {
    const auto storage = parse(R"({"is": )" + stack("GEAR", 60) + R"(, "status": )" + availableAt(0) + "}," +
                               R"({"is": )" + stack("SCREW", 5) + R"(, "status": {"ReservedBy": 512}},)" +
                               R"({"is": )" + stack("GEAR", 60) + R"(, "status": )" + availableAt(10) + "}," +
                               R"({"is": )" + stack("NAIL", 5) + R"(, "status": )" + availableAt(99) + "}");
    // At 50 both gear stacks are available and merge: 60 + 60 = 120, split again at the maximum of
    // 100. The screws are reserved and the nails wait until 99.
    EXPECT_EQ(namedStacksOf(storage.getValidInventory(sf::microseconds(50))),
              (std::vector<std::pair<std::string, unsigned>>{{"GEAR", 100}, {"GEAR", 20}}));
    // All the times have passed by then; the reserved stack alone keeps the answer false.
    EXPECT_FALSE(storage.areAllStackValid(sf::microseconds(1000000)));
    ASSERT_EQ(storage.getStacks().size(), 4u);
    const auto* reserved = std::get_if<ReservedBy>(&storage.getStacks()[1].status);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(reserved->offerId, 512u);
}

TEST_F(CloudStorageRules, EmptyAndReservedStorages) {
    const CloudStorage empty;
    // With no stack at all, none is unavailable, so the answer is true.
    EXPECT_TRUE(empty.areAllStackValid(sf::Time::Zero));
    EXPECT_TRUE(empty.getValidInventory(sf::Time::Zero).getItemsWithConstraint().empty());
    EXPECT_EQ(empty.getNbSlotMax(), 0u);

    const auto reserved = parse(R"({"is": )" + stack("GEAR", 1) + R"(, "status": {"ReservedBy": 3}})");
    EXPECT_FALSE(reserved.areAllStackValid(sf::Time::Zero));
    // Even 1e6 seconds later, waiting does not release a reserved stack.
    EXPECT_TRUE(reserved.getValidInventory(sf::seconds(1e6f)).getItemsWithConstraint().empty());
}

TEST_F(CloudStorageRules, StatusForms) {
    struct Case {
        const char* status;
        bool available;
        std::uint64_t offerId;
    };
    // AvailableAt wins when both keys are present. With neither, the stack counts as reserved by
    // offer 0, so an unknown status does not make it available. The last case is the largest
    // 64-bit id, which must survive without rounding.
    const std::vector<Case> cases{
        {R"({"AvailableAt": {"us": 5}, "ReservedBy": 9})", true, 0},
        {R"({})", false, 0},
        {R"({"Something": 1})", false, 0},
        {R"({"ReservedBy": 18446744073709551615})", false, 18446744073709551615ull},
    };
    for (const auto& c : cases) {
        const auto storage = parse(R"({"is": )" + stack("GEAR", 1) + R"(, "status": )" + c.status + "}");
        const auto& status = storage.getStacks().at(0).status;
        EXPECT_EQ(std::holds_alternative<AvailableAt>(status), c.available) << c.status;
        if (!c.available) {
            // std::get throws if the variant holds the other alternative, hence the test on
            // c.available before it.
            EXPECT_EQ(std::get<ReservedBy>(status).offerId, c.offerId) << c.status;
        }
    }
}

TEST_F(CloudStorageRules, StacksAreKeptAsSentBeyondTheSlotCount) {
    std::string stacks;
    for (int i = 0; i < 50; ++i)
        stacks += (i ? "," : "") + (R"({"is": )" + stack("GEAR", 1) + R"(, "status": )" + availableAt(0) + "}");
    const auto storage = parse(stacks, 40);
    // The slot count does not cut the list: 50 stacks stay in a storage of 40 slots.
    EXPECT_EQ(storage.getStacks().size(), 50u);
    EXPECT_EQ(storage.getNbSlotMax(), 40u);

    CloudStorage selection;
    // A default storage has 0 slots and still takes both stacks: addStack does not apply the slot
    // count either.
    selection.addStack(storage.getStacks()[0]);
    selection.addStack(storage.getStacks()[1]);
    EXPECT_EQ(selection.getStacks().size(), 2u);
}

TEST_F(CloudStorageRules, MalformedRepliesRaiseTheLibraryErrors) {
    const std::string ok = R"({"is": )" + stack("GEAR", 1) + R"(, "status": {}})";
    struct Case {
        std::string json;
        bool outOfRange;
    };
    // Missing keys, unknown items and values beyond their range raise out_of_range; a value of the
    // wrong JSON type raises type_error.
    const std::vector<Case> cases{
        {R"({"stacks": []})", true},
        {R"({"nb_slot": 4})", true},
        {R"({"nb_slot": 4, "stacks": [{"status": {}}]})", true},
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("GEAR", 1) + "}]}", true},
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("NOT_AN_ITEM", 1) + R"(, "status": {}}]})", true},
        // Stacks as the server splits them: within the item's maximum stack.
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("GEAR", 101) + R"(, "status": {}}]})", true},
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("VAN", 4294967295u) + R"(, "status": {}}]})", true},
        {R"({"nb_slot": "4", "stacks": []})", false},
        {R"({"nb_slot": 4, "stacks": {}})", false},
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("GEAR", 1) + R"(, "status": 3}]})", false},
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("GEAR", 1) + R"(, "status": {"ReservedBy": "x"}}]})", false},
        // Floats beyond the field's range, whose plain conversion would be undefined.
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("GEAR", 1) + R"(, "status": {"ReservedBy": 1e20}}]})", true},
        {R"({"nb_slot": 4, "stacks": [{"is": )" + stack("GEAR", 1) +
             R"(, "status": {"AvailableAt": {"us": 1.8e30}}}]})",
         true},
    };
    for (const auto& c : cases) {
        // Parsed outside the expectation, so that a mistake in the JSON text itself cannot pass
        // for a refusal.
        const auto node = nlohmann::json::parse(c.json);
        if (c.outOfRange)
            EXPECT_THROW(node.get<CloudStorage>(), nlohmann::json::out_of_range) << c.json;
        else
            EXPECT_THROW(node.get<CloudStorage>(), nlohmann::json::type_error) << c.json;
    }
    EXPECT_NO_THROW(parse(ok));
    // 100 gears are accepted where 101 are refused above: the maximum stack is included.
    EXPECT_NO_THROW(parse(R"({"is": )" + stack("GEAR", 100) + R"(, "status": {}})"));
}

TEST_F(CloudStorageRules, AReplyListsAtMostItsSlotsAndTheStacksPastThem) {
    // Tries the exact bound, then one stack more.
    for (const std::size_t extra : {std::size_t{0}, std::size_t{1}}) {
        std::string stacks;
        for (std::size_t i = 0; i < 4 + kStorageStacksOverSlots + extra; ++i)
            stacks += (i ? "," : "") + (R"({"is": )" + stack("GEAR", 100) + R"(, "status": )" + availableAt(0) + "}");
        if (extra == 0) {
            // Stacks of 100 gears are full and cannot merge, so each one sent is still counted in
            // the result.
            EXPECT_EQ(parse(stacks, 4).getValidInventory(sf::Time::Zero).getItemsWithConstraint().size(),
                      4 + kStorageStacksOverSlots);
        } else {
            EXPECT_THROW(parse(stacks, 4), nlohmann::json::out_of_range);
        }
    }
}

} // namespace
