/*
 * Sends requests to the map, storage and save routes of a server held in the test process, then
 * checks the reply and the state left behind. A save travels as JSON inside gzip inside base64:
 * tests take one from /map/get_map, decode it, change one part, encode it again and post it to
 * /map/save_map. Refused or failed requests are mostly followed by a second read, which must equal
 * the one taken before. Where no route can set up a state, rows are written straight to the
 * database or the server clock is moved. GoogleTest builds a new fixture per test, so amounts such
 * as the 50 coal are full again in the next one.
 */
#include "server/Game/Storage.hpp"
#include "RouteFixture.hpp"
#include "Utils/Base64.hpp"
#include "Utils/InputBounds.hpp"
#include "zstream/zstream.hpp"

#include <future>
#include <thread>

namespace server::test {
namespace {

// Undoes encodeSave. The result of the strict base64 decoder is dereferenced without a check, so
// only text known to be valid may come in here, such as a save the server has just returned.
json decodeSave(const std::string& b64) {
    return json::parse(zstream::decompress(*base64_decode_strict(b64)));
}
// The server gives a stored save back as the text it received, so the string returned here can be
// compared directly with a later /map/get_map reply.
std::string encodeSave(const json& doc) {
    return base64_encode(zstream::gzip(doc.dump()));
}
// The body is joined by hand so that broken save texts reach the route unchanged. The text is not
// escaped, so it must hold no quote or backslash; base64 has neither.
std::string saveBody(int x, int y, const std::string& b64) {
    return "{\"coo_land\": [" + std::to_string(x) + "," + std::to_string(y) + "],\n\"save\":\"" + b64 + "\"}";
}

TEST_F(RouteTest, GetMapGivesTheSaveAndTheOfflineFrames) {
    Reply r = call("/map/get_map", json::parse("[0,0]"), aliceToken);
    ASSERT_EQ(r.status, 200);
    auto j = json::parse(r.body);
    EXPECT_EQ(j["nb_frame_offline"], 0);
    EXPECT_EQ(j["offline_sold_items"], json::parse(R"({"items":[]})"));
    EXPECT_EQ(j["offline_sold_price"], 0);
    json doc = decodeSave(j["save"]);
    EXPECT_EQ(doc["tile_map"]["nb_col"], 20);
    // 20 columns by 18 rows, 360 tiles in one flat array.
    EXPECT_EQ(doc["tile_map"]["tiles"].size(), 20u * 18u);
    EXPECT_EQ(doc["entities"].size(), 15u); // TREE 12 + ROCK 3 in the world file

    // The clock counts microseconds, so this is ten seconds. 500 frames for it means one frame per
    // 20 000 microseconds, or 50 a second.
    srv.clock().advance(10'000'000);
    EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["nb_frame_offline"], 500);
    // A visited land counts from its owner's last save; a land without owner gives 0.
    EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,0]"), bobToken).body)["nb_frame_offline"], 500);
    EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,1]"), bobToken).body)["nb_frame_offline"], 0);
    // Clamped to 32 bits after a long absence.
    srv.clock().advance(int64_t(1) << 60);
    // 2^60 microseconds at 20 000 a frame is about 5.8e13 frames, far over the 32-bit maximum of
    // 4294967295. The token is issued after the jump, so the calls below do not depend on how long
    // an earlier one lasts.
    const std::string fresh = srv.tokenFor(alice);
    EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,0]"), fresh).body)["nb_frame_offline"], 4294967295u);

    struct Case {
        const char* body;
        int status;
    };
    // Bodies of the wrong shape give 400, while well-formed coordinates without a land give 404.
    // The two large numbers mark the edge of a signed 32-bit integer: 2147483648 is one too many
    // and is malformed, but -2147483648 still fits and is merely a place with no land.
    const Case cases[] = {{"[5,5]", 404},          {"[0]", 400},        {"[0,0,0]", 400}, {"[0.0,0]", 400},
                          {"[2147483648,0]", 400}, {R"({"x":0})", 400}, {"", 400},        {"[-2147483648,0]", 404}};
    for (const auto& c : cases) {
        Reply bad = call("/map/get_map", std::optional<std::string>(c.body), fresh);
        EXPECT_EQ(bad.status, c.status) << c.body;
        // A missing land is told by the status alone, so its body must be empty.
        if (c.status == 404) {
            EXPECT_EQ(bad.body, "") << c.body;
        }
    }
}

