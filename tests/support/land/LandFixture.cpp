/*
 * Sets up the process once, builds a land on top of it and gives tests short calls that fill the
 * land. Constructing a fixture loads the shared catalogue and textures if needed, then the tile
 * map. After that an entity is typically created, given its tile and orientation, refreshed, and
 * only then built into the land. Most of the fixture's placing functions forward to free functions
 * that work on any land core. The picture and hook classes receive the land's outgoing calls and
 * can hand them to another implementation.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Orientation.hpp"
#include "Components/C_Processing.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/TextureLoader/TextureLoader.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Item/ItemType.hpp"
#include "Systems/Processing.hpp"
#include "Systems/Sprite.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace land_support {

namespace {

// A missing colour gives a dash, so a recorded line tells no colour from opaque black, which reads
// 0,0,0,255.
std::string colorText(std::optional<sf::Color> c) {
    if (!c)
        return "-";
    return std::to_string(c->r) + "," + std::to_string(c->g) + "," + std::to_string(c->b) + "," + std::to_string(c->a);
}

} // namespace

void HeadlessLandPictures::show(sf::Sprite& sprite, LandPicture picture) {
    // The early return keeps the placeholder rectangle from replacing what next has set on the
    // sprite.
    if (next) {
        next->show(sprite, picture);
        return;
    }
    sprite.setTextureRect(sf::IntRect(0, 0, 64, 64));
}

// The line is stored before the call is passed on, as in the other recorders below, so it precedes
// any line that next may cause. A value of 30 out of 100 in opaque red reads "pb 30/100
// 255,0,0,255".
void RecordingHooks::setProgressBar(gui::Group& g, std::uint32_t value, std::uint32_t maximum, sf::Color fill) {
    calls.push_back("pb " + std::to_string(value) + "/" + std::to_string(maximum) + " " + colorText(fill));
    if (next)
        next->setProgressBar(g, value, maximum, fill);
}
void RecordingHooks::setTileText(gui::Group& g, const std::string& name, const std::string& text,
                                 std::optional<sf::Color> color) {
    calls.push_back(name + " text '" + text + "' " + colorText(color));
    if (next)
        next->setTileText(g, name, text, color);
}
// A stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
void RecordingHooks::setTileImageOpacity(gui::Group& g, const std::string& name, float opacity) {
    std::ostringstream s;
    s << name << " opacity " << opacity;
    calls.push_back(s.str());
    if (next)
        next->setTileImageOpacity(g, name, opacity);
}
void RecordingHooks::showStack(gui::Group& g, const std::string& name, const std::optional<ItemStack>& stack) {
    calls.push_back(name + " stack " +
                    (stack ? stack->getIT()->getTypeEnum() + " x" + std::to_string(stack->getNb()) : "none"));
    if (next)
        next->showStack(g, name, stack);
}
void RecordingHooks::showItemKind(gui::Group& g, const std::string& name, const ItemTypeMetaData& itmd, float opacity) {
    std::ostringstream s;
    s << name << " kind " << itmd.getIT()->getTypeEnum() << " " << opacity;
    calls.push_back(s.str());
    if (next)
        next->showItemKind(g, name, itmd, opacity);
}
void RecordingHooks::setEnergy(gui::Group& g, std::uint32_t energy, std::uint32_t consumed) {
    calls.push_back("energy " + std::to_string(energy) + "/" + std::to_string(consumed));
    if (next)
        next->setEnergy(g, energy, consumed);
}
// Only the number of entries is recorded, so a change inside an entry leaves the line the same.
void RecordingHooks::resyncContainer(gui::Group& g, const Inventory& inv) {
    calls.push_back("itemContainer " + std::to_string(inv.getItemsWithConstraint().size()));
    if (next)
        next->resyncContainer(g, inv);
}

namespace {

// The first call decides whether the process has real textures.
void prepareOnce(bool headless) {
    // The static runs its lambda once and remembers the first mode; if loading throws, nothing is
    // remembered and the next call tries again.
    static const bool headlessProcess = [headless] {
        // This changes the working directory of the whole process: relative paths resolve against
        // the run folder from here on.
        std::filesystem::current_path(build_paths::binaryDir() / "run");
        TextureLoader::get().setHeadless(headless);
        std::ifstream file(build_paths::sourceDir() / "server/data/item_types.json");
        if (!file)
            throw std::runtime_error("cannot open server/data/item_types.json");
        DataLoader::loadAll(nlohmann::json::parse(file));
        return headless;
    }();
    // An application of a test's own (the sign-in tests') frees the process's textures as it goes, as the program
    // does at its end: they come back for the fixtures after it.
    if (!TextureLoader::get().hasTextureItems()) {
        // Uses the remembered mode, not the argument: every fixture asks for headless, yet after
        // prepareDisplayProcess the real textures must come back.
        TextureLoader::get().setHeadless(headlessProcess);
        TextureLoader::get().loadTextureItems();
    }
}

} // namespace

void RecordingHooks::updateCollectorGUI(C_ResourceCollector& collector) {
    if (next)
        next->updateCollectorGUI(collector);
}
void RecordingHooks::reloadCollectorGUI(C_ResourceCollector& collector) {
    if (next)
        next->reloadCollectorGUI(collector);
}

void prepareProcess() {
    prepareOnce(true);
}

void prepareDisplayProcess() {
    prepareOnce(false);
}

// The struct declares pictures and hooks before land, so both are constructed when the land is
// given references to them.
LandFixture::LandFixture(int nbCol, int nbRow, const std::vector<sf::Vector2i>& water) : land(pictures, hooks) {
    prepareProcess();
    nlohmann::json j;
    j["nb_col"] = nbCol;
    j["nb_row"] = nbRow;
    j["tiles"] = nlohmann::json::array();
    // Tiles are listed row by row: tile (3, 2) on a map of 32 columns is entry 2 * 32 + 3 = 67.
    for (int y = 0; y < nbRow; ++y)
        for (int x = 0; x < nbCol; ++x)
            j["tiles"].push_back(std::find(water.begin(), water.end(), sf::Vector2i(x, y)) != water.end() ? "Water"
                                                                                                          : "Grass");
    land.getTileMap().loadFromJson(j);
}

// Each step applies only to an entity that has the component, so one function serves every kind.
// The order matters: orientation and tile are stored first, then the processing positions, sprites
// and collected resources are refreshed. A null entity is handed back untouched.
ecs::entity prepare(LandCore& land, ecs::entity e, sf::Vector2i tile, Orientation ori) {
    if (e == ecs::null)
        return e;
    ecs::registry& r = land.getRegistry();
    if (auto* o = r.try_get<C_Orientation>(e))
        o->setOrientation(ori);
    if (auto* t = r.try_get<C_Tileable>(e)) {
        t->setPosTile(tile);
        // Reads the orientation back from its component instead of using ori, so that the two
        // components agree.
        if (r.all_of<C_Orientation>(e))
            t->setOrientation(r.get<C_Orientation>(e).getOrientation());
    }
    if (auto* p = r.try_get<C_Processing>(e))
        p->updateCurrentPosProcessing();
    if (r.all_of<C_Sprite>(e)) {
        Systems::Sprite::updateSprites(e, r);
        Systems::Sprite::updatePos(e, r);
    }
    if (r.all_of<C_ResourceCollector>(e)) {
        r.get<C_ResourceCollector>(e).updateBGResourceCollected();
        r.get<C_ResourceCollector>(e).updateAllResourceIn();
    }
    return e;
}

ecs::entity place(LandCore& land, PresetEntity kind, sf::Vector2i tile, Orientation ori) {
    const ecs::entity e = prepare(land, land.createEntity(kind), tile, ori);
    land.buildEntity(e);
    return e;
}

// An item that places nothing gives a null entity, which passes through prepare and is returned
// without being built.
ecs::entity placeItem(LandCore& land, const ItemTypeMetaData& itmd, sf::Vector2i tile, Orientation ori) {
    const ecs::entity e = prepare(land, land.createEntity(itmd), tile, ori);
    if (e != ecs::null)
        land.buildEntity(e);
    return e;
}

// The namespace must be spelled out here and in the forwarders below: inside the struct, the
// member's name hides the free function.
ecs::entity LandFixture::prepare(ecs::entity e, sf::Vector2i tile, Orientation ori) {
    return land_support::prepare(land, e, tile, ori);
}

ecs::entity LandFixture::place(PresetEntity kind, sf::Vector2i tile, Orientation ori) {
    return land_support::place(land, kind, tile, ori);
}

ecs::entity LandFixture::placeItem(const ItemTypeMetaData& itmd, sf::Vector2i tile, Orientation ori) {
    return land_support::placeItem(land, itmd, tile, ori);
}

// This can't go through place(): the type has to be set between creation and prepare, so that the
// sprite update and the build already see it.
ecs::entity LandFixture::placeUnderground(sf::Vector2i tile, Orientation ori, UndergroundType type) {
    const ecs::entity e = land.createEntity(PresetEntity::UNDERGROUND_BELT);
    reg().get<C_Belt>(e).m_undergroundType = type;
    prepare(e, tile, ori);
    land.buildEntity(e);
    return e;
}

// A resource takes a free position rather than a tile, so prepare is bypassed: the position is
// written directly and the sprites are updated from here before the build.
ecs::entity LandFixture::placeResource(PresetEntity kind, sf::Vector2f pos) {
    const ecs::entity e = land.createEntity(kind);
    reg().get<C_Resource>(e).m_pos = pos;
    Systems::Sprite::updateSprites(e, reg());
    Systems::Sprite::updatePos(e, reg());
    land.buildEntity(e);
    return e;
}

// A wanted quality travels in item metadata, so the inserter is then created from an item; without
// one the plain preset is enough.
ecs::entity connect(LandCore& land, sf::Vector2i from, sf::Vector2i to, const std::optional<ItemTypeMetaData>& filter,
                    std::optional<QualityEnum> quality) {
    ecs::entity e = ecs::null;
    if (quality) {
        ItemTypeMetaData it = item("INSERTER");
        it.m_metaData.m_quality = MetaDataItem::Quality{*quality};
        e = land.createEntity(it);
    } else {
        e = land.createEntity(PresetEntity::INSERTER);
    }
    // The inserter is built without a tile of its own; its two end tiles are given to
    // connectInserter afterwards.
    land.buildEntity(e);
    Systems::Processing::connectInserter(land.getRegistry(), e, from, to, filter, land.getTileMap());
    return e;
}

ecs::entity LandFixture::connect(sf::Vector2i from, sf::Vector2i to, const std::optional<ItemTypeMetaData>& filter,
                                 std::optional<QualityEnum> quality) {
    return land_support::connect(land, from, to, filter, quality);
}

// Runs n whole land updates one after the other; 0 leaves the land as it is.
void LandFixture::step(std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
        land.updateUPS();
}

namespace {

// The entity must carry both the Machine component and a sprite, as both are fetched unchecked.
// The speed factor comes from the machine's info for its current quality, so a quality set later
// needs the recipe set again to count here.
template <class Machine, class R>
void setRecipeOn(ecs::registry& reg, ecs::entity machine, const std::shared_ptr<const R>& recipe) {
    auto& c = reg.get<Machine>(machine);
    Systems::setRecipe(c, reg.get<C_Sprite>(machine), recipe,
                       c.m_info->getFactorSpeed(Systems::qualityOf(reg, machine)));
}

} // namespace

// The recipe's type picks the overload, and with it the component that the machine must have.
void setRecipeOf(ecs::registry& reg, ecs::entity machine, const std::shared_ptr<const Recipe>& recipe) {
    setRecipeOn<C_RecipeProcessing>(reg, machine, recipe);
}

void setRecipeOf(ecs::registry& reg, ecs::entity machine, const std::shared_ptr<const FurnaceRecipe>& recipe) {
    setRecipeOn<C_Furnace>(reg, machine, recipe);
}

void setRecipeOf(ecs::registry& reg, ecs::entity machine, const std::shared_ptr<const QualityRecipe>& recipe) {
    setRecipeOn<C_QualityImprover>(reg, machine, recipe);
}

// The catalogue must be loaded first, which constructing a LandFixture or calling prepareProcess
// does.
ItemTypeMetaData item(const std::string& id) {
    return ItemTypeMetaData(DataLoader::getItemType(id));
}

} // namespace land_support
