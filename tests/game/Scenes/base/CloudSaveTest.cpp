// The cloud save through the real GameClient over the scripted transport: the uploaded body, the refund that
// follows an accepted save, refusals that keep the refund pending, replies that outlive the scene, and saves asked
// for while one is on its way.

#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Utils/Base64.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using land_support::item;
using land_support::SceneFixture;
using nlohmann::json;

const std::string routeSave = "/map/save_map";
const std::string routeRefund = "/map/add_available_items_in_storage";

// Built on the first call and shared by const reference after that, so the scenes opened from it
// start from the same document. The tiles matter: tests look up the belts at (7, 5) and (6, 5) to
// change the land.
const json& smallSave() {
    static const json save = [] {
        land_support::LandFixture f(12, 12);
        f.place(PresetEntity::CHEST, {5, 5});
        f.place(PresetEntity::BELT, {6, 5}, Orientation::W_E);
        f.place(PresetEntity::BELT, {7, 5}, Orientation::W_E);
        f.connect({7, 5}, {5, 5});
        return land_support::savedDocument(f.land);
    }();
    return save;
}

Inventory refundOfTwo() {
    Inventory inv;
    inv.addItem(ItemStack(item("INSERTER"), 1));
    inv.addItem(ItemStack(item("IRON_PLATE"), 1));
    return inv;
}

std::string text(const Inventory& inv) {
    return json(inv).dump();
}

std::string translated(const char* id) {
    return tr(id);
}

// Each test gets its own client and an open land. Members are destroyed in reverse order, so the
// scene in f is released while the scripted client still exists and can take a request sent on
// release.
class CloudSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The startup replies must be scripted before the opening, which sends those requests.
        // Background requests stay out of client.requests(), so a test's first own request has
        // index 0.
        client.setBackground(land_support::sceneStartupRoutes());
        f.open(smallSave());
    }

    // Enough passes for a two-step chain.
    static void replies(int passes = 4) {
        // The refund goes out only once the save's reply has been handled, so its own reply can
        // need a further pass.
        for (int i = 0; i < passes; ++i)
            GameClient::get()->handleReplies();
    }
    // Routes in the order sent. Comparing the whole list checks the order and also that no further
    // request went out.
    std::vector<std::string> routes() const {
        std::vector<std::string> out;
        for (const http::Request& r : client.requests())
            out.push_back(client_support::routeOf(r));
        return out;
    }
    std::string pending() const { return text(f.scene->getPendingRefund()); }
    // Whether a record of `level` holds `part`.
    bool logged(Logging::Level level, const std::string& part) const {
        const std::vector<Logging::Record> records = capture.records();
        return std::any_of(records.begin(), records.end(), [&](const Logging::Record& r) {
            return r.level == level && r.message.find(part) != std::string::npos;
        });
    }

    client_support::ScriptedClient client;
    SceneFixture f;
    Logging::Capture capture;
};

TEST_F(CloudSave, TheBodyIsTheLandInOneGzipMemberThatOtherToolsDecode) {
    client.answer(routeSave, client_support::reply(200));
    f.scene->cloudSaveLand();
    ASSERT_EQ(routes(), std::vector<std::string>{routeSave});
    const std::string body = client.requests()[0].body.value_or("");
    // Nothing steps the land between the save and this line, so its JSON text must equal the
    // uploaded one byte for byte.
    const std::string expected = f.scene->getJsonSave().dump();
    // The body is undone layer by layer: JSON, then base64 under "save", then gzip. The assertion
    // that follows guards the dereference when the base64 does not decode.
    const auto compressed = base64_decode_strict(json::parse(body).at("save").get<std::string>());
    ASSERT_TRUE(compressed);
    EXPECT_EQ(zstream::decompress(*compressed, {.singleGzipMember = true}), expected);
    EXPECT_EQ(json::parse(body).at("coo_land"), json::array({3, -2}));

    EXPECT_TRUE(land_support::decodesWithOtherTools(body, expected));

    replies();
    EXPECT_TRUE(capture.contains(Logging::Level::Info, "Cloud save"));
    EXPECT_TRUE(client.host().errors().empty());
    EXPECT_TRUE(client.host().announces().empty());
}