// Reading a land as its owner hands over the sales made since the last such read and uses them up,
// so the order of the get_map calls below matters.
TEST_F(RouteTest, OfflineSalesAreReportedOnce) {
    // Writes a finished sale straight into the trades table, with Alice as the seller. The unit
    // price is fixed at 1 and does not match the total, which shows which of the two columns the
    // reply adds up.
    auto sale = [&](int64_t landId, const std::string& key, int count, int64_t total) {
        db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
            auto st = tx.prepare("INSERT INTO trades (kind, seller, item_key, count, unit_price, total, seller_land, "
                                 "time_us) VALUES ('automatic', ?, ?, ?, 1, ?, ?, 0)");
            st->bind(1, alice).bind(2, key).bind(3, count).bind(4, total).bind(5, landId);
            st->run();
        });
    };
    // The sales refer to a land by its row id, so the id is looked up from the coordinates that
    // the route takes.
    int64_t landId = db::withTransaction(srv.ctx().db, db::Mode::Read, [&](db::Transaction& tx) {
        auto st = tx.prepare("SELECT id FROM lands WHERE q = 0 AND r = 0");
        st->step();
        return st->getInt(0);
    });
    const std::string coal = items::plainKey("COAL");
    sale(landId, coal, 3, 30);
    sale(landId, coal, 2, 25);
    sale(landId, items::plainKey("BELT"), 1, 7);
    sale(landId + 1, coal, 9, 90); // another land
    auto j = json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body);
    // 30 + 25 + 7 = 62, taken from the totals; the unit prices would give only 6. The 90 of the
    // other land stays out.
    EXPECT_EQ(j["offline_sold_price"], 62);
    // The two coal sales of 3 and 2 are merged into one stack of 5, in front of the belt.
    EXPECT_EQ(j["offline_sold_items"], json({{"items", {stackOf("COAL", 5), stackOf("BELT", 1)}}}));
    auto again = json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body);
    EXPECT_EQ(again["offline_sold_price"], 0);
    // A visitor never collects the owner's sales.
    sale(landId, coal, 1, 10);
    // Bob's read must neither show the sale nor use it up: Alice still gets the 10 on the next
    // line.
    EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,0]"), bobToken).body)["offline_sold_price"], 0);
    EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["offline_sold_price"], 10);
}

