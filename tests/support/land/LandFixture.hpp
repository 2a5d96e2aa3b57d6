#pragma once

// A land without a display for tests and benchmarks: the headless texture cache, the catalogue loaded once from
// the server's item list, a grass map, and short ways to place, connect and step entities.

#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/GeometryInfo.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Scenes/LandCore.hpp"
#include "Utils/Orientation.hpp"
#include "Scenes/LandPictures.hpp"
#include "Systems/InfoWindowHooks.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace land_support {

// Sets a 64 x 64 rectangle and no texture, or asks `next` when set (real pictures under a display).
class HeadlessLandPictures : public LandPictures {
public:
    LandPictures* next = nullptr;
    void show(sf::Sprite& sprite, LandPicture picture) override;
};

// Records every hook call as one text line, then passes it on to `next` when set.
class RecordingHooks : public Systems::InfoWindowHooks {
public:
    std::vector<std::string> calls;
    Systems::InfoWindowHooks* next = nullptr;
    void setProgressBar(gui::Group&, std::uint32_t value, std::uint32_t maximum, sf::Color fill) override;
    void setTileText(gui::Group&, const std::string& name, const std::string& text,
                     std::optional<sf::Color> color) override;
    void setTileImageOpacity(gui::Group&, const std::string& name, float opacity) override;
    void showStack(gui::Group&, const std::string& name, const std::optional<ItemStack>& stack) override;
    void showItemKind(gui::Group&, const std::string& name, const ItemTypeMetaData& itmd, float opacity) override;
    void setEnergy(gui::Group&, std::uint32_t energy, std::uint32_t consumed) override;
    void resyncContainer(gui::Group&, const Inventory& inv) override;
    // Passed on only.
    void updateCollectorGUI(C_ResourceCollector& collector) override;
    void reloadCollectorGUI(C_ResourceCollector& collector) override;
};

// Changes into the run folder, makes the texture cache headless, loads the catalogue and the item sheet.
void prepareProcess();
// The same with real textures and shaders, for drawing under a display; called before the first land, it wins.
void prepareDisplayProcess();

// A land core that records smoke requests.
class TestLand : public LandCore {
public:
    TestLand(LandPictures& pictures, Systems::InfoWindowHooks& hooks) : LandCore(pictures, hooks) {}
    std::vector<SmokeRequest> smokes;

protected:
    void emitSmoke(const SmokeRequest& request) override { smokes.push_back(request); }
};

// A land with a map of the given size, all grass unless `water` lists water tiles.
struct LandFixture {
    explicit LandFixture(int nbCol = 32, int nbRow = 32, const std::vector<sf::Vector2i>& water = {});

    HeadlessLandPictures pictures;
    RecordingHooks hooks;
    TestLand land;

    ecs::registry& reg() { return land.getRegistry(); }
    // Created, placed (tile, orientation, sprite) and built; null when the kind places nothing.
    ecs::entity place(PresetEntity kind, sf::Vector2i tile, Orientation ori = Orientation::S_N);
    ecs::entity placeItem(const ItemTypeMetaData& item, sf::Vector2i tile, Orientation ori = Orientation::S_N);
    // Places an entity without building it (a created entity with its tile and orientation).
    ecs::entity prepare(ecs::entity e, sf::Vector2i tile, Orientation ori);
    ecs::entity placeUnderground(sf::Vector2i tile, Orientation ori, UndergroundType type);
    ecs::entity placeResource(PresetEntity kind, sf::Vector2f pos);
    // A built inserter between the two tiles.
    ecs::entity connect(sf::Vector2i from, sf::Vector2i to, const std::optional<ItemTypeMetaData>& filter = {},
                        std::optional<QualityEnum> quality = {});
    void step(std::uint32_t n = 1);
};

// The same on any land: the fixture's, or a scene's.
ecs::entity prepare(LandCore& land, ecs::entity e, sf::Vector2i tile, Orientation ori = Orientation::S_N);
ecs::entity place(LandCore& land, PresetEntity kind, sf::Vector2i tile, Orientation ori = Orientation::S_N);
ecs::entity placeItem(LandCore& land, const ItemTypeMetaData& item, sf::Vector2i tile,
                      Orientation ori = Orientation::S_N);
ecs::entity connect(LandCore& land, sf::Vector2i from, sf::Vector2i to,
                    const std::optional<ItemTypeMetaData>& filter = {}, std::optional<QualityEnum> quality = {});

// Systems::setRecipe on the machine, at the speed of its quality.
void setRecipeOf(ecs::registry& reg, ecs::entity machine, const std::shared_ptr<const Recipe>& recipe);
void setRecipeOf(ecs::registry& reg, ecs::entity machine, const std::shared_ptr<const FurnaceRecipe>& recipe);
void setRecipeOf(ecs::registry& reg, ecs::entity machine, const std::shared_ptr<const QualityRecipe>& recipe);

ItemTypeMetaData item(const std::string& id);

// A generated land of about n built entities: belt paths, inserters, machines with recipes, chests, balancers and
// drills on deposits, with sources that never run dry. Deterministic for a seed.
void buildFactory(LandFixture& f, std::size_t nbEntities, std::uint64_t seed);
// A map on which buildFactory's land of that size fits.
sf::Vector2i factoryMapSize(std::size_t nbEntities);

} // namespace land_support
