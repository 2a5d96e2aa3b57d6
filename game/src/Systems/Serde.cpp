/*
 * Converts the state of machines, belts, inserters, chests and other components to and from JSON.
 * Writers leave optional fields out when unset; readers check type and range and throw on a
 * malformed value. Loaders read into locals first and assign afterwards, so a value that fails to
 * parse leaves the component as it was. They work on a component already set up for its kind,
 * whose own limits, such as slot count or cooldown, bound the saved numbers. A recipe name that
 * cannot be resolved is logged and leaves the machine without a recipe instead of ending the load.
 */
#include "Systems/Serde.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/Recipe.hpp"
#include "Item/ItemType.hpp"
#include "Item/JsonCount.hpp"
#include "Systems/Processing.hpp"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace Systems::Serde {

namespace {

using nlohmann::json;

// Throws the JSON library's own type error, so callers can catch it together with those raised by
// get and at. It never returns, so the code after a check may rely on the type.
[[noreturn]] void wrongType(const json& v, const char* key, const char* expected) {
    throw json::type_error::create(302, std::string("\"") + key + "\" must be " + expected + ", not " + v.type_name(),
                                   &v);
}

// No id comes back for a null or dead entity, for one without C_FromPresetEntity, and for one
// whose id was never set.
std::optional<std::uint32_t> idOf(const ecs::registry& reg, ecs::entity e) {
    if (!reg.valid(e))
        return std::nullopt;
    const auto* c = reg.try_get<C_FromPresetEntity>(e);
    return c != nullptr ? c->m_id : std::nullopt;
}

// Only a missing key gives no value. A key that is present but malformed lets the conversion's
// exception through.
template <class T> std::optional<T> readOptional(const json& j, const char* key) {
    if (!j.contains(key))
        return std::nullopt;
    return j.at(key).get<T>();
}

std::vector<ItemStack> readStackArray(const json& j, const char* key) {
    const json& v = j.at(key);
    // The test is needed because the library also iterates over objects and single values, which
    // would then be read as stacks.
    if (!v.is_array())
        wrongType(v, key, "an array");
    std::vector<ItemStack> stacks;
    stacks.reserve(v.size());
    for (const json& s : v)
        stacks.push_back(s.get<ItemStack>());
    return stacks;
}

// One stack per merged entry of the recipe's list, in its order, holding the saved count of its item; inputs are
// capped at the recipe's count, outputs at what the field holds.
std::vector<ItemStack> rebuildStacks(const Inventory& recipeList, const std::vector<ItemStack>& saved, bool capAtRecipe,
                                     const char* key) {
    const std::vector<ItemStack> merged = recipeList.getItemsWithoutConstraint();
    std::vector<ItemStack> stacks;
    stacks.reserve(merged.size());
    // The result starts as one zero stack per recipe entry, so its length and order match the
    // recipe even when the save lists fewer items or another order.
    for (const ItemStack& m : merged)
        stacks.emplace_back(m.getITMD(), 0);
    for (const ItemStack& s : saved) {
        const auto it =
            std::find_if(merged.begin(), merged.end(), [&](const ItemStack& m) { return m.isStackableWith(s); });
        if (it == merged.end()) {
            LOG_WARNING(logger, "saved stack of {} in \"{}\" is not an item of the recipe: dropped",
                        s.getIT()->getTypeEnum(), key);
            continue;
        }
        ItemStack& slot = stacks[static_cast<std::size_t>(it - merged.begin())];
        // The sum is made in 64 bits, so two large counts cannot wrap before the cap applies. For
        // an input of 2 in the recipe, saved stacks of 1 and 3 give 1, then min(4, 2) = 2.
        const std::uint64_t cap = capAtRecipe ? it->getNb() : std::numeric_limits<std::uint32_t>::max();
        slot.setNb(static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{slot.getNb()} + s.getNb(), cap)));
    }
    return stacks;
}