TEST_F(CloudSave, AnAcceptedSaveSendsThePendingRefundAfterItAndAnnouncesIt) {
    // hold keeps the save unanswered until complete is called, which leaves time to look at the
    // state between the two requests.
    client.hold(routeSave);
    client.answer(routeRefund, client_support::reply(200));
    f.scene->returnPendingRefund(refundOfTwo());
    f.scene->cloudSaveLand();
    // The refund left with the save, and waits for its acceptance.
    EXPECT_EQ(pending(), text(Inventory()));
    replies();
    ASSERT_EQ(routes(), std::vector<std::string>{routeSave});
    client.complete(0, 200, "{}");
    replies();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    ASSERT_EQ(routes(), (std::vector<std::string>{routeSave, routeRefund}));
    EXPECT_EQ(json::parse(client.requests()[1].body.value_or("")), json({{"inv", refundOfTwo()}}));
    EXPECT_EQ(client.host().announces(),
              std::vector<std::string>{translated("Removed inserters were returned to your cloud storage")});
    EXPECT_TRUE(client.host().errors().empty());
    // Once accepted, the refund must not come back to the scene, or the next save would send it a
    // second time.
    EXPECT_EQ(pending(), text(Inventory()));
}

TEST_F(CloudSave, ARefusedSaveIsShownAndKeepsTheRefundPending) {
    // The replies of these cases all come with status 200, so what tells a refusal from an
    // acceptance is the body alone.
    struct Case {
        const char* name;
        std::string body;
        std::string toast;
        std::string logged; // the start of an Error record
    };
    // A refusal shows the server's own text, translated. A body that does not parse, or parses to
    // something other than an object such as [1], gives the general request error instead, and the
    // log names the route.
    const std::vector<Case> cases{
        {"refusal", R"({"error": "Invalid save"})", translated("Invalid save"), "Error: Invalid save"},
        {"ground", R"({"error": "The ground of a land can't change"})", translated("The ground of a land can't change"),
         "Error: The ground of a land can't change"},
        {"not JSON", "<html>", translated("Error when requesting"), "Unusable reply to /map/save_map"},
        {"not an object", "[1]", translated("Error when requesting"), "Unusable reply to /map/save_map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client.host().clear();
        const std::size_t before = client.count();
        client.answer(routeSave, client_support::reply(200, c.body));
        f.scene->returnPendingRefund(refundOfTwo());
        f.scene->cloudSaveLand();
        replies();
        EXPECT_EQ(client.count(), before + 1); // no refund request
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{c.toast});
        EXPECT_TRUE(client.host().announces().empty());
        EXPECT_EQ(pending(), text(refundOfTwo()));
        const std::vector<Logging::Record> records = capture.records();
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const Logging::Record& r) {
            return r.level == Logging::Level::Error && r.message.starts_with(c.logged);
        })) << c.logged;
        // The next save carries it.
        f.scene->takePendingRefund();
    }
}

TEST_F(CloudSave, ARefusedRefundIsShownAndPendingAgain) {
    client.answer(routeSave, client_support::reply(200));
    // The save is accepted first; this refusal concerns the refund alone, whose items go back to
    // the scene.
    client.answer(routeRefund, client_support::reply(200, R"({"error": "Not enough space in cloud storage"})"));
    f.scene->returnPendingRefund(refundOfTwo());
    f.scene->cloudSaveLand();
    replies();
    ASSERT_EQ(routes(), (std::vector<std::string>{routeSave, routeRefund}));
    EXPECT_EQ(client.host().errors(), std::vector<std::string>{translated("Not enough space in cloud storage")});
    EXPECT_TRUE(client.host().announces().empty());
    EXPECT_EQ(pending(), text(refundOfTwo()));
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Error: Not enough space in cloud storage"));
    EXPECT_TRUE(
        capture.contains(Logging::Level::Error, "Refund not added to the cloud storage: " + text(refundOfTwo())));
    // Left pending, the refund would be logged as lost when the scene is released.
    f.scene->takePendingRefund();
}