// Sends one save per way of being refused, each differing from an acceptable request in one
// respect, and ends with the save that is accepted.
TEST_F(RouteTest, SaveMapChecksInOrderAndKeepsTheText) {
    const std::string original = json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["save"];
    json doc = decodeSave(original);
    json moved = doc;
    // Moving one entity is an allowed change, and it makes the new save differ from the stored
    // one, so the final comparison can tell which of them is kept.
    moved["entities"][0]["c_resource"]["pos"][0] = 100.5;
    const std::string good = encodeSave(moved);

    json changedTile = doc;
    // Picks a ground that differs from whatever the first tile holds, so the case does not depend
    // on the world file.
    changedTile["tile_map"]["tiles"][0] = changedTile["tile_map"]["tiles"][0] == "Water" ? "Grass" : "Water";
    json noBelts = doc;
    noBelts.erase("belt_paths");
    json badState = doc;
    badState["random_state"] = {1, -1};
    json entitiesObject = doc;
    entitiesObject["entities"] = json::object();
    json tooDeep = doc;
    // Starting from an empty array, 70 wraps give 71 nested arrays. json::array is spelled out
    // because braces around a single json value may copy it instead of wrapping it, depending on
    // the compiler.
    json nest = json::array();
    for (int i = 0; i < 70; ++i)
        nest = json::array({nest});
    tooDeep["belt_paths"] = nest;
    // A megabyte past the limit: a wrong trailer is found only at the end, so one byte past could read as invalid.
    const std::string bombGz = zstream::gzip(std::string(kMaxSaveBytes + (1u << 20), ' '));
    const std::string bomb = base64_encode(bombGz);
    // The same gzip data with another size in its trailer.
    auto withTrailer = [](std::string gz, uint32_t size) {
        // A gzip member ends with its uncompressed size in four bytes, lowest byte first. A size
        // of 100 is written as 100, 0, 0, 0. The data must be at least four bytes long.
        for (size_t i = 0; i < 4; ++i)
            gz[gz.size() - 4 + i] = static_cast<char>(size >> (8 * i));
        return base64_encode(gz);
    };
    const std::string goodGz = zstream::gzip(moved.dump());
    // The true uncompressed size, so that one more and one less are both false trailers on
    // otherwise good data.
    const auto goodSize = static_cast<uint32_t>(moved.dump().size());

    struct Case {
        const char* what;
        std::string body;
        int status;
        const char* error;
    };
    // Rule violations come back as status 200 with an error text; only bodies with wrongly typed
    // fields give 400. The land cases carry the good save, so nothing but the land can be the
    // cause. "-_-_" has a valid length but uses letters of the URL alphabet only. The bomb
    // claiming 100 bytes must still count as too large, so the limit can't rest on the trailer.
    // Two members in a row are legal gzip, yet refused here even though the second is empty.
    const Case cases[] = {
        {"other's land", saveBody(-1, 0, good), 200, "You don't own this land"},
        {"ownerless land", saveBody(0, 1, good), 200, "You don't own this land"},
        {"not a land", saveBody(9, 9, good), 200, "Land not found"},
        {"bad base64", saveBody(0, 0, "abc"), 200, "Invalid save"},
        {"url-safe base64", saveBody(0, 0, "-_-_"), 200, "Invalid save"},
        {"not gzip", saveBody(0, 0, base64_encode("hello")), 200, "Invalid save"},
        {"not an object", saveBody(0, 0, encodeSave(json::array())), 200, "Invalid save"},
        {"no belt_paths", saveBody(0, 0, encodeSave(noBelts)), 200, "Invalid save"},
        {"entities an object", saveBody(0, 0, encodeSave(entitiesObject)), 200, "Invalid save"},
        {"nested too deep", saveBody(0, 0, encodeSave(tooDeep)), 200, "Invalid save"},
        {"trailing text", saveBody(0, 0, base64_encode(zstream::gzip(doc.dump() + "x"))), 200, "Invalid save"},
        {"negative random word", saveBody(0, 0, encodeSave(badState)), 200, "Invalid save"},
        {"gzip bomb", saveBody(0, 0, bomb), 200, "Save too large"},
        {"gzip bomb with a small trailer", saveBody(0, 0, withTrailer(bombGz, 100)), 200, "Save too large"},
        {"trailer above the content", saveBody(0, 0, withTrailer(goodGz, goodSize + 1)), 200, "Invalid save"},
        {"trailer below the content", saveBody(0, 0, withTrailer(goodGz, goodSize - 1)), 200, "Invalid save"},
        {"two gzip members", saveBody(0, 0, base64_encode(zstream::gzip(doc.dump()) + zstream::gzip(""))), 200,
         "Invalid save"},
        {"changed ground", saveBody(0, 0, encodeSave(changedTile)), 200, "The ground of a land can't change"},
        {"save not text", R"({"coo_land":[0,0],"save":5})", 400, "Bad request"},
        {"coordinates floats", R"({"coo_land":[0.5,0],"save":""})", 400, "Bad request"},
    };
    // The stored save is read after each refusal, so a case that stored something by mistake fails
    // under its own name and not in a later one.
    for (const auto& c : cases) {
        Reply r = call("/map/save_map", std::optional<std::string>(c.body), aliceToken);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(errorOf(r), c.error) << c.what;
        EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["save"], original) << c.what;
    }
    // Five seconds are 250 frames, which the last check would see if the accepted save did not
    // restart the count.
    srv.clock().advance(5'000'000);
    Reply ok = call("/map/save_map", std::optional<std::string>(saveBody(0, 0, good)), aliceToken);
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "");
    auto after = json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body);
    // The stored text equals the sent text character for character, so the server does not encode
    // the save anew.
    EXPECT_EQ(after["save"], good);
    EXPECT_EQ(after["nb_frame_offline"], 0); // the last save time moved to now
}

