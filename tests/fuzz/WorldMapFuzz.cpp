// The world map's replies, with no window shown (the application that owns the map needs an X display, Xvfb's): the
// world map document its loading is given, and the reply of the player's lands. Loading queues its three tasks and each
// finishes; the lands reply never stops its chain, and moves the main land only to the "main_land" of a reply that
// reads.

#include "FuzzSupport.hpp"

#include "Core/Application.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/Reply.hpp"
#include "WorldMap/WorldMap.hpp"

#include <http/testing/ScriptedTransport.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace {

std::unique_ptr<Application> app;
std::unique_ptr<WorldMap> worldMap;

std::optional<sf::Vector2i> mainLandOf(const std::string& text) {
    std::optional<sf::Vector2i> coo;
    Reply::guard("/fuzz", [&] { coo = Reply::vector2i(Reply::parseObject(text), "main_land"); });
    return coo;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path folder = fuzz::makeFolder("world-map");
    std::ofstream(folder / "server.json") << R"({"host": "localhost"})";
    // Requests stay pending: the harness hands the replies to the callbacks itself.
    http::setTransport(std::make_shared<http::testing::ScriptedTransport>());
    GameClient::get()->loadServerSettings(folder / "server.json");
    app = std::make_unique<Application>(folder);
    worldMap = std::make_unique<WorldMap>(*app);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_object()) {
        StableVector<LoadingTask> tasks;
        worldMap->initLoading(tasks, document);
        fuzz::require(tasks.size() == 3, "the world map queues its three loading tasks");
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            LoadingTask& task = tasks[i];
            task.fn(task);
            fuzz::require(task.fnFinished, "each loading task finishes");
        }
    }

    LinkedRequests chain;
    worldMap->fetchAvailableLands(chain);
    fuzz::require(chain.requests.size() == 1, "one request for the lands");
    const auto& step = std::get<AsyncResponse>(chain.requests.front());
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
    fuzz::require(goesOn, "the lands reply never stops its chain");
    fuzz::require(worldMap->getMainCoo() == mainLandOf(text).value_or(before), "the main land is the reply's");
    return 0;
}