// "recipe" names the machine's recipe: cleared, then looked up; a name that names none is logged and leaves none.
template <class Enum, class Recipe, class Lookup>
std::shared_ptr<const Recipe> readRecipe(const json& j, std::shared_ptr<const Recipe> current, Lookup lookup) {
    // A save without the key keeps the recipe the component already has. writeCommon leaves the
    // key out when there is none.
    if (!j.contains("recipe"))
        return current;
    // Only a failed lookup is absorbed here; JSON errors are of another exception type and reach
    // the caller.
    try {
        return lookup(j.at("recipe").get<Enum>());
    } catch (const std::invalid_argument& e) {
        LOG_ERROR(logger, "{}", e.what());
        return nullptr;
    }
}

template <class Machine> void writeCommon(const Machine& c, json& j) {
    j["nb_frame_left"] = c.m_nbFrameLeft;
    if (c.m_recipe)
        j["recipe"] = c.m_recipe->getTypeEnum();
    j["producing"] = c.m_producing;
    j["inputs"] = c.m_inputs;
}

// Assembling machines and furnaces: countdown, flag and both stack lists, read only with a recipe.
template <class Machine, class Recipe>
void readBatch(Machine& c, const std::shared_ptr<const Recipe>& recipe, float speedFactor, const json& j) {
    std::uint32_t nbFrameLeft = 0;
    bool producing = false;
    std::vector<ItemStack> inputs;
    std::vector<ItemStack> outputs;
    // Without a recipe the other keys are not even read, and the machine ends up idle with empty
    // lists. With one, the countdown is held to the length of a batch: 500 saved frames for a
    // batch of 120 become 120.
    if (recipe) {
        nbFrameLeft = std::min<std::uint32_t>(readU32(j, "nb_frame_left"), recipe->getNbFrame(speedFactor));
        producing = readBool(j, "producing");
        inputs = rebuildStacks(recipe->getInputs(), readStackArray(j, "inputs"), true, "inputs");
        outputs = rebuildStacks(recipe->getOutputs(), readStackArray(j, "outputs"), false, "outputs");
    }
    // From here on nothing is parsed, so a bad value above has thrown before the machine was
    // touched.
    c.m_recipe = recipe;
    c.m_nbFrameLeft = nbFrameLeft;
    c.m_producing = producing;
    c.m_inputs = std::move(inputs);
    c.m_outputs = std::move(outputs);
}

} // namespace

std::uint32_t readU32(const json& j, const char* key) {
    const json& v = j.at(key);
    // A number written with a fraction, such as 3.0, is refused as well. Negative or too large
    // integers are left to readCountU32.
    if (!v.is_number_integer())
        wrongType(v, key, "an integer");
    return readCountU32(v, key);
}

bool readBool(const json& j, const char* key) {
    const json& v = j.at(key);
    if (!v.is_boolean())
        wrongType(v, key, "a boolean");
    return v.get<bool>();
}

sf::Vector2i readTile(const json& j, const char* key) {
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
        wrongType(v, key, "[x, y] of two integers");
    const auto fits = [](const json& n) {
        // Unsigned values are compared as unsigned: 18446744073709551615 read as a signed 64-bit
        // number would become -1 and pass for a valid coordinate.
        if (n.is_number_unsigned())
            return n.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        const auto x = n.get<std::int64_t>();
        return x >= std::numeric_limits<std::int32_t>::min() && x <= std::numeric_limits<std::int32_t>::max();
    };
    if (!fits(v[0]) || !fits(v[1]))
        throw json::out_of_range::create(406, std::string("\"") + key + "\" out of range: " + v.dump(), &v);
    return {static_cast<int>(v[0].get<std::int64_t>()), static_cast<int>(v[1].get<std::int64_t>())};
}