// A save being decoded and checked holds no write lock: another player's one-row write is done
// and seen while the check is held, and the save is stored once it goes on.
TEST_F(RouteTest, ASaveBeingCheckedLetsOtherWritesThrough) {
    const std::string original = json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["save"];
    json moved = decodeSave(original);
    moved["entities"][0]["c_resource"]["pos"][0] = 100.5;
    const std::string good = encodeSave(moved);

    // Two signals that fix the order of the threads: "checking" tells the test that the save has
    // reached its check, and "release" lets the check go on.
    std::promise<void> checking, release;
    std::shared_future<void> released = release.get_future().share();
    // The hook runs in the thread that serves the save and blocks there. It holds its own copy of
    // the shared future.
    srv.ctx().onSaveCheck = [&, released](uint64_t account) {
        // Other accounts pass straight through. For Alice the hook may run only once, because
        // setting a promise a second time throws.
        if (account != alice)
            return;
        checking.set_value();
        released.wait();
    };
    // Written by the saver thread and read only after join, so it needs no lock.
    Reply saved;
    std::thread saver(
        [&] { saved = call("/map/save_map", std::optional<std::string>(saveBody(0, 0, good)), aliceToken); });
    // Without this wait Bob's request could be done before the save has begun, and the test would
    // prove nothing. It blocks for good if the hook is never reached.
    checking.get_future().wait();
    const json coal = {{"item_enum", "COAL"}, {"meta_data", json::array()}};
    // The save is now stopped inside its check. If it held the write lock, this request could not
    // succeed before the release below.
    const Reply demand = call("/market/set_public_demand", coal, bobToken);
    const Reply seen = call("/market/get_public_demand", std::nullopt, aliceToken);
    // Must come before join: the saver is waiting for this signal, so the other order would
    // deadlock.
    release.set_value();
    saver.join();
    // The hook refers to local variables of this test and would set its promise again on another
    // save by Alice, so it is taken out once the thread is done.
    srv.ctx().onSaveCheck = nullptr;

    EXPECT_EQ(demand.status, 200);
    EXPECT_EQ(demand.body, "");
    ASSERT_EQ(seen.status, 200);
    EXPECT_EQ(json::parse(seen.body)["public_demand"], json::array({coal}));
    EXPECT_EQ(saved.status, 200);
    EXPECT_EQ(saved.body, "");
    EXPECT_EQ(json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["save"], good);
}

