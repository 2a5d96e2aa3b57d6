// A new player's starter land from the local server, opened in a base scene and saved back with cloudSaveLand:
// the server stores exactly the uploaded text.

#include "land/SceneFixture.hpp"

#include "client/FakeClientHost.hpp"
#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"

#include "Network/ConnectionService.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/LandSaveText.hpp"
#include "Utils/Base64.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <memory>
#include <string>

namespace {

using nlohmann::json;

void runQueue() {
    ASSERT_TRUE(client_support::runQueue()) << "no reply within 60 s";
}

TEST(SceneServer, AStarterLandLoadsAndTheServerKeepsExactlyTheUploadedSave) {
    land_support::prepareProcess();
    // The client is built on this server, so the server is declared first and, as locals go in
    // reverse order, destroyed last.
    client_support::LocalServer server;
    client_support::LocalClient local(server);
    const client_support::FakeClientHost& host = local.host;

    const client_support::SignedInAccount account = client_support::signInNewAccount(server, "sam@example.org", "Sam");
    const sf::Vector2i mainLand = account.mainLand;
    const json& save = account.mainLandSave;
    ASSERT_TRUE(save.is_object());

    // Turns a reply into the save's JSON text: base64 first, then decompression. It uses EXPECT,
    // since an ASSERT cannot return out of a lambda that yields a string, and gives an empty
    // string when decoding fails.
    const auto unpack = [](const std::string& reply) {
        const auto bytes = base64_decode_strict(Reply::text(Reply::parseObject(reply), "save"));
        EXPECT_TRUE(bytes);
        return bytes ? zstream::decompress(*bytes) : std::string();
    };

    land_support::SceneFixture f(VisitParam{}, mainLand);
    f.open(save);
    const std::size_t count = save.at("entities").size();
    // The step below destroys entities[0], so an empty land must stop the test here.
    ASSERT_GT(count, 0u);
    EXPECT_EQ(f.scene->getJsonSave().at("entities").size(), count);
    // A change, so that the land differs from what the server holds; and some steps.
    f.scene->destroyEntity(
        f.scene->getEntityById(save["entities"][0]["c_fromPresetEntity"]["id"].get<std::uint32_t>()));
    f.frame(sf::seconds(2));
    // Encoded after the last frame and directly before the upload: another frame in between could
    // change the land, and the texts would no longer match.
    const std::string uploaded = encodeLandSave(f.scene->getJsonSave());
    f.scene->cloudSaveLand();
    runQueue();
    EXPECT_TRUE(host.errors().empty());
    EXPECT_EQ(host.loginReturns(), 0);

    const std::string stored = client_support::sendAndWait(MapService::getMap(mainLand));
    EXPECT_EQ(Reply::text(Reply::parseObject(stored), "save"), uploaded);
    // The text match alone would not show that the change arrived; fewer entities than at loading
    // does.
    EXPECT_LT(json::parse(unpack(stored)).at("entities").size(), count);
    // The client reached through get() outlives this test, so its state is cleared for later ones.
    GameClient::get()->resetForTests();
}

} // namespace
