/*
 * Builds a land whose machines, inserters, belts and chests are put in chosen states, and provides
 * two helpers that turn a land into a save document and check an encoded save with outside
 * programs. buildMidWorkLand places everything in a fixed order, forces some component fields by
 * hand, then runs 300 steps in two parts and adjusts countdowns between and after them. The
 * handles it returns let a test find each case again. Moving a write to the other side of a step
 * call changes the state the land ends in.
 */
#include "land/SaveFixtures.hpp"

#include "Components/C_Balancer.hpp"
#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_QualityImprover.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Resource.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Utils/BuildPaths.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace land_support {

namespace {

// Gives an inserter one end tile on a machine that may cover several; front() needs the entity to
// have at least one.
sf::Vector2i firstTile(LandFixture& f, ecs::entity e) {
    return f.reg().get<C_Tileable>(e).getAbsoluteCooTiles().front();
}

void fill(LandFixture& f, ecs::entity chest, const char* id, std::uint32_t nb) {
    f.reg().get<C_ItemContainer>(chest).m_inv.addItem(ItemStack(item(id), nb));
}

// Belts assigned to the same path lead to the same component here, so feed can be given whichever
// belt of a path is at hand.
C_BeltPath& pathOf(LandFixture& f, ecs::entity belt) {
    return f.reg().get<C_BeltPath>(f.reg().get<C_Belt>(belt).m_beltPathAssigned);
}

// Puts n items on the path, letting them move apart.
void feed(LandFixture& f, ecs::entity belt, const char* id, int n) {
    for (int i = 0; i < n; ++i) {
        Systems::BeltPath::receiveItem(pathOf(f, belt), f.reg(), item(id));
        // These updates move this path alone. The land takes no step, so feeding 4 items costs 120
        // path updates while inserters and machines stand still.
        for (int k = 0; k < 30; ++k)
            Systems::BeltPath::updateItems(pathOf(f, belt), f.reg());
    }
}

// A ring of 2 x w belts turning clockwise from its top-left corner; returns that corner.
ecs::entity ring(LandFixture& f, sf::Vector2i topLeft, int w) {
    // For w = 4 at (10, 30), the top row runs east from x = 10 to 13 and the bottom row runs back
    // west on y = 31, eight belts in all. Each orientation names the side an item enters and the
    // side it leaves, and the last belt leads north into the first. w must be at least 2, or the
    // corners would share tiles; at 2 both loops place nothing.
    const ecs::entity first = f.place(PresetEntity::BELT, topLeft, Orientation::S_E);
    for (int x = 1; x + 1 < w; ++x)
        f.place(PresetEntity::BELT, topLeft + sf::Vector2i(x, 0), Orientation::W_E);
    f.place(PresetEntity::BELT, topLeft + sf::Vector2i(w - 1, 0), Orientation::W_S);
    f.place(PresetEntity::BELT, topLeft + sf::Vector2i(w - 1, 1), Orientation::N_W);
    for (int x = w - 2; x >= 1; --x)
        f.place(PresetEntity::BELT, topLeft + sf::Vector2i(x, 1), Orientation::E_W);
    f.place(PresetEntity::BELT, topLeft + sf::Vector2i(0, 1), Orientation::E_N);
    return first;
}

} // namespace