// An inventory is added or removed as a whole or not at all: after each refusal the complete
// storage must equal the one read at the start.
TEST_F(RouteTest, StorageRemoveAndAddAreWhole) {
    const json before = storage(aliceToken);
    struct Case {
        const char* what;
        const char* route;
        json inv;
        const char* error;
    };
    // Alice starts with 50 coal, so 51 is one too many. The split case asks for 30 + 21 = 51 in
    // two stacks with a belt between them: each stack alone could be served, so the route has to
    // add up equal items first. Coal with metadata counts as another item than plain coal. In the
    // slot case 50 coal tops up the partial stack, and 2900 stone needs 29 new stacks where 28 are
    // free.
    const Case cases[] = {
        {"one more than available", "/map/remove_available_items_from_storage", invOf({stackOf("COAL", 51)}),
         "Item not available anymore"},
        {"split over stacks, too many", "/map/remove_available_items_from_storage",
         invOf({stackOf("COAL", 30), stackOf("BELT", 1), stackOf("COAL", 21)}), "Item not available anymore"},
        {"item not held", "/map/remove_available_items_from_storage", invOf({stackOf("JET", 1)}),
         "Item not available anymore"},
        {"other metadata", "/map/remove_available_items_from_storage",
         invOf({stackOf("COAL", 1, json::parse(R"([{"Unsalable":{}}])"))}), "Item not available anymore"},
        {"more stacks than free slots", "/map/add_available_items_in_storage",
         invOf({stackOf("COAL", 50), stackOf("STONE", 2900)}), "Not enough space in cloud storage"},
        {"unknown item", "/map/add_available_items_in_storage", invOf({stackOf("GHOST", 1)}), "Unknown item"},
        {"invalid item", "/map/add_available_items_in_storage", invOf({stackOf("COAL", 0)}), "Invalid item"},
    };
    for (const auto& c : cases) {
        Reply r = call(c.route, json{{"inv", c.inv}}, aliceToken);
        EXPECT_EQ(errorOf(r), c.error) << c.what;
        EXPECT_EQ(storage(aliceToken), before) << c.what;
    }
    // The wrong field name makes the request malformed, which is status 400 and not an error text.
    EXPECT_EQ(call("/map/add_available_items_in_storage", std::optional<std::string>(R"({"inventory":{"items":[]}})"),
                   aliceToken)
                  .status,
              400);

    // Exactly filling the free slots passes; topping up a partial stack passes while full.
    Reply fill = call("/map/add_available_items_in_storage",
                      json{{"inv", invOf({stackOf("COAL", 50), stackOf("STONE", 2800)})}}, aliceToken);
    ASSERT_EQ(errorOf(fill), "");
    EXPECT_EQ(json::parse(fill.body)["storage"]["stacks"].size(), 40u);
    // With all 40 slots taken, even a single belt is refused, as it would need a stack of its own.
    EXPECT_EQ(
        errorOf(call("/map/add_available_items_in_storage", json{{"inv", invOf({stackOf("BELT", 1)})}}, aliceToken)),
        "Not enough space in cloud storage");
    // The 50 coal from the start and the 50 added above come out in one request.
    Reply removed =
        call("/map/remove_available_items_from_storage", json{{"inv", invOf({stackOf("COAL", 100)})}}, aliceToken);
    ASSERT_EQ(errorOf(removed), "");
    EXPECT_EQ(countOf(aliceToken, "COAL"), 0u);
}