sf::Vector2f readPos(const json& j, const char* key) {
    const json& v = j.at(key);
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        wrongType(v, key, "[x, y] of two numbers");
    const double x = v[0].get<double>();
    const double y = v[1].get<double>();
    constexpr double limit = 1e30;
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too. The limit lies well under the largest float, so the casts below stay finite.
    if (!(std::abs(x) < limit) || !(std::abs(y) < limit))
        throw json::out_of_range::create(406, std::string("\"") + key + "\" out of range: " + v.dump(), &v);
    return {static_cast<float>(x), static_cast<float>(y)};
}

void writeTile(json& j, sf::Vector2i tile) {
    j = json::array({tile.x, tile.y});
}

void saveToJson(const C_FromPresetEntity& c, json& j) {
    if (c.m_id)
        j["id"] = *c.m_id;
    // The item an entity was built from takes precedence; the preset's name is written only when
    // there is no such item.
    if (c.m_itmdBuiltFrom)
        j["itmd_built_from"] = *c.m_itmdBuiltFrom;
    else if (c.m_presetEntityType)
        j["preset_entity"] = c.m_presetEntityType->getPresetEntity();
}

// Only the id is restored here, and it is required. The item and preset keys of the save are not
// read by this function.
void loadFromJson(C_FromPresetEntity& c, const json& j) {
    c.m_id = readU32(j, "id");
}

void saveToJson(const C_Resource& c, json& j) {
    j["pos"] = json::array({c.m_pos.x, c.m_pos.y});
    j["num_texture"] = c.m_numTexture;
}

void loadFromJson(C_Resource& c, const json& j) {
    const sf::Vector2f pos = readPos(j, "pos");
    // The texture number may be missing, in which case the component keeps its own. The position
    // is required.
    const std::optional<std::uint32_t> numTexture =
        j.contains("num_texture") ? std::optional(readU32(j, "num_texture")) : std::nullopt;
    c.m_pos = pos;
    if (numTexture)
        c.m_numTexture = *numTexture;
}

void saveToJson(const C_Customizable& c, json& j) {
    // Starting from null makes "nothing set" a JSON null, which the loader accepts. Writing the
    // first key turns the null into an object.
    j = nullptr;
    if (c.m_skin)
        j["skin"] = *c.m_skin;
    if (c.m_dye)
        j["dye"] = *c.m_dye;
}

// Keys that are absent leave the present skin or dye alone; loading never clears them.
void loadFromJson(C_Customizable& c, const json& j) {
    if (j.is_null())
        return;
    if (!j.is_object())
        wrongType(j, "c_customizable", "an object or null");
    std::optional<ItemStack> skin = readOptional<ItemStack>(j, "skin");
    std::optional<ItemStack> dye = readOptional<ItemStack>(j, "dye");
    if (skin)
        c.m_skin = std::move(skin);
    if (dye)
        c.m_dye = std::move(dye);
}

void saveToJson(const C_ItemContainer& c, json& j) {
    j["inv"] = c.m_inv;
}

void loadFromJson(C_ItemContainer& c, const json& j) {
    const json& v = j.at("inv");
    if (!v.is_object())
        wrongType(v, "inv", "an inventory object");
    const json& items = v.at("items");
    if (!items.is_array())
        wrongType(items, "items", "an array");
    // The save holds the stacks as the chest kept them, each within its item's maximum stack.
    std::vector<ItemStack> stacks;
    stacks.reserve(items.size());
    for (const json& s : items)
        stacks.push_back(storedStackFromJson(s));
    // The chest keeps the slot count of its kind at its quality. Filling within it also bounds what a saved
    // count costs: one huge count of an item of small stacks would otherwise open millions of stacks.
    std::optional<std::uint32_t> limit = c.m_inv.getMaxSlot();
    // The smaller limit wins: a chest of 20 slots stays at 20 if the save says 48 and drops to 10
    // if it says 10. A chest without a limit takes the saved one.
    if (v.contains("max_slot") && !v.at("max_slot").is_null()) {
        const std::uint32_t saved = readU32(v, "max_slot");
        limit = limit ? std::min(*limit, saved) : saved;
    }
    // The stacks go into a fresh inventory that replaces the old one at the end, so former
    // contents are not mixed with the saved ones.
    Inventory inv(limit);
    for (const ItemStack& s : stacks)
        inv.addItem(s);
    c.m_inv = std::move(inv);
}

