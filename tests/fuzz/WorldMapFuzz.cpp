// The world map's replies, with no window shown: the world map document its loading is given, and the reply of the
// player's lands. Loading queues its three tasks and each finishes, but for the tiles of a document that does not
// read, which fails the loading through the host and leaves the map empty; the lands reply goes on only when it reads
// whole, and only then moves the main land to its "main_land". What the screen does with a document runs too: each
// land's price and the land search's filter over it, and the camera zoomed out and in far past any world, which
// keeps a finite view. The same text is then the reply of the vehicles on the road: the world map keeps at most the
// reply's vehicles, each on lands of the document, and moves them a second along their journeys.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "WorldMap/LandRules.hpp"
#include "WorldMap/Vehicle.hpp"
#include "WorldMap/WorldMap.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Font.hpp>
#include <http/testing/ScriptedTransport.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace {

struct Host : I_WorldMapHost {
    sf::Vector2u getWindowSize() const override { return {1280, 720}; }
    void launchSceneBase(const VisitParam&, sf::Vector2i) override {}
    void failLoading(const std::string&) override { ++failures; }
    int failures = 0;
};

Host host;
std::unique_ptr<WorldMap> worldMap;
// The vehicles route is answered with the input at once; other requests stay pending, handed over by the harness.
std::string vehiclesReply;

std::optional<sf::Vector2i> mainLandOf(const std::string& text) {
    std::optional<sf::Vector2i> coo;
    Reply::guard("/fuzz", [&] { coo = Reply::vector2i(Reply::parseObject(text), "main_land"); });
    return coo;
}

bool finite(const sf::View& view) {
    return std::isfinite(view.getCenter().x) && std::isfinite(view.getCenter().y) && std::isfinite(view.getSize().x) &&
           std::isfinite(view.getSize().y);
}

// The prices the land panel shows and the land search's filters, for a player of no, one and every land.
void followLands(const WorldMap& map) {
    const std::size_t lands = map.getTiles().size();
    LandFilter owned;
    owned.owned = true;
    LandFilter bounded;
    bounded.maxPrice = 4294967295u;
    bounded.minArea = 1;
    for (const auto& [coo, tile] : map.getTiles()) {
        const LandStats& stats = tile.getStats();
        for (const std::size_t held : {std::size_t{0}, std::size_t{1}, lands}) {
            const LandPrice price = landPrice(stats.basePrice, held);
            fuzz::require(!std::isnan(price.product) && price.product >= 0.0, "a land's price is a price");
            for (const LandFilter& filter : {LandFilter{}, owned, bounded})
                (void)passesFilter(stats, tile.getOwnerPseudo(), filter, held);
        }
        bounded.minResources.clear();
        for (const auto& [kind, count] : stats.resources)
            bounded.minResources.emplace_back(kind, count);
    }
}

// The vehicles on the road read from the text, then a second of their journeys.
void followVehicles(WorldMap& map, const std::string& text) {
    vehiclesReply = text;
    map.reloadVehicles();
    GameClient::get()->handleReplies();
    const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
    const std::size_t listed =
        body.is_object() && body.contains("vehicles") && body["vehicles"].is_array() ? body["vehicles"].size() : 0;
    fuzz::require(map.getVehicles().size() <= listed, "no vehicle beyond the reply's");
    for (const Vehicle& vehicle : map.getVehicles())
        for (const sf::Vector2f& centre : vehicle.getPath())
            fuzz::require(std::isfinite(centre.x) && std::isfinite(centre.y), "a vehicle's path on the map");
    for (int step = 0; step < 60; ++step)
        map.updateUPS();
}

// The wheel far out and far back in, then a frame's step.
void followCamera(WorldMap& map) {
    for (const float delta : {-1.f, 1.f}) {
        for (int notch = 0; notch < 400; ++notch)
            map.wheelEventHandler({sf::Mouse::VerticalWheel, delta, 640, 360});
        map.updateRPS(sf::seconds(1), sf::milliseconds(16));
        fuzz::require(finite(map.getView()), "the camera stays finite");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path folder = fuzz::makeFolder("world-map");
    std::ofstream(folder / "server.json") << R"({"host": "localhost"})";
    http::setTransport(std::make_shared<http::testing::ScriptedTransport>(
        [](const http::Request& request) -> std::optional<http::Response> {
            if (!request.url.ends_with(WorldMapService::kGetOnTheRoadVehicles))
                return std::nullopt;
            http::Response reply;
            reply.status_code = 200;
            reply.text = vehiclesReply;
            return reply;
        }));
    GameClient::get()->loadServerSettings(folder / "server.json");
    // The loading's last step makes the land search window, which needs the GUI's theme and pictures.
    std::filesystem::current_path(build_paths::binaryDir() / "run");
    catalogue_support::loadFixture();
    GuiManager& manager = GuiManager::get();
    manager.getGui().setSize({1280, 720});
    manager.loadEssentials();
    manager.loadTextures(false);
    gui::Font::setGlobalFont(*manager.getFontTGUI(FontEnum::DEJA_VU));
    worldMap = std::make_unique<WorldMap>(host);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_object()) {
        StableVector<LoadingTask> tasks;
        worldMap->initLoading(tasks, document);
        fuzz::require(tasks.size() == 3, "the world map queues its three loading tasks");
        const int failures = host.failures;
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            LoadingTask& task = tasks[i];
            task.fn(task);
            if (!task.fnFinished) {
                fuzz::require(i == 1 && host.failures == failures + 1, "only the tiles fail, through the host");
                break;
            }
        }
        followLands(*worldMap);
        followCamera(*worldMap);
        followVehicles(*worldMap, text);
    }

    LinkedRequests chain;
    worldMap->fetchAvailableLands(chain);
    fuzz::require(chain.requests.size() == 1, "one request for the lands");
    const auto& step = std::get<AsyncResponseSide>(chain.requests.front());
    const sf::Vector2i before = worldMap->getMainCoo();
    http::Response reply;
    reply.status_code = 200;
    reply.text = text;
    bool goesOn = false;
    try {
        goesOn = step.callback(reply);
    } catch (...) {
        fuzz::fail("the lands reply threw");
    }
    if (goesOn)
        fuzz::require(worldMap->getMainCoo() == mainLandOf(text), "the main land is the reply's");
    else
        fuzz::require(worldMap->getMainCoo() == before, "a reply that stops the chain keeps the main land");
    return 0;
}