// Storage is kept as one row per item and status and is cut into stacks of 100 only for the reply.
// Rows whose time has come are merged into the available one.
TEST_F(RouteTest, StorageShowsRowsAsStacksAndSettlesDueRows) {
    int64_t now = srv.clock().nowUs();
    db::withTransaction(srv.ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        // Clears the starting items, so that the stack positions checked below are exact.
        tx.prepare("DELETE FROM storage_rows")->run();
        game::storage::addToRow(tx, alice, items::plainKey("COAL"), game::storage::kAvailableAt, now + 1000, 30);
        game::storage::addToRow(tx, alice, items::plainKey("COAL"), game::storage::kAvailableAt, 0, 250);
        game::storage::addToRow(tx, alice, items::plainKey("BELT"), game::storage::kReservedBy, 77, 5);
    });
    auto st = storage(aliceToken);
    // One stack of 30 waiting coal, then 250 available coal as 100, 100 and 50, then one stack of
    // 5 reserved belts.
    ASSERT_EQ(st["stacks"].size(), 5u);
    EXPECT_EQ(st["stacks"][0]["status"], json::parse(R"({"AvailableAt":{"us":)" + std::to_string(now + 1000) + "}}"));
    EXPECT_EQ(st["stacks"][1]["is"]["nb"], 100);
    EXPECT_EQ(st["stacks"][3]["is"]["nb"], 50);
    EXPECT_EQ(st["stacks"][4]["status"], json::parse(R"({"ReservedBy":77})"));
    // Neither waiting nor reserved rows can be taken.
    EXPECT_EQ(errorOf(call("/map/remove_available_items_from_storage", json{{"inv", invOf({stackOf("COAL", 251)})}},
                           aliceToken)),
              "Item not available anymore");
    EXPECT_EQ(errorOf(call("/map/remove_available_items_from_storage", json{{"inv", invOf({stackOf("BELT", 1)})}},
                           aliceToken)),
              "Item not available anymore");
    // Moves the clock exactly to the time of the waiting row, which must already count as due.
    srv.clock().advance(1000);
    auto settled = storage(aliceToken);
    EXPECT_EQ(settled["stacks"].size(), 4u); // 280 coal in one available-now row, then the reserved belts
    // 30 + 250 = 280 coal, shown as 100, 100 and 80.
    EXPECT_EQ(settled["stacks"][2]["is"]["nb"], 80);
    EXPECT_EQ(settled["stacks"][0]["status"]["AvailableAt"]["us"], 0);
    EXPECT_EQ(errorOf(call("/map/remove_available_items_from_storage", json{{"inv", invOf({stackOf("COAL", 280)})}},
                           aliceToken)),
              "");
}

// A swap takes one held skin or dye and gives one of the same kind.
TEST_F(RouteTest, SwapReplacesOneSkinOrDye) {
    ASSERT_EQ(errorOf(call("/map/add_available_items_in_storage",
                           json{{"inv", invOf({stackOf("SKIN_GOLD", 1), stackOf("DYE_RED", 1)})}}, aliceToken)),
              "");
    const json before = storage(aliceToken);
    struct Case {
        const char* what;
        json add, remove;
        const char* error;
    };
    // The first four cases break the form of a swap: mixed kinds, a count above one, an item that
    // is neither skin nor dye, and an empty side. The last has a valid form and fails only because
    // the skin to remove is not in the storage.
    const Case cases[] = {
        {"skin for dye", invOf({stackOf("SKIN_WOOD", 1)}), invOf({stackOf("DYE_RED", 1)}), "Invalid item"},
        {"two skins", invOf({stackOf("SKIN_WOOD", 2)}), invOf({stackOf("SKIN_GOLD", 1)}), "Invalid item"},
        {"not a skin", invOf({stackOf("COAL", 1)}), invOf({stackOf("COAL", 1)}), "Invalid item"},
        {"empty side", invOf({}), invOf({stackOf("SKIN_GOLD", 1)}), "Invalid item"},
        {"skin not held", invOf({stackOf("SKIN_GOLD", 1)}), invOf({stackOf("SKIN_BONE", 1)}),
         "Item not available anymore"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf(call("/map/swap_available_items_from_storage",
                               json{{"inv_to_add", c.add}, {"inv_to_remove", c.remove}}, aliceToken)),
                  c.error)
            << c.what;
        EXPECT_EQ(storage(aliceToken), before) << c.what;
    }
    EXPECT_EQ(call("/map/swap_available_items_from_storage", json{{"inv_to_add", invOf({})}}, aliceToken).status, 400);
    // Alice holds no SKIN_WOOD before this, so the added skin is not taken from her storage; only
    // the removed one is.
    Reply ok = call(
        "/map/swap_available_items_from_storage",
        json{{"inv_to_add", invOf({stackOf("SKIN_WOOD", 1)})}, {"inv_to_remove", invOf({stackOf("SKIN_GOLD", 1)})}},
        aliceToken);
    EXPECT_EQ(errorOf(ok), "");
    EXPECT_EQ(countOf(aliceToken, "SKIN_GOLD"), 0u);
    EXPECT_EQ(countOf(aliceToken, "SKIN_WOOD"), 1u);
}