MidWorkLand buildMidWorkLand(LandFixture& f) {
    MidWorkLand m;
    ecs::registry& reg = f.reg();
    // Seeded before the first placement, so that whatever draws from the generator during the
    // build gets the same numbers in each run.
    f.land.getRandomGen().seed({0x9e3779b97f4a7c15ULL, 0x0123456789abcdefULL});

    // Plates -> gear machine -> gears chest; a screw machine full of screws nobody takes.
    const ecs::entity plates = f.place(PresetEntity::CHEST, {0, 0});
    fill(f, plates, "IRON_PLATE", 200);
    m.batchMachine = f.place(PresetEntity::PARTS_ASS, {2, 0});
    setRecipeOf(reg, m.batchMachine, DataLoader::getRecipe(RecipeEnum::GEAR));
    const ecs::entity gears = f.place(PresetEntity::CHEST, {12, 0});
    f.connect({0, 0}, firstTile(f, m.batchMachine));
    f.connect(firstTile(f, m.batchMachine), {12, 0});
    m.blockedMachine = f.place(PresetEntity::PARTS_ASS, {14, 0});
    setRecipeOf(reg, m.blockedMachine, DataLoader::getRecipe(RecipeEnum::SCREW));
    {
        // One input left, six products and no frame remaining describe a batch that has run out
        // its time. No inserter is connected to this machine, so its products stay where they are.
        auto& c = reg.get<C_RecipeProcessing>(m.blockedMachine);
        c.m_inputs[0].setNb(1);
        c.m_outputs[0].setNb(6);
        c.m_producing = true;
        c.m_nbFrameLeft = 0;
    }
    (void)gears;

    m.furnace = f.place(PresetEntity::FURNACE, {24, 0});
    setRecipeOf(reg, m.furnace, DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON));
    {
        auto& c = reg.get<C_Furnace>(m.furnace);
        c.m_inputs[0].setNb(5);
        // Fuel for three crafts plus a remainder of 17. The amount is read through m_recipe, so
        // the recipe must be set before this block.
        c.m_energy = 3 * c.m_recipe->getConsumedEnergy() + 17;
    }

    m.waitingImprover = f.place(PresetEntity::QUALITY_IMPROVER, {34, 0});
    setRecipeOf(reg, m.waitingImprover, DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
    {
        auto& c = reg.get<C_QualityImprover>(m.waitingImprover);
        // This improver gets a fixed 7 of its ingredient, while the rolling one below gets 20 on
        // top of what it has. Both hold one plain chest to improve, so the ingredient count is
        // what sets them apart.
        c.m_inputs[0].setNb(7);
        c.m_inputToImprove = ItemStack(item("CHEST"), 1);
    }
    m.rollingImprover = f.place(PresetEntity::QUALITY_IMPROVER, {46, 0});
    setRecipeOf(reg, m.rollingImprover, DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
    {
        auto& c = reg.get<C_QualityImprover>(m.rollingImprover);
        c.m_inputs[0].setNb(c.m_inputs[0].getNb() + 20);
        c.m_inputToImprove = ItemStack(item("CHEST"), 1);
    }

    // Inserters: carrying, filtered, stuck at a full balancer, empty.
    const ecs::entity src = f.place(PresetEntity::CHEST, {0, 12});
    fill(f, src, "IRON_PLATE", 300);
    f.place(PresetEntity::CHEST, {2, 12});
    m.carryingInserter = f.connect({0, 12}, {2, 12});
    const ecs::entity mixed = f.place(PresetEntity::CHEST, {4, 12});
    fill(f, mixed, "IRON_PLATE", 40);
    fill(f, mixed, "GEAR", 40);
    f.place(PresetEntity::CHEST, {6, 12});
    m.filterInserter = f.connect({4, 12}, {6, 12}, item("GEAR"));
    const ecs::entity feeder = f.place(PresetEntity::CHEST, {8, 12});
    fill(f, feeder, "COPPER_PLATE", 10);
    f.place(PresetEntity::BALANCER, {10, 12});
    // Nothing takes from this balancer, so once it is full the inserter keeps the next copper
    // plate in hand.
    m.stuckInserter = f.connect({8, 12}, {10, 12});
    m.holdingBalancer = f.place(PresetEntity::BALANCER, {12, 12});
    // The gear is written straight into the balancer, which has no inserter on either side to
    // bring or remove one.
    reg.get<C_Balancer>(m.holdingBalancer).m_itmdInside = item("GEAR");
    f.place(PresetEntity::CHEST, {14, 12});
    f.place(PresetEntity::CHEST, {16, 12});
    // Neither chest was given any stock, so this inserter finds nothing to pick up.
    m.emptyInserter = f.connect({14, 12}, {16, 12});

    // A drill on ore, emptied into a chest; a rock; chests of quality, skin and dye.
    f.placeResource(PresetEntity::IRON, {7.f * 96.f, 16.f * 96.f});
    m.drill = f.place(PresetEntity::MINERAL_DRILL, {0, 16});
    f.place(PresetEntity::CHEST, {7, 19});
    f.connect({6, 19}, {7, 19});
    // Resources are placed in pixels, 96 to a tile. This gives (2890, 1556), which is 10 and 20
    // past the corner of tile (30, 16), so a save that rounded positions to tiles would show a
    // difference.
    m.rock = f.placeResource(PresetEntity::ROCK, {30.f * 96.f + 10.f, 16.f * 96.f + 20.f});
    reg.get<C_Resource>(m.rock).m_numTexture = 1;
    // Each of the three chests differs from a plain one in a single piece of metadata, so a
    // mismatch points at quality, skin or dye alone.
    ItemTypeMetaData silver = item("CHEST");
    silver.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::SILVER};
    m.silverChest = f.placeItem(silver, {20, 16});
    ItemTypeMetaData wood = item("CHEST");
    wood.m_metaData.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
    m.skinnedChest = f.placeItem(wood, {22, 16});
    ItemTypeMetaData red = item("CHEST");
    red.m_metaData.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::RED};
    m.dyedChest = f.placeItem(red, {24, 16});

    // A path fed by an inserter whose items queue at its end; a path through an underground pair; a path
    // emptied into a chest.
    const ecs::entity queueSource = f.place(PresetEntity::CHEST, {0, 24});
    fill(f, queueSource, "IRON_PLATE", 100);
    for (int x = 1; x <= 6; ++x) {
        const ecs::entity b = f.place(PresetEntity::BELT, {x, 24}, Orientation::W_E);
        if (x == 1)
            m.queueFirstBelt = b;
    }
    // No inserter takes from the belt at x = 6, which is why the plates pile up there.
    f.connect({0, 24}, {1, 24});
    const ecs::entity before = f.place(PresetEntity::BELT, {20, 24}, Orientation::W_E);
    // Entry and exit stand three tiles apart; nothing is placed on x = 22 and 23, which the
    // passage crosses.
    m.entry = f.placeUnderground({21, 24}, Orientation::W_E, UndergroundType::ENTRY);
    f.placeUnderground({24, 24}, Orientation::W_E, UndergroundType::EXIT);
    f.place(PresetEntity::BELT, {25, 24}, Orientation::W_E);
    feed(f, before, "GEAR", 4);
    for (int x = 30; x <= 33; ++x)
        f.place(PresetEntity::BELT, {x, 24}, Orientation::W_E);
    f.place(PresetEntity::CHEST, {34, 24});
    f.connect({33, 24}, {34, 24});
    // The loop above keeps no handles, so the first belt is looked up by its tile. The inserter at
    // the far end does not act until the land steps.
    feed(f, f.land.getTileMap().getEntityAt({30, 24}), "COPPER_PLATE", 5);

    // The two loops.
    m.ringFirstBelt = ring(f, {10, 30}, 4);
    feed(f, m.ringFirstBelt, "IRON_PLATE", 6);
    // The loop goes north underground from (40, 40) to (40, 37), turns east at y = 36, comes down
    // x = 41 and returns through (41, 41) and (40, 41) to the entry.
    m.passageLoopEntry = f.placeUnderground({40, 40}, Orientation::S_N, UndergroundType::ENTRY);
    f.placeUnderground({40, 37}, Orientation::S_N, UndergroundType::EXIT);
    f.place(PresetEntity::BELT, {40, 36}, Orientation::S_E);
    f.place(PresetEntity::BELT, {41, 36}, Orientation::W_S);
    for (int y = 37; y <= 40; ++y)
        f.place(PresetEntity::BELT, {41, y}, Orientation::N_S);
    f.place(PresetEntity::BELT, {41, 41}, Orientation::N_W);
    f.place(PresetEntity::BELT, {40, 41}, Orientation::E_N);
    feed(f, m.passageLoopEntry, "GEAR", 5);

    // One step runs first, so the countdowns below are written over a land that has already begun
    // to work.
    f.step(1);
    // Batches that end within the next few hundred steps, one of them with a quality roll.
    reg.get<C_RecipeProcessing>(m.batchMachine).m_nbFrameLeft = 420;
    // Both values exceed the 299 steps that follow: at one frame per step, 121 and 81 frames would
    // remain.
    reg.get<C_QualityImprover>(m.rollingImprover).m_nbFrameLeft = 380;
    f.step(299);
    auto& balancer = reg.get<C_Balancer>(m.holdingBalancer);
    // Written after the last step, so the save finds the balancer exactly halfway through its
    // cooldown, rounded down.
    balancer.m_nbFrameLeftNewItem = balancer.m_CDFrameNewItem / 2;
    // The drawn number is dropped. The draw moves the generator on, so its state differs from the
    // fresh seed even if no step used it.
    f.land.getRandomGen()();
    return m;
}