void saveToJson(const C_Balancer& c, json& j) {
    j["CD_frame"] = c.m_CDFrameNewItem;
    j["nb_frame_left"] = c.m_nbFrameLeftNewItem;
    if (c.m_itmdInside)
        j["itmd_inside"] = *c.m_itmdInside;
}

void loadFromJson(C_Balancer& c, const json& j) {
    const std::uint32_t nbFrameLeft = readU32(j, "nb_frame_left");
    std::optional<ItemTypeMetaData> inside = readOptional<ItemTypeMetaData>(j, "itmd_inside");
    // The countdown is bounded by the component's own cooldown; the saved CD_frame is not read.
    // The cooldown must therefore be set before loading, or the countdown is cut to 0.
    c.m_nbFrameLeftNewItem = std::min(nbFrameLeft, c.m_CDFrameNewItem);
    c.m_itmdInside = std::move(inside);
}

void saveToJson(const C_RecipeProcessing& c, json& j) {
    writeCommon(c, j);
    j["outputs"] = c.m_outputs;
}

void loadFromJson(C_RecipeProcessing& c, float speedFactor, const json& j) {
    const auto recipe = readRecipe<RecipeEnum>(j, c.m_recipe, [](RecipeEnum e) { return DataLoader::getRecipe(e); });
    readBatch(c, recipe, speedFactor, j);
}

void saveToJson(const C_Furnace& c, json& j) {
    writeCommon(c, j);
    j["outputs"] = c.m_outputs;
    j["energy"] = c.m_energy;
}

void loadFromJson(C_Furnace& c, float speedFactor, const json& j) {
    const auto recipe = readRecipe<FurnaceRecipeEnum>(
        j, c.m_recipe, [](FurnaceRecipeEnum e) { return DataLoader::getFurnaceRecipe(e); });
    // Energy is read before readBatch, which already changes the component: a bad value here must
    // not leave it half loaded. It is kept even when there is no recipe.
    const std::uint32_t energy = readU32(j, "energy");
    readBatch(c, recipe, speedFactor, j);
    c.m_energy = energy;
}

void saveToJson(const C_QualityImprover& c, json& j) {
    writeCommon(c, j);
    if (c.m_inputToImprove)
        j["input_to_improve"] = *c.m_inputToImprove;
    if (c.m_saveItmdToImprove)
        j["save_itmd_to_improve"] = *c.m_saveItmdToImprove;
    if (c.m_output)
        j["output"] = *c.m_output;
}

void loadFromJson(C_QualityImprover& c, float speedFactor, const json& j) {
    const auto recipe = readRecipe<QualityRecipeEnum>(
        j, c.m_recipe, [](QualityRecipeEnum e) { return DataLoader::getQualityRecipe(e); });
    std::uint32_t nbFrameLeft = 0;
    bool producing = false;
    std::vector<ItemStack> inputs;
    std::optional<ItemStack> inputToImprove;
    std::optional<ItemTypeMetaData> saveItmdToImprove;
    std::optional<ItemStack> output;
    // The same rules as in readBatch, but with a single optional output and the item being
    // improved instead of an output list. Without a recipe all of it is reset.
    if (recipe) {
        nbFrameLeft = std::min<std::uint32_t>(readU32(j, "nb_frame_left"), recipe->getNbFrame(speedFactor));
        producing = readBool(j, "producing");
        inputs = rebuildStacks(recipe->getInputs(), readStackArray(j, "inputs"), true, "inputs");
        inputToImprove = readOptional<ItemStack>(j, "input_to_improve");
        saveItmdToImprove = readOptional<ItemTypeMetaData>(j, "save_itmd_to_improve");
        output = readOptional<ItemStack>(j, "output");
        // A batch runs on the item it improves; without one it could never end.
        if (producing && !saveItmdToImprove) {
            LOG_WARNING(logger, "quality improver producing without \"save_itmd_to_improve\": batch dropped");
            producing = false;
        }
    }
    c.m_recipe = recipe;
    c.m_nbFrameLeft = nbFrameLeft;
    c.m_producing = producing;
    c.m_inputs = std::move(inputs);
    c.m_inputToImprove = std::move(inputToImprove);
    c.m_saveItmdToImprove = std::move(saveItmdToImprove);
    c.m_output = std::move(output);
}