TEST_F(CloudSave, RepliesAfterTheSceneWasReleasedNeedNoScene) {
    // Accepted: the refund still reaches the cloud storage.
    client.hold(routeSave);
    client.answer(routeRefund, client_support::reply(200));
    f.scene->returnPendingRefund(refundOfTwo());
    f.scene->cloudSaveLand();
    // The scene goes while the save is still unanswered, so whatever handles the reply must not
    // reach for it.
    f.scene.reset();
    client.complete(0, 200);
    replies();
    ASSERT_EQ(routes(), (std::vector<std::string>{routeSave, routeRefund}));
    EXPECT_EQ(client.host().announces().size(), 1u);

    // Refused: the refund cannot go back and is logged.
    SceneFixture other;
    // A second scene, since the first is gone. The save route is still held, and this upload gets
    // index 2 after the save and the refund above.
    other.open(smallSave());
    other.scene->returnPendingRefund(refundOfTwo());
    other.scene->cloudSaveLand();
    other.scene.reset();
    client.complete(2, 200, R"({"error": "Invalid save"})");
    replies();
    EXPECT_EQ(client.count(), 3u);
    bool logged = false;
    for (const Logging::Record& r : capture.records())
        logged =
            logged || (r.level == Logging::Level::Error &&
                       r.message.find("not returned, the land is closed: " + text(refundOfTwo())) != std::string::npos);
    EXPECT_TRUE(logged);
}