// Makes the database fail at one statement after another within a request. Whatever the position,
// the reply must be an empty 500 and the state must stay as it was.
TEST_F(RouteTest, FailureInsideARequestChangesNothing) {
    const std::string save = json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["save"];
    json doc = decodeSave(save);
    doc["entities"][0]["c_resource"]["num_texture"] = 0;
    struct Case {
        const char* what;
        const char* route;
        std::string body;
        int nth;
    };
    // Done before the snapshot, so that the reward case has a success to claim and the success
    // itself belongs to the starting state.
    call("/game/set_success", json("Discord"), aliceToken);
    // The last field is how many statements are tried. It must not exceed the number the request
    // runs, or the failure never strikes and the expected 500 does not come. Adjust it when a
    // route runs fewer statements.
    const Case cases[] = {
        {"add", "/map/add_available_items_in_storage",
         json{{"inv", invOf({stackOf("COAL", 5), stackOf("BELT", 5)})}}.dump(), 6},
        {"remove", "/map/remove_available_items_from_storage",
         json{{"inv", invOf({stackOf("WAREHOUSE", 1), stackOf("COAL", 5)})}}.dump(), 6},
        {"save", "/map/save_map", saveBody(0, 0, encodeSave(doc)), 4},
        {"chat", "/game/post_chat_message", json{{"message", "hi"}}.dump(), 5},
        {"reward", "/game/request_success_reward", json{{"success", "Discord"}}.dump(), 6},
        {"slots", "/map/add_storage_slot", "-1", 3},
    };
    // Joins what the routes above can change: storage with its slot count, chat, successes and the
    // stored save.
    auto snapshot = [&] {
        return json::parse(call("/map/get_storage", std::nullopt, aliceToken).body)["storage"].dump() +
               json::parse(call("/game/get_chat", std::nullopt, aliceToken).body)["chat"].dump() +
               json::parse(call("/game/get_successes", std::nullopt, aliceToken).body).dump() +
               json::parse(call("/map/get_map", json::parse("[0,0]"), aliceToken).body)["save"].dump();
    };
    const std::string before = snapshot();
    for (const auto& c : cases) {
        for (int n = 1; n <= c.nth; ++n) {
            // The failure is set for the next transaction, so no other request may come between
            // this line and the call.
            srv.ctx().db.failNthStatementOfNextTransaction(n);
            Reply r = call(c.route, std::optional<std::string>(c.body), aliceToken);
            EXPECT_EQ(r.status, 500) << c.what << " statement " << n;
            EXPECT_EQ(r.body, "") << c.what;
            EXPECT_EQ(snapshot(), before) << c.what << " statement " << n;
        }
    }
}

// Eight threads ask ten times each for one coal, 80 requests for the 50 held. Exactly 50 must
// succeed and 30 be refused; two requests acting on the same count would push the number over 50.
TEST_F(RouteTest, ParallelRemovalsNeverGoBelowZero) {
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                Reply r = call("/map/remove_available_items_from_storage", json{{"inv", invOf({stackOf("COAL", 1)})}},
                               aliceToken);
                // A failed ASSERT leaves only this thread's lambda; the other threads run on and
                // are still joined.
                ASSERT_EQ(r.status, 200);
                if (errorOf(r).empty())
                    ++taken;
                else
                    EXPECT_EQ(errorOf(r), "Item not available anymore");
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(taken.load(), 50);
    EXPECT_EQ(countOf(aliceToken, "COAL"), 0u);
}

} // namespace
} // namespace server::test