// Both ends must be entities with an id, as the save names them by it. The test is whether an id
// exists, so an id of 0 counts.
bool hasSaveForm(const C_Inserter& c, const ecs::registry& reg) {
    return idOf(reg, c.m_enttInput) && idOf(reg, c.m_enttOutput);
}

void saveToJson(const C_Inserter& c, json& j, const ecs::registry& reg) {
    if (c.m_itmdAccepted)
        j["itmd_accepted"] = *c.m_itmdAccepted;
    if (c.m_itmdTransmitting)
        j["itmd_inside"] = *c.m_itmdTransmitting;
    j["nb_frame_left"] = c.m_nbFrameLeft;
    // Indexing creates the key as null and writeTile replaces it with the pair.
    writeTile(j["tile_from"], c.m_tileFrom);
    writeTile(j["tile_to"], c.m_tileTo);
    if (const auto id = idOf(reg, c.m_enttInput))
        j["entity_from"] = *id;
    if (const auto id = idOf(reg, c.m_enttOutput))
        j["entity_to"] = *id;
    j["CD_frame"] = c.m_CDFrame;
}

// Restores only the motion and the carried item; the accepted item, the tiles and the two entities
// of the save are not read here.
void loadFromJson(C_Inserter& c, const json& j) {
    const std::uint32_t nbFrameLeft = readU32(j, "nb_frame_left");
    const std::uint32_t cdFrame = readU32(j, "CD_frame");
    std::optional<ItemTypeMetaData> inside = readOptional<ItemTypeMetaData>(j, "itmd_inside");
    c.m_CDFrame = cdFrame;
    // Unlike the balancer, the inserter takes its cooldown from the save, so the countdown is
    // bounded by the saved value: 40 frames left of 30 become 30.
    c.m_nbFrameLeft = std::min(nbFrameLeft, cdFrame);
    if (inside)
        Systems::Utils::showItem(c.m_spriteItem.picture(), *inside, 48.f);
    c.m_itmdTransmitting = std::move(inside);
    // The stuck flag is not saved but follows from the rest: an item still held with no frames
    // left is waiting to be put down. With no item it is false whatever the countdown.
    c.m_stuck = c.m_itmdTransmitting && c.m_nbFrameLeft == 0;
    // Runs last, once the countdown, the item and the stuck flag hold their loaded values.
    Systems::Utils::updateGraphics(c);
}

void saveToJson(const C_Belt& c, json& j) {
    j["underground_type"] = static_cast<std::int32_t>(c.m_undergroundType);
}

void loadFromJson(C_Belt& c, const json& j) {
    const json& v = j.at("underground_type");
    if (!v.is_number_integer())
        wrongType(v, "underground_type", "a number");
    // An unsigned number too large for 64 signed bits is cut to the largest one, so it stays above
    // 2 and is refused below.
    const std::int64_t n = v.is_number_unsigned()
                               ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                     v.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                               : v.get<std::int64_t>();
    // The save holds the enum's number itself. Renumbering UndergroundType would change the
    // meaning of existing saves, and a new value above 2 needs this bound raised.
    if (n < 0 || n > 2)
        throw std::invalid_argument("\"underground_type\" " + v.dump() + " names no underground type");
    c.m_undergroundType = static_cast<UndergroundType>(n);
}

} // namespace Systems::Serde