TEST_F(CloudSave, ARefundDroppedUnsentOrLeftWithTheSceneIsLogged) {
    // The held save gets no reply in this test, so the refund attached to it is still unsent when
    // the queue is dropped.
    client.hold(routeSave);
    f.scene->returnPendingRefund(refundOfTwo());
    f.scene->cloudSaveLand();
    // Back to sign-in.
    GameClient::get()->dropAllChains();
    const auto has = [&](const std::string& part) {
        for (const Logging::Record& r : capture.records())
            if (r.level == Logging::Level::Error && r.message.find(part) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(has("never sent: " + text(refundOfTwo())));
    // No save is asked after this one, so it is still pending in the scene when the scene is
    // released.
    f.scene->returnPendingRefund(refundOfTwo());
    f.scene.reset();
    EXPECT_TRUE(has("lost with the land (3, -2): " + text(refundOfTwo())));
}

// The land a save request carries, as its JSON text.
std::string landOf(const http::Request& request) {
    // Reverses the upload's encoding. Undecodable base64 gives an empty string, which fails the
    // comparison with a real save instead of dereferencing nothing; a body without "save" throws.
    const auto compressed = base64_decode_strict(json::parse(request.body.value_or("")).at("save").get<std::string>());
    return compressed ? zstream::decompress(*compressed, {.singleGzipMember = true}) : std::string();
}

TEST_F(CloudSave, SavesAskedWhileOneIsOnItsWayWaitForItThenSendTheLandOnceAsItIsThen) {
    struct Case {
        const char* name;
        std::string firstReply;
    };
    // However the first ends: the server stores whichever save it finishes last.
    const std::vector<Case> cases{
        {"accepted", ""}, {"refused", R"({"error": "Invalid save"})"}, {"unusable", "<html>"}};
    // Set once for the whole loop: both saves of a case stay unanswered until completed by index.
    client.hold(routeSave);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t first = client.count();
        f.scene->cloudSaveLand();
        const std::string before = f.scene->getJsonSave().dump();
        f.scene->destroyEntity(f.scene->getTileMap().getEntityAt({7, 5}));
        f.scene->cloudSaveLand();
        f.scene->cloudSaveLand();
        replies();
        ASSERT_EQ(client.count(), first + 1);
        EXPECT_EQ(landOf(client.requests()[first]), before);

        // Any of the three replies ends the first save and lets the waiting one go.
        client.complete(first, 200, c.firstReply);
        replies();
        ASSERT_EQ(client.count(), first + 2);
        // The two requests that waited have become one upload, holding the land as it stands now.
        EXPECT_EQ(landOf(client.requests()[first + 1]), f.scene->getJsonSave().dump());
        client.complete(first + 1, 200);
        replies();
        EXPECT_EQ(client.count(), first + 2);
        // The next case's belt.
        f.scene->destroyEntity(f.scene->getTileMap().getEntityAt({6, 5}));
    }
}

TEST_F(CloudSave, CtrlSWhileASaveIsOnItsWayIsSentAfterItAndAnnounced) {
    client.hold(routeSave);
    f.scene->cloudSaveLand();
    // This call shares the queue with cloudSaveLand, so it waits for the held save as well.
    f.scene->saveOnServer();
    replies();
    ASSERT_EQ(client.count(), 1u);
    client.complete(0, 200);
    replies();
    ASSERT_EQ(client.count(), 2u);
    // The first save was asked through cloudSaveLand, so its acceptance shows no toast.
    EXPECT_TRUE(client.host().announces().empty());
    client.complete(1, 200);
    replies();
    EXPECT_EQ(client.host().announces(), std::vector<std::string>{translated("Map saved on server")});
    EXPECT_EQ(client.count(), 2u);
}

TEST_F(CloudSave, ASceneReleasedWithASaveWaitingSendsItAtOnceWithTheRefund) {
    client.hold(routeSave);
    f.scene->cloudSaveLand();
    f.scene->destroyEntity(f.scene->getTileMap().getEntityAt({7, 5}));
    f.scene->returnPendingRefund(refundOfTwo());
    f.scene->cloudSaveLand();
    const std::string last = f.scene->getJsonSave().dump();
    f.scene.reset();
    // No reply was handled in between: the release itself sends the waiting save, though the first
    // is still unanswered.
    ASSERT_EQ(client.count(), 2u);
    EXPECT_EQ(landOf(client.requests()[1]), last);
    EXPECT_FALSE(logged(Logging::Level::Error, "lost with the land"));
}

TEST_F(CloudSave, ADroppedQueueForgetsTheSaveWaitingAndSaysSo) {
    client.hold(routeSave);
    f.scene->cloudSaveLand();
    f.scene->cloudSaveLand();
    GameClient::get()->dropAllChains();
    // Dropping the chains also discards the waiting save, and the Warning says that the land's
    // changes were not uploaded.
    EXPECT_TRUE(logged(Logging::Level::Warning, "changed after its last upload, which was not sent"));
    f.scene.reset();
    EXPECT_EQ(client.count(), 1u);
}

// A paid inserter whose belt end no longer fits: removed on load, and refunded by a save sent at once.
json saveWithAMisplacedPaidInserter() {
    land_support::LandFixture f(12, 12);
    f.place(PresetEntity::CHEST, {5, 8});
    f.place(PresetEntity::BELT, {1, 1}, Orientation::W_E);
    const ecs::entity last = f.place(PresetEntity::BELT, {2, 1}, Orientation::W_E);
    f.connect({2, 1}, {5, 8}, {}, QualityEnum::BRONZE);
    json save = land_support::savedDocument(f.land);
    const std::uint32_t lastId = *f.reg().get<C_FromPresetEntity>(last).m_id;
    // Loops over a copy, as push_back on the real array may reallocate it and invalidate the
    // iterators.
    for (const json& e : json(save["entities"]))
        if (e["c_fromPresetEntity"]["id"] == lastId) {
            json copy = e;
            // Must differ from the ids already saved, or two entries would claim the same one.
            copy["c_fromPresetEntity"]["id"] = 100;
            // One tile further along, so the belt at (2, 1), from which the inserter was
            // connected, is no longer the last of its line.
            copy["c_tileable"]["pos_tile"] = json::array({3, 1});
            save["entities"].push_back(std::move(copy));
        }
    return save;
}

TEST_F(CloudSave, InsertersRemovedOnLoadAreRefundedOnTheOwnLandOnly) {
    // The replies are scripted before the opening because loading this save sends the upload by
    // itself; no line of the test asks for it.
    client.answer(routeSave, client_support::reply(200));
    client.answer(routeRefund, client_support::reply(200));
    SceneFixture own;
    own.open(saveWithAMisplacedPaidInserter());
    replies();
    ASSERT_EQ(routes(), (std::vector<std::string>{routeSave, routeRefund}));
    const json refund = json::parse(client.requests()[1].body.value_or("")).at("inv");
    EXPECT_FALSE(refund.dump().find("INSERTER") == std::string::npos);
    EXPECT_EQ(own.scene->getJsonSave().dump().find("\"c_inserter\""), std::string::npos);

    // With a pseudo the scene is a visit, and the same save then causes no request and leaves no
    // refund pending.
    SceneFixture visited(VisitParam{std::string("owner"), std::nullopt});
    visited.open(saveWithAMisplacedPaidInserter());
    replies();
    EXPECT_EQ(client.count(), 2u);
    EXPECT_EQ(text(visited.scene->getPendingRefund()), text(Inventory()));
}

} // namespace
