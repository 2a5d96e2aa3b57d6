#include "live/LiveLands.hpp"

#include "live/LiveStepper.hpp"

#include "land/LandFixture.hpp"

#include "Components/C_Furnace.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_Resource.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/RecipeEnum.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>

namespace live_support {

namespace {

using land_support::item;
using land_support::LandFixture;
using Quality = std::optional<QualityEnum>;
using Stock = std::vector<std::pair<std::string, std::uint32_t>>;

constexpr int mapWidth = 64;

// What a module may draw: qualities, filters, stock sizes.
struct Draw {
    std::mt19937_64 gen;
    bool random = false;
    // Sinks of endless sources (drills) start with all slots but one held, so that the land blocks.
    bool nearlyFullSinks = false;

    std::uint32_t between(std::uint32_t lo, std::uint32_t hi) {
        return std::uniform_int_distribution<std::uint32_t>(lo, hi)(gen);
    }
    // The table's value, or a random one for random lands.
    Quality quality(Quality fixed) {
        if (!random)
            return fixed;
        const std::uint32_t k = between(0, 3);
        return k == 0 ? Quality{} : Quality{static_cast<QualityEnum>(k - 1)};
    }
    std::uint32_t count(std::uint32_t fixed, std::uint32_t lo, std::uint32_t hi) {
        return random ? between(lo, hi) : fixed;
    }
    bool flag(bool fixed) { return random ? between(0, 1) == 1 : fixed; }
    // The table's stock, or for random lands each count drawn from 0 to `factor` times it.
    Stock stock(Stock base, std::uint32_t factor) {
        for (auto& s : base)
            s.second = count(s.second, 0, s.second * factor);
        return base;
    }
};

ItemTypeMetaData itemOf(const std::string& id, Quality quality) {
    ItemTypeMetaData it = item(id);
    if (quality)
        it.m_metaData.m_quality = MetaDataItem::Quality{*quality};
    return it;
}

// Places and connects on the fixture; every entity from an item carrying its quality.
class Builder {
public:
    Builder(LandFixture& f, Draw& draw) : f(f), draw(draw) {}

    ecs::entity put(const char* kind, sf::Vector2i tile, Quality quality = {}, Orientation ori = Orientation::S_N) {
        const ecs::entity e = f.placeItem(itemOf(kind, quality), tile, ori);
        if (e == ecs::null)
            throw std::logic_error(std::string("cannot place ") + kind);
        return e;
    }
    ecs::entity chest(sf::Vector2i tile, const Stock& stock = {}) {
        const ecs::entity e = put("CHEST", tile);
        Inventory& inv = f.reg().get<C_ItemContainer>(e).m_inv;
        for (const auto& [id, nb] : stock)
            for (std::uint32_t left = nb; left > 0;) {
                const std::uint32_t n = std::min<std::uint32_t>(left, 100);
                inv.addItem(ItemStack(item(id), n));
                left -= n;
            }
        return e;
    }
    // The chest a drill fills.
    ecs::entity sink(sf::Vector2i tile) {
        if (!draw.nearlyFullSinks)
            return chest(tile);
        return chest(tile, {{"PLANK", 29 * 100}});
    }
    void link(sf::Vector2i from, sf::Vector2i to, Quality quality = {}, std::optional<std::string> filter = {}) {
        // A random land sets a filter on one inserter in four that has none.
        static const char* const filters[] = {"IRON_PLATE", "COPPER_PLATE", "IRON_ORE", "COAL", "GEAR", "STEEL"};
        if (draw.random && !filter && draw.between(0, 3) == 0)
            filter = filters[draw.between(0, std::size(filters) - 1)];
        f.connect(from, to, filter ? std::optional(item(*filter)) : std::nullopt, draw.quality(quality));
    }
    void resource(PresetEntity kind, sf::Vector2i tile) {
        f.placeResource(kind, {static_cast<float>(tile.x) * 96.f, static_cast<float>(tile.y) * 96.f});
    }
    // A straight west-to-east run of belts; turns down and back east once when `turn`, and crosses two tiles
    // underground when `underground`. Returns the first and the last belt's tiles.
    std::pair<sf::Vector2i, sf::Vector2i> belts(sf::Vector2i start, int count, bool turn, bool underground) {
        const int turnAt = turn && count >= 4 ? count / 2 - 1 : -1;
        const int undergroundAt = underground && count >= turnAt + 4 ? turnAt + 2 : -1;
        sf::Vector2i t = start;
        for (int i = 0; i < count; ++i) {
            if (i == turnAt) {
                f.place(PresetEntity::BELT, t, Orientation::W_S);
                ++t.y;
            } else if (i == turnAt + 1 && turnAt >= 0) {
                f.place(PresetEntity::BELT, t, Orientation::N_E);
                ++t.x;
            } else if (i == undergroundAt) {
                f.placeUnderground(t, Orientation::W_E, UndergroundType::ENTRY);
                t.x += 3;
            } else if (i == undergroundAt + 1 && undergroundAt >= 0) {
                f.placeUnderground(t, Orientation::W_E, UndergroundType::EXIT);
                ++t.x;
            } else {
                f.place(PresetEntity::BELT, t, Orientation::W_E);
                ++t.x;
            }
        }
        return {start, {t.x - 1, t.y}};
    }