nlohmann::json savedDocument(LandCore& land) {
    // Going through text matters because parsing chooses the number types again: a non-negative
    // integer stored as signed comes back unsigned, and a NaN comes back as null.
    return nlohmann::json::parse(land.getJsonSave().dump());
}

bool decodesWithOtherTools(const std::string& upload, const std::string& expected) {
    namespace fs = std::filesystem;
    // The random suffix keeps test processes that run at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qm_save_decode_" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before python3 opens them. Binary mode keeps the bytes unchanged.
    std::ofstream(dir / "upload.txt", std::ios::binary) << upload;
    std::ofstream(dir / "expected.json", std::ios::binary) << expected;
    const std::string script = (build_paths::sourceDir() / "tests/game/Scenes/land/decode_save.py").string();
    // The quotes let the paths contain spaces. The third argument is where the gzip data is
    // expected for the second check.
    const std::string python = "python3 '" + script + "' '" + (dir / "upload.txt").string() + "' '" +
                               (dir / "expected.json").string() + "' '" + (dir / "upload.gz").string() + "'";
    const bool decoded = std::system(python.c_str()) == 0;
    // Runs only after a successful decode. A missing python3 or gzip gives a non-zero status too,
    // and so counts as false.
    const bool tested = decoded && std::system(("gzip -t '" + (dir / "upload.gz").string() + "'").c_str()) == 0;
    // The verdict is already stored, so the files can go whether the checks passed or not.
    fs::remove_all(dir);
    return tested;
}

} // namespace land_support
