#pragma once

// Provisional: replaced by the base scene.
// The scene of one land. Here it only counts the save's entities and shows
// "Land (x, y): N entities" in the middle of the window.

#include "Core/Settings.hpp"
#include "Item/Inventory.hpp"
#include "Scenes/I_Scene.hpp"
#include "Utils/LoadingTask.hpp"
#include "Utils/StableVector.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json.hpp>

#include <gui/Group.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class Application;
class WorldMap;

// How a land is opened; both empty: one of the player's own lands.
struct VisitParam {
    std::optional<std::string> ownerPseudo; // the owner of a visited land
    std::optional<std::uint64_t> price;     // the land's sale price
};

class SceneBase : public I_Scene, public I_SettingsScene {
public:
    SceneBase(Application& appli, WorldMap& worldMap, sf::RenderWindow& window, sf::Vector2i cooLand,
              const VisitParam& visitParam);

    // Appends "Scene main loading", "Loading save file" and "Load settings". A save that is not an
    // object with an array "entities" takes the application's failure path with "Error in getting land".
    void initLoading(StableVector<LoadingTask>& tasks, const nlohmann::json& save, std::uint32_t nbFrameSimu,
                     const std::pair<std::uint64_t, Inventory>& offlineSales);

    void loopIteration() override;

    sf::RenderWindow& getRenderWindow() override { return m_renderWindow; }
    void setDetailedMode(bool detailed) override { m_detailedMode = detailed; }
    void setDebugMode(bool debug) override { m_debugMode = debug; }

    bool isDetailedMode() const { return m_detailedMode; }
    bool isDebugMode() const { return m_debugMode; }
    std::size_t getEntityCount() const { return m_entityCount; }
    sf::Vector2i getCooLand() const { return m_cooLand; }
    const VisitParam& getVisitParam() const { return m_visitParam; }

private:
    void buildGui();

    Application& m_appli;
    WorldMap& m_worldMap;
    sf::RenderWindow& m_renderWindow;
    sf::Vector2i m_cooLand;
    VisitParam m_visitParam;
    std::size_t m_entityCount = 0;
    bool m_detailedMode = false;
    bool m_debugMode = false;
    gui::Group::Ptr m_root;
};
