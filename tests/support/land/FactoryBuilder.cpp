/*
 * Fills a land with pipelines until a wanted number of entities is reached, then adds three drills
 * below them. The size function and the builder repeat the same layout, five pipelines side by
 * side in bands stacked downwards, so a change to the spacing in one must be made in the other.
 */
#include "land/LandFixture.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Components/C_Resource.hpp"
#include "DataEntity/RecipeEnum.hpp"

#include <memory>
#include <random>

namespace land_support {

namespace {

// Pipelines of six machines passing plates along, then a balancer, a belt path and a sink chest:
// chest -> M1 -> ... -> M6 -> balancer -> belts (10 to 40) -> chest, every link an inserter.
constexpr int nbMachine = 6;
constexpr int machineWidth = 5;
constexpr int bandHeight = 7;

// Input and output are the same single plate, so each machine's product feeds the next. The recipe
// is built on the first call because item() needs the loaded catalogue.
const std::shared_ptr<const Recipe>& passRecipe() {
    static const std::shared_ptr<const Recipe> recipe =
        std::make_shared<Recipe>(RecipeEnum::BELT, Inventory({ItemStack(item("IRON_PLATE"), 1)}, std::nullopt),
                                 Inventory({ItemStack(item("IRON_PLATE"), 1)}, std::nullopt), 100);
    return recipe;
}

// With x0 = 0 and 10 belts, the machines start at x = 1, 6, 11, 16, 21 and 26, the balancer is at
// 31, the belts run from 32 to 41 and the sink is at 42.
void buildPipeline(LandFixture& f, int x0, int y, int nbBelt) {
    const int row = y + 2;
    const ecs::entity source = f.place(PresetEntity::CHEST, {x0, row});
    Inventory& inv = f.reg().get<C_ItemContainer>(source).m_inv;
    for (int i = 0; i < 30; ++i)
        inv.addItem(ItemStack(item("IRON_PLATE"), 100));
    int x = x0 + 1;
    std::vector<int> machineX;
    for (int m = 0; m < nbMachine; ++m) {
        const ecs::entity e = f.place(PresetEntity::BUILDING_ASS, {x, y});
        setRecipeOf(f.reg(), e, passRecipe());
        machineX.push_back(x);
        x += machineWidth;
    }
    const int balancerX = x;
    f.place(PresetEntity::BALANCER, {balancerX, row});
    const int firstBelt = balancerX + 1;
    for (int b = 0; b < nbBelt; ++b)
        f.place(PresetEntity::BELT, {firstBelt + b, row}, Orientation::W_E);
    const int sinkX = firstBelt + nbBelt;
    f.place(PresetEntity::CHEST, {sinkX, row});

    // The inserters come last, when both ends of every link have been placed.
    f.connect({x0, row}, {machineX[0], row});
    for (int m = 0; m + 1 < nbMachine; ++m)
        f.connect({machineX[m] + machineWidth - 1, row}, {machineX[m + 1], row});
    f.connect({machineX.back() + machineWidth - 1, row}, {balancerX, row});
    f.connect({balancerX, row}, {firstBelt, row});
    f.connect({sinkX - 1, row}, {sinkX, row});
}

} // namespace

// For 1000 entities: 1000 / 28 + 1 = 36 pipelines in 8 bands, so 371 x 68 tiles; the 12 extra rows
// take the drills.
sf::Vector2i factoryMapSize(std::size_t nbEntities) {
    // The shortest pipeline holds 28 entities.
    const std::size_t nbPipeline = nbEntities / 28 + 1;
    const int perBand = 5;
    const int bands = static_cast<int>((nbPipeline + perBand - 1) / perBand);
    return {perBand * (2 + nbMachine * machineWidth + 1 + 40 + 1) + 1, bands * bandHeight + 12};
}

void buildFactory(LandFixture& f, std::size_t nbEntities, std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_int_distribution<int> length(10, 40);
    const int pipelineWidth = 2 + nbMachine * machineWidth + 1 + 40 + 1;
    const int perBand = 5;
    std::size_t built = 0;
    int k = 0;
    for (; built < nbEntities; ++k) {
        const int nbBelt = length(gen);
        buildPipeline(f, (k % perBand) * pipelineWidth, (k / perBand) * bandHeight, nbBelt);
        // Six machines, two chests and the balancer, the belts, then nine inserters.
        built += static_cast<std::size_t>(nbMachine + 3 + nbBelt + nbMachine + 3);
    }
    // A few drills on ore, each emptied into a chest.
    const int yDrill = ((k + perBand - 1) / perBand) * bandHeight + 1;
    // Ore goes in before its drill, since preparing a collector refreshes its resources at once.
    // These 12 entities are not in the count.
    for (int d = 0; d < 3; ++d) {
        const int x = d * 10;
        f.placeResource(PresetEntity::IRON, {static_cast<float>(x + 7) * 96.f, static_cast<float>(yDrill) * 96.f});
        f.place(PresetEntity::MINERAL_DRILL, {x, yDrill});
        f.place(PresetEntity::CHEST, {x + 7, yDrill + 3});
        f.connect({x + 6, yDrill + 3}, {x + 7, yDrill + 3});
    }
}

} // namespace land_support