    LandFixture& f;
    Draw& draw;
};

// A module fills the rows [y, y + height) of the map.
struct Module {
    int height;
    std::function<void(Builder&, int y)> build;
};

// chest -> inserter -> chest, one pair per inserter quality.
Module chestPair() {
    return {2, [](Builder& b, int y) {
                const Quality qualities[] = {{}, QualityEnum::BRONZE, QualityEnum::SILVER, QualityEnum::GOLD};
                int x = 0;
                for (const Quality q : qualities) {
                    b.chest({x, y}, {{"IRON_PLATE", b.draw.count(120, 1, 400)}, {"COPPER_PLATE", 30}});
                    b.chest({x + 2, y}, {{"IRON_PLATE", b.draw.count(5, 0, 40)}});
                    b.link({x, y}, {x + 2, y}, q);
                    x += 4;
                }
                // A filtered taker leaves the copper behind.
                b.chest({x, y}, {{"COPPER_PLATE", 20}, {"IRON_PLATE", 50}});
                b.chest({x + 2, y});
                b.link({x, y}, {x + 2, y}, QualityEnum::BRONZE, std::string("IRON_PLATE"));
            }};
}

// Drills with one and with several productions, takers with and without filters, one drill nobody empties.
Module drills() {
    return {10, [](Builder& b, int y) {
                // Iron only, emptied by a plain inserter.
                b.resource(PresetEntity::IRON, {0, y + 8});
                b.put("MINERAL_DRILL", {0, y}, b.draw.quality({}));
                b.sink({7, y});
                b.link({6, y}, {7, y});
                // Iron and coal, one filtered taker per kind.
                b.resource(PresetEntity::IRON, {10, y + 8});
                b.resource(PresetEntity::COAL, {12, y + 8});
                b.put("MINERAL_DRILL", {10, y}, b.draw.quality(QualityEnum::BRONZE));
                b.sink({17, y});
                b.sink({17, y + 2});
                b.link({16, y}, {17, y}, QualityEnum::SILVER, std::string("COAL"));
                b.link({16, y + 2}, {17, y + 2}, {}, std::string("IRON_ORE"));
                // Copper and rock, nobody takes.
                b.resource(PresetEntity::COPPER, {20, y + 8});
                b.resource(PresetEntity::ROCK, {22, y + 8});
                b.put("MINERAL_DRILL", {20, y}, b.draw.quality(QualityEnum::GOLD));
                // Trees for a vegetal drill.
                b.resource(PresetEntity::TREE, {30, y + 8});
                b.put("VEGETAL_DRILL", {30, y}, b.draw.quality({}));
                b.sink({37, y + 3});
                b.link({36, y + 3}, {37, y + 3}, QualityEnum::GOLD);
            }};
}

// source -> inserter -> path -> inserter -> chest for paths of 3, 10 and 20 belts; the taker is slower.
Module beltLine() {
    return {8, [](Builder& b, int y) {
                b.resource(PresetEntity::IRON, {0, y + 7});
                b.put("MINERAL_DRILL", {0, y});
                auto [first, last] = b.belts({7, y}, 3, false, false);
                b.link({6, y}, first);
                b.sink({last.x + 1, last.y});
                b.link(last, {last.x + 1, last.y});

                b.chest({12, y}, {{"IRON_PLATE", b.draw.count(300, 20, 600)}});
                std::tie(first, last) = b.belts({13, y}, 10, true, true);
                b.link({12, y}, first, QualityEnum::GOLD);
                b.chest({last.x + 1, last.y});
                b.link(last, {last.x + 1, last.y});

                b.chest({30, y + 3}, {{"COPPER_PLATE", b.draw.count(300, 20, 600)}, {"IRON_PLATE", 40}});
                std::tie(first, last) = b.belts({31, y + 3}, 20, true, true);
                b.link({30, y + 3}, first, QualityEnum::SILVER);
                b.chest({last.x + 1, last.y});
                b.link(last, {last.x + 1, last.y}, {}, std::string("COPPER_PLATE"));
            }};
}

// chest -> inserter -> 3-belt path -> inserter -> chest; with `blocked` the taker waits for an item nobody
// delivers, so the path fills and stays full.
Module beltEntry(bool blocked, std::uint32_t stock = 200) {
    return {2, [blocked, stock](Builder& b, int y) {
                b.chest({0, y}, {{"IRON_PLATE", b.draw.count(stock, 10, 400)}});
                auto [first, last] = b.belts({1, y}, 3, false, false);
                b.link({0, y}, first);
                b.chest({last.x + 1, last.y});
                b.link(last, {last.x + 1, last.y}, QualityEnum::GOLD,
                       blocked ? std::optional<std::string>("COPPER_PLATE") : std::nullopt);
            }};
}

// Two inserters delivering onto one path's first belt and two taking from its last belt.
Module beltSharedEnds() {
    return {3, [](Builder& b, int y) {
                b.chest({0, y}, {{"IRON_PLATE", b.draw.count(150, 10, 300)}});
                b.chest({0, y + 2}, {{"COPPER_PLATE", b.draw.count(150, 10, 300)}});
                auto [first, last] = b.belts({1, y + 1}, 6, false, false);
                b.link({0, y}, first, b.draw.quality({}));
                b.link({0, y + 2}, first, QualityEnum::BRONZE);
                b.chest({last.x + 1, y});
                b.chest({last.x + 1, y + 2});
                b.link(last, {last.x + 1, y});
                b.link(last, {last.x + 1, y + 2}, {}, std::string("COPPER_PLATE"));
            }};
}

void setFurnace(Builder& b, ecs::entity e, FurnaceRecipeEnum recipe, std::uint32_t energy) {
    land_support::setRecipeOf(b.f.reg(), e, DataLoader::getFurnaceRecipe(recipe));
    b.f.reg().get<C_Furnace>(e).m_energy = energy;
}

// Ore and coal chests -> furnaces -> chests; steel takes coal as input and as fuel; one furnace lacks energy.
Module furnaces() {
    return {9, [](Builder& b, int y) {
                struct Row {
                    FurnaceRecipeEnum recipe;
                    Stock stock;
                    std::uint32_t energy;
                    Quality quality;
                };
                const Row rows[] = {
                    {FurnaceRecipeEnum::IRON, {{"IRON_ORE", 40}, {"COAL", 10}}, 100, {}},
                    {FurnaceRecipeEnum::STEEL, {{"COAL", 30}, {"IRON_PLATE", 25}}, 0, QualityEnum::BRONZE},
                    {FurnaceRecipeEnum::CHARCOAL, {{"LOG", 60}}, 0, QualityEnum::GOLD},
                    {FurnaceRecipeEnum::COPPER, {{"COPPER_ORE", 30}}, 40, QualityEnum::SILVER},
                };
                int x = 0;
                for (const Row& row : rows) {
                    b.chest({x, y + 5}, b.draw.stock(row.stock, 3));
                    const ecs::entity furnace = b.put("FURNACE", {x + 1, y}, b.draw.quality(row.quality));
                    setFurnace(b, furnace, row.recipe, b.draw.count(row.energy, 0, 300));
                    b.link({x, y + 5}, {x + 1, y + 5});
                    b.chest({x + 5, y + 5});
                    b.link({x + 4, y + 5}, {x + 5, y + 5}, QualityEnum::BRONZE);
                    x += 7;
                }
            }};
}

// Chests -> assembling machines -> chests: several distinct inputs, a count of 2, every quality, no recipe.
Module assemblers() {
    return {10, [](Builder& b, int y) {
                struct Row {
                    std::optional<RecipeEnum> recipe;
                    Stock stock;
                    Quality quality;
                };
                const Row rows[] = {
                    {RecipeEnum::ENGINE, {{"STEEL", 12}, {"GEAR", 25}, {"SCREW", 30}}, {}},
                    {RecipeEnum::PLANK, {{"LOG", 8}}, QualityEnum::BRONZE},
                    {RecipeEnum::GEAR, {{"IRON_PLATE", 6}}, QualityEnum::SILVER},
                    {RecipeEnum::CEMENT, {{"GRAVEL", 14}, {"CLAY", 9}}, QualityEnum::GOLD},
                    {std::nullopt, {{"IRON_PLATE", 5}}, {}},
                };
                int x = 0;
                for (const Row& row : rows) {
                    b.chest({x, y + 3}, b.draw.stock(row.stock, 2));
                    const ecs::entity m = b.put("PARTS_ASS", {x + 1, y}, b.draw.quality(row.quality));
                    if (row.recipe)
                        land_support::setRecipeOf(b.f.reg(), m, DataLoader::getRecipe(*row.recipe));
                    b.link({x, y + 3}, {x + 1, y + 3}, QualityEnum::GOLD);
                    b.chest({x + 7, y + 3});
                    b.link({x + 6, y + 3}, {x + 7, y + 3});
                    x += 9;
                }
            }};
}

// Two quality improvers of different qualities, items entering with each quality, one output left untaken.
Module improvers() {
    return {7, [](Builder& b, int y) {
                const Quality qualities[] = {{}, QualityEnum::SILVER};
                int x = 0;
                for (int k = 0; k < 2; ++k) {
                    b.chest({x, y + 2}, {{"STEEL", b.draw.count(45, 0, 90)}});
                    const ecs::entity things = b.chest({x, y + 4});
                    Inventory& inv = b.f.reg().get<C_ItemContainer>(things).m_inv;
                    inv.addItem(ItemStack(itemOf("CHEST", {}), 1));
                    inv.addItem(ItemStack(itemOf("CHEST", QualityEnum::BRONZE), 1));
                    inv.addItem(ItemStack(itemOf("CHEST", QualityEnum::GOLD), 1));
                    const ecs::entity qi = b.put("QUALITY_IMPROVER", {x + 1, y}, b.draw.quality(qualities[k]));
                    land_support::setRecipeOf(b.f.reg(), qi, DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST));
                    b.link({x, y + 2}, {x + 1, y + 2}, QualityEnum::GOLD);
                    b.link({x, y + 4}, {x + 1, y + 4});
                    if (k == 0) {
                        b.chest({x + 10, y + 2});
                        b.link({x + 9, y + 2}, {x + 10, y + 2});
                    }
                    x += 12;
                }
            }};
}

// chest -> inserter -> balancer -> inserter -> balancer -> inserter -> chest.
Module balancers() {
    return {2, [](Builder& b, int y) {
                b.chest({0, y}, {{"IRON_PLATE", b.draw.count(80, 1, 200)}, {"GEAR", 20}});
                b.put("BALANCER", {2, y});
                b.put("BALANCER", {4, y});
                b.chest({6, y});
                b.link({0, y}, {2, y});
                b.link({2, y}, {4, y}, QualityEnum::BRONZE);
                b.link({4, y}, {6, y}, {}, b.draw.flag(false) ? std::optional<std::string>("GEAR") : std::nullopt);
            }};
}

// Drills feeding furnaces that feed a chest: a line that runs for days.
Module smeltingLine() {
    return {10, [](Builder& b, int y) {
                b.resource(PresetEntity::IRON, {0, y + 8});
                b.put("MINERAL_DRILL", {0, y});
                b.resource(PresetEntity::COAL, {16, y + 8});
                b.put("MINERAL_DRILL", {16, y});
                const ecs::entity furnace = b.put("FURNACE", {8, y});
                setFurnace(b, furnace, FurnaceRecipeEnum::IRON, 0);
                b.link({6, y + 5}, {8, y + 5});
                b.link({16, y + 5}, {11, y + 5}, QualityEnum::BRONZE);
                b.chest({12, y + 6});
                b.link({11, y + 6}, {12, y + 6});
            }};
}

// The factory mix: drills into chests, furnaces, assembling machines, an improver, balancers and belt lines.
std::vector<Module> factoryMix(bool lasting) {
    std::vector<Module> modules{drills(),    furnaces(), assemblers(),    improvers(),
                                balancers(), beltLine(), beltSharedEnds()};
    if (lasting)
        for (int i = 0; i < 3; ++i)
            modules.push_back(smeltingLine());
    return modules;
}

struct LandPlan {
    std::vector<Module> modules;
    std::uint32_t warmUp = 0;
    std::function<void(nlohmann::json&)> patch;
};

nlohmann::json build(LandPlan plan, Draw& draw) {
    int height = 1;
    for (const Module& m : plan.modules)
        height += m.height + 1;
    LandFixture f(mapWidth, height);
    Builder b(f, draw);
    int y = 0;
    for (const Module& m : plan.modules) {
        m.build(b, y);
        y += m.height + 1;
    }
    f.step(plan.warmUp);
    nlohmann::json save = f.land.getJsonSave();
    if (plan.patch)
        plan.patch(save);
    return save;
}

// The saved cooldown of the inserters that deliver onto a belt, and of those that take from one.
void patchBeltInserters(nlohmann::json& save, std::uint32_t feederCdFrame, std::optional<std::uint32_t> takerCdFrame) {
    std::vector<std::uint32_t> belts;
    for (const auto& e : save["entities"])
        if (e.contains("c_belt"))
            belts.push_back(e["c_fromPresetEntity"]["id"].get<std::uint32_t>());
    const auto isBelt = [&belts](const nlohmann::json& id) {
        return std::find(belts.begin(), belts.end(), id.get<std::uint32_t>()) != belts.end();
    };
    for (auto& e : save["entities"]) {
        if (!e.contains("c_inserter"))
            continue;
        auto& inserter = e["c_inserter"];
        if (isBelt(inserter["entity_to"]))
            inserter["CD_frame"] = feederCdFrame;
        else if (takerCdFrame && isBelt(inserter["entity_from"]))
            inserter["CD_frame"] = *takerCdFrame;
    }
}

// The saved countdowns of the producing machines of one kind ("c_recipe_processing", ...), taken in turn
// from `values`: crafts that end in the first steps, one of them at the very first.
void patchCountdowns(nlohmann::json& save, const char* key, const std::vector<std::uint32_t>& values) {
    std::size_t k = 0;
    for (auto& e : save["entities"])
        if (e.contains(key) && e[key].value("producing", false))
            e[key]["nb_frame_left"] = values[k++ % values.size()];
}

LandPlan planOf(const std::string& name, Draw& draw) {
    if (name == "chest_pair")
        return {{chestPair()}, 700, {}};
    if (name == "drills")
        return {{drills()}, 9000, {}};
    if (name == "belt_line")
        return {{beltLine()}, 4000, {}};
    if (name == "belt_entry")
        return {{beltEntry(false)}, 0, [](nlohmann::json& s) { patchBeltInserters(s, 10, std::nullopt); }};
    if (name == "belt_entry_blocked")
        // A taker of cooldown 3000: the path fills and closes up, and drains once the 20 items have passed.
        return {{beltEntry(false, 20)}, 0, [](nlohmann::json& s) { patchBeltInserters(s, 10, 3000); }};
    if (name == "belt_shared_ends")
        return {{beltSharedEnds()}, 1200, {}};
    if (name == "furnaces")
        return {{furnaces()}, 20000, [](nlohmann::json& s) { patchCountdowns(s, "c_furnace", {2, 1, 0}); }};
    if (name == "assemblers")
        return {{assemblers()}, 16000, [](nlohmann::json& s) {
                    patchCountdowns(s, "c_recipe_processing", {0, 1, 2, 26});
                }};
    if (name == "improvers")
        // Both finish in the same step: their quality rolls follow one another on the land's generator.
        return {{improvers()}, 5000, [](nlohmann::json& s) { patchCountdowns(s, "c_quality_improver", {25}); }};
    if (name == "balancers")
        return {{balancers()}, 333, {}};
    if (name == "saturating_live") {
        draw.nearlyFullSinks = true;
        return {factoryMix(false), 12000, {}};
    }
    if (name == "busy_live")
        return {factoryMix(true), 12000, {}};
    throw std::invalid_argument("unknown live land \"" + name + "\"");
}

} // namespace

