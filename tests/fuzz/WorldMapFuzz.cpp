// The world map's replies, with no window shown: the world map document its loading is given, and the reply of the
// player's lands. Loading queues its three tasks and each finishes, but for the tiles of a document that does not
// read, which fails the loading through the host and leaves the map empty; the lands reply goes on only when it reads
// whole, and only then moves the main land to its "main_land".

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/Reply.hpp"
#include "WorldMap/WorldMap.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Font.hpp>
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

struct Host : I_WorldMapHost {
    sf::Vector2u getWindowSize() const override { return {1280, 720}; }
    void launchSceneBase(const VisitParam&, sf::Vector2i) override {}
    void failLoading(const std::string&) override { ++failures; }
    int failures = 0;
};

Host host;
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
