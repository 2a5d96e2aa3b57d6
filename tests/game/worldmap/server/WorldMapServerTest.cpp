// The world map end to end: the local server on a small written world, a new account signed in through the real
// transport, the map loaded from the server, a Merchant offer bought along the client's route with the starter
// van, and the van then listed, placed and gone as the server's clock moves. Every check is against the server's
// own replies, read with curl (and python3 for the world's box), never against the client's view.
#include "MerchantPurchase.hpp"

#include "land/SceneFixture.hpp"
#include "panels/LiveLand.hpp"

#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/BestLand.hpp"
#include "WorldMap/Hex.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using panels_support::curlPost;
using panels_support::run;

// python3's reading of a world reply: the land count and the box of the lands' centres, 64 map pixels around.
const char* const kWorldBox = R"(import json, math, sys
lands = json.load(sys.stdin)['lands']
s3 = math.sqrt(3.0)
xs = [64.0 * (s3 * l['coo'][0] + s3 / 2.0 * l['coo'][1]) for l in lands]
ys = [64.0 * 1.5 * l['coo'][1] for l in lands]
print(len(lands), min(xs) - 64, min(ys) - 64, max(xs) - min(xs) + 128, max(ys) - min(ys) + 128)
)";

std::int64_t systemNowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class WorldMapServer : public ::testing::Test {
protected:
    static json worldConfig(const client_support::TempDir& dir) {
        const std::filesystem::path file = dir.path() / "e2e_world.json";
        std::ofstream(file) << world_support::e2eWorld().dump();
        return {{"world", {{"file", file.string()}}}};
    }

    // A curl POST as the signed-in player, its body written to a file first; the reply parsed.
    json post(const std::string& route, const std::optional<json>& body = std::nullopt) {
        std::string bodyFile;
        if (body) {
            bodyFile = (worldDir.path() / "body.json").string();
            std::ofstream(bodyFile) << body->dump();
        }
        const std::string text = curlPost(server.process(), account.jwt, route, bodyFile);
        const json parsed = json::parse(text, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << route << ": " << text;
        return parsed;
    }

    // The world map's vehicles as the server gives them, with its clock where it is now.
    void reload(WorldMap& map) {
        map.reloadVehicles();
        ASSERT_TRUE(client_support::runQueue()) << "no vehicles reply";
    }

    client_support::TempDir worldDir;
    client_support::LocalServer server{worldConfig(worldDir)};
    client_support::LocalClient local{server};
    client_support::SignedInAccount account = client_support::signInNewAccount(server, "wanda@example.org", "Wanda");
};

TEST_F(WorldMapServer, AMerchantOfferBoughtAlongTheClientsRouteIsDrivenAsTheServerTimesIt) {
    land_support::prepareDisplayProcess();
    const std::uint64_t me = GameClient::get()->getId();
    ASSERT_NE(me, 0u);

    // 1. The map from the server, as the loading screen loads it; its size and box as python3 reads curl's reply.
    world_support::FakeWorldMapHost host;
    land_support::SceneFixture f(VisitParam{}, account.mainLand, &host);
    WorldMap& map = f.worldMap;
    const std::string worldBody = client_support::sendAndWait(WorldMapService::getWorldMap());
    ASSERT_TRUE(world_support::loadWorldMap(map, json::parse(worldBody))) << worldBody.substr(0, 200);
    const std::filesystem::path worldFile = worldDir.path() / "world_reply.json";
    std::ofstream(worldFile) << curlPost(server.process(), account.jwt, WorldMapService::kGetWorldMap);
    const std::filesystem::path script = worldDir.path() / "world_box.py";
    std::ofstream(script) << kWorldBox;
    std::istringstream read(run("python3 '" + script.string() + "' < '" + worldFile.string() + "'"));
    std::size_t count = 0;
    sf::FloatRect box;
    ASSERT_TRUE(read >> count >> box.left >> box.top >> box.width >> box.height) << read.str();
    EXPECT_EQ(map.getTiles().size(), count);
    EXPECT_NEAR(map.getWorldViewport().left, box.left, 1e-3);
    EXPECT_NEAR(map.getWorldViewport().top, box.top, 1e-3);
    EXPECT_NEAR(map.getWorldViewport().width, box.width, 1e-3);
    EXPECT_NEAR(map.getWorldViewport().height, box.height, 1e-3);

    // Each land's icon follows its owner in curl's reply; the world holds all three cases.
    std::optional<std::uint64_t> merchant;
    std::size_t mine = 0, others = 0, forSale = 0;
    const json worldReply = json::parse(std::ifstream(worldFile));
    for (const json& land : worldReply["lands"]) {
        const sf::Vector2i coo{land["coo"][0].get<int>(), land["coo"][1].get<int>()};
        const auto tile = map.getTiles().find(coo);
        ASSERT_NE(tile, map.getTiles().end()) << coo.x << ", " << coo.y;
        Tile::OwnerIcon expected = Tile::OwnerIcon::ForSale;
        if (land["owner"].is_number()) {
            const auto owner = land["owner"].get<std::uint64_t>();
            expected = owner == me ? Tile::OwnerIcon::SignedInPlayer : Tile::OwnerIcon::OtherPlayer;
            if (land["owner_pseudo"] == world_support::kMerchantPseudo)
                merchant = owner;
        }
        mine += expected == Tile::OwnerIcon::SignedInPlayer;
        others += expected == Tile::OwnerIcon::OtherPlayer;
        forSale += expected == Tile::OwnerIcon::ForSale;
        EXPECT_EQ(tile->second.getOwnerIcon(), expected) << coo.x << ", " << coo.y;
    }
    EXPECT_EQ(mine, 1u);
    EXPECT_EQ(others, 3u);
    EXPECT_GT(forSale, 0u);
    ASSERT_TRUE(merchant) << "no Merchant in the world";

    // 2. The player's lands as curl lists them.
    {
        LinkedRequests lr;
        map.fetchAvailableLands(lr);
        GameClient::get()->request(lr);
        ASSERT_TRUE(client_support::runQueue());
    }
    const json lands = post(WorldMapService::kGetAllMapCooForUser);
    ASSERT_EQ(map.getAvailableLands().size(), lands["lands"].size());
    for (std::size_t i = 0; i < map.getAvailableLands().size(); ++i) {
        const json& land = lands["lands"][i];
        EXPECT_EQ(map.getAvailableLands()[i].first, sf::Vector2i(land["coo"][0].get<int>(), land["coo"][1].get<int>()));
        EXPECT_EQ(map.getAvailableLands()[i].second.toStdString(),
                  land["name"].is_null() ? std::string() : land["name"].get<std::string>());
    }
    EXPECT_EQ(map.getMainCoo(), account.mainLand);

    // 3. A Merchant offer the starter money pays one item of, bought along the best land's route with the van.
    const std::uint64_t money = post(MarketService::kGetMoney)["money"].get<std::uint64_t>();
    const json offers = post(MarketService::kGetAllOffers, json{{"start_index", 0}, {"nb_requested", 100}});
    const std::optional<json> offer = worldmap_test::firstOfferUnder(offers, *merchant, money);
    ASSERT_TRUE(offer) << "no Merchant offer under " << money << ": " << offers.dump();
    const sf::Vector2i sellerLand{(*offer)["seller_land"][0].get<int>(), (*offer)["seller_land"][1].get<int>()};
    const ItemTypeMetaData van = worldmap_test::starterVan();
    const std::optional<LandRoute> best = bestLand(
        map.getAvailableLands(), [&](sf::Vector2i start) { return map.getIndexPathAndTime(start, sellerLand, van); });
    ASSERT_TRUE(best) << "no route to the Merchant's land";
    ASSERT_GE(best->path.size(), 2u);
    EXPECT_EQ(best->path.front(), best->land);
    EXPECT_EQ(best->path.back(), sellerLand);

    EXPECT_EQ(
        client_support::sendAndWait(MarketService::acceptMultiOffers({worldmap_test::oneItemByVan(*offer, *best)})),
        "");

    // The server's journey: that route, out and back in twice the client's one-way time.
    std::optional<json> journey;
    const json onTheRoad = post(WorldMapService::kGetOnTheRoadVehicles);
    for (const json& v : onTheRoad["vehicles"]) {
        std::vector<sf::Vector2i> path;
        for (const json& c : v["path"])
            path.emplace_back(c[0].get<int>(), c[1].get<int>());
        if (path == best->path)
            journey = v;
    }
    ASSERT_TRUE(journey) << "the route is not on the road";
    const sf::Time timeStart = Reply::time(*journey, "time_start");
    const sf::Time timeEnd = Reply::time(*journey, "time_end");
    EXPECT_NEAR((timeEnd - timeStart).asMicroseconds(), 2 * best->oneWay.asMicroseconds(), 1000);

    // The item and the van wait in the cloud storage until the van is back.
    const json storage = post(MapService::kGetStorage);
    const json vanItem = json(ItemStack(van, 1))["item_type_meta_data"];
    bool itemAt = false, vanAt = false;
    for (const json& s : storage["storage"]["stacks"]) {
        if (!s["status"].contains("AvailableAt") || s["status"]["AvailableAt"]["us"] != timeEnd.asMicroseconds())
            continue;
        itemAt = itemAt || s["is"]["item_type_meta_data"] == (*offer)["is_sold"]["item_type_meta_data"];
        vanAt = vanAt || s["is"]["item_type_meta_data"] == vanItem;
    }
    EXPECT_TRUE(itemAt) << storage.dump();
    EXPECT_TRUE(vanAt) << storage.dump();

    // 4. The client's vehicle: that route, its two lands and the player's pseudo.
    f.worldMap.setEnabled(true, f.scene.get());
    ASSERT_TRUE(client_support::runQueue());
    ASSERT_EQ(map.getVehicles().size(), 1u);
    {
        const Vehicle& v = map.getVehicles()[0];
        EXPECT_EQ(v.getTileStart(), best->land);
        EXPECT_EQ(v.getTileEnd(), sellerLand);
        EXPECT_EQ(v.getOwner().toStdString(), "Wanda");
        ASSERT_EQ(v.getPath().size(), 2 * best->path.size() - 1);
        for (std::size_t i = 0; i < best->path.size(); ++i)
            EXPECT_EQ(v.getPath()[i], hex::landCentre(best->path[i]));
    }

    // At half the journey it stands on the seller's land, facing back. The server's clock runs on while the
    // request travels: a first try aimed short of the half measures that lag, the next aims just past the half
    // less the lag (the server's clock never goes back, so every try aims later than the one before).
    const std::int64_t halfUs = timeStart.asMicroseconds() + best->oneWay.asMicroseconds();
    const std::int64_t fullUs = (timeEnd - timeStart).asMicroseconds();
    std::int64_t aimUs = halfUs - 30000;
    std::int64_t seenUs = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        server.process().setClockOffsetUs(aimUs - systemNowUs());
        reload(map);
        ASSERT_EQ(map.getVehicles().size(), 1u);
        seenUs = timeStart.asMicroseconds() +
                 std::llround(static_cast<double>(map.getVehicles()[0].getProgress()) * static_cast<double>(fullUs));
        if (seenUs >= halfUs)
            break;
        aimUs = halfUs + 2000 - (seenUs - aimUs);
    }
    ASSERT_GE(seenUs, halfUs) << "every try came before the half";
    const Vehicle& atHalf = map.getVehicles()[0];
    const sf::Vector2f seller = hex::landCentre(sellerLand);
    const sf::Vector2f here = atHalf.getSprite().getPosition();
    const sf::Vector2f back = hex::landCentre(best->path[best->path.size() - 2]) - seller;
    // The reply may come a little past the half (the machine's load): the van has then gone back along the last
    // leg for that long, at the journey's speed.
    double lengthPx = 0.0;
    for (std::size_t i = 0; i + 1 < best->path.size(); ++i) {
        const sf::Vector2f leg = hex::landCentre(best->path[i + 1]) - hex::landCentre(best->path[i]);
        lengthPx += std::hypot(leg.x, leg.y);
    }
    const double backPx =
        lengthPx * static_cast<double>(seenUs - halfUs) / static_cast<double>(best->oneWay.asMicroseconds());
    ASSERT_LT(backPx, std::hypot(back.x, back.y)) << "the reply came after the van left the last leg";
    EXPECT_NEAR(std::hypot(here.x - seller.x, here.y - seller.y), backPx, 0.01)
        << "the reply's server time was " << seenUs - halfUs << " us past the half";
    const float heading = std::atan2(back.y, back.x) * 180.f / 3.14159265f;
    EXPECT_NEAR(std::remainder(atHalf.getSprite().getRotation() - heading, 360.f), 0.f, 1e-3f);

    // Past its end the server lists none of the player's vehicles.
    server.process().setClockOffsetUs(timeEnd.asMicroseconds() + 1000000 - systemNowUs());
    reload(map);
    for (const Vehicle& v : map.getVehicles())
        EXPECT_NE(v.getOwner().toStdString(), "Wanda");
    const json afterEnd = post(WorldMapService::kGetOnTheRoadVehicles);
    for (const json& v : afterEnd["vehicles"])
        EXPECT_NE(v["owner_pseudo"], "Wanda");

    f.worldMap.setEnabled(false, nullptr);
    EXPECT_TRUE(local.host.errors().empty());
}

} // namespace