const std::vector<std::string>& liveLandNames() {
    static const std::vector<std::string> names{
        "chest_pair", "drills",     "belt_line", "belt_entry", "belt_entry_blocked", "belt_shared_ends",
        "furnaces",   "assemblers", "improvers", "balancers",  "saturating_live",    "busy_live"};
    return names;
}

nlohmann::json buildLiveLand(const std::string& name) {
    Draw draw{std::mt19937_64(1), false};
    return build(planOf(name, draw), draw);
}

nlohmann::json randomLiveLand(std::uint64_t seed) {
    Draw draw{std::mt19937_64(seed), true};
    const std::function<Module()> choices[] = {chestPair,
                                               drills,
                                               beltLine,
                                               [] { return beltEntry(false); },
                                               [] { return beltEntry(true); },
                                               beltSharedEnds,
                                               furnaces,
                                               assemblers,
                                               improvers,
                                               balancers,
                                               smeltingLine};
    LandPlan plan;
    const std::uint32_t nb = draw.between(2, 4);
    for (std::uint32_t i = 0; i < nb; ++i)
        plan.modules.push_back(choices[draw.between(0, std::size(choices) - 1)]());
    plan.warmUp = draw.between(0, 20000);
    return build(std::move(plan), draw);
}

nlohmann::json canonicalSave(const nlohmann::json& save) {
    return liveAdvance(save, 0);
}

} // namespace live_support
