/*
 * Builds a land save as one JSON document, entity by entity, and can hash the result. The methods
 * that create an entity assemble its component records and hand them to add, which takes the next
 * id and appends to "entities"; entity relies on that order to find an object by its id. An
 * inserter has to be created after the buildings it connects, because it writes its id into their
 * saved queues at that moment. Belt paths live in a separate list that refers to belt entities by
 * id.
 */
#include "OfflineLands.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <cstdio>

namespace offlineLands {

ItemTypeMetaData item(const std::string& id, std::optional<QualityEnum> quality) {
    ItemTypeMetaData itmd(DataLoader::getItemType(id));
    if (quality)
        itmd.m_metaData.m_quality = MetaDataItem::Quality{*quality};
    return itmd;
}

// The return converts the ItemStack to JSON implicitly, so the record's shape comes from
// ItemStack's own serializer and not from keys spelled out here.
nlohmann::json stackJson(const std::string& id, std::uint32_t nb, std::optional<QualityEnum> quality) {
    return ItemStack(item(id, quality), nb);
}

namespace {

// Starts from an explicit array so that an empty list is saved as [] and not as null. Repeated ids
// stay separate stacks.
nlohmann::json stacks(const std::vector<std::pair<std::string, std::uint32_t>>& list) {
    auto array = nlohmann::json::array();
    for (const auto& [id, nb] : list)
        array.push_back(stackJson(id, nb));
    return array;
}

// Holds the fields that assemblers, furnaces and improvers share. "recipe" is left out when there
// is none: AssemblingMachine tests for the key and stays idle without it. The improver passes
// withOutputs = false, since it has a single "output" key of its own.
nlohmann::json machineRecord(const Machine& machine, bool withOutputs) {
    nlohmann::json record{
        {"producing", machine.producing}, {"nb_frame_left", machine.nbFrameLeft}, {"inputs", stacks(machine.inputs)}};
    if (withOutputs)
        record["outputs"] = stacks(machine.outputs);
    if (machine.recipe)
        record["recipe"] = *machine.recipe;
    return record;
}

} // namespace

LandBuilder::LandBuilder() {
    save = {{"entities", nlohmann::json::array()},
            {"belt_paths", nlohmann::json::array()},
            {"random_state", {0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull}},
            {"tile_map", {{"placeholder", true}}}};
}

// The id is taken and the object appended in the same call, so "entities" holds m_nextId - 1
// objects afterwards. An append made directly on the public save would break the lookup in entity.
std::uint32_t LandBuilder::add(nlohmann::json components, const char* kindItem, std::optional<QualityEnum> quality) {
    const std::uint32_t id = m_nextId++;
    components["c_fromPresetEntity"] = {{"id", id}, {"itmd_built_from", item(kindItem, quality)}};
    save["entities"].push_back(std::move(components));
    return id;
}

// Throws for an id that was not given out: 0 wraps to the largest index, which at rejects as well.
// The reference lasts only until the next entity is added, because the append may move the whole
// array.
nlohmann::json& LandBuilder::entity(std::uint32_t id) {
    // Ids are ascending from 1 in save order.
    return save["entities"].at(id - 1);
}

// Ids outside 1 to m_nextId - 1 are ignored, so an inserter may be saved with an end that names no
// entity.
void LandBuilder::enqueue(std::uint32_t id, const char* key, std::uint32_t inserterId) {
    if (id == 0 || id >= m_nextId)
        return;
    // The contains test also keeps operator[] from creating "c_processing" on entities made
    // without it, such as belts and warehouses.
    auto& object = entity(id);
    if (object.contains("c_processing"))
        object["c_processing"][key].push_back(inserterId);
}

std::uint32_t LandBuilder::chest(const std::vector<std::pair<std::string, std::uint32_t>>& items,
                                 std::optional<std::uint32_t> maxSlot) {
    // Stored as the chest keeps them: split at the maximum stack, within the slots.
    Inventory kept(maxSlot);
    for (const auto& [id, nb] : items)
        kept.addItem(ItemStack(item(id), nb));
    nlohmann::json inv = kept;
    return add(
        {{"c_item_container", {{"inv", inv}}},
         {"c_processing", {{"queue_inputs", nlohmann::json::array()}, {"queue_outputs", nlohmann::json::array()}}}},
        "CHEST", std::nullopt);
}

std::uint32_t LandBuilder::inserter(std::uint32_t from, std::uint32_t to, std::uint32_t cdFrame,
                                    std::uint32_t nbFrameLeft, std::optional<std::string> inside,
                                    std::optional<std::string> accepted, std::optional<QualityEnum> quality) {
    // The connection is carried by the two entity ids; the tiles are the same constants for each
    // inserter.
    nlohmann::json record{{"entity_from", from},          {"entity_to", to},     {"CD_frame", cdFrame},
                          {"nb_frame_left", nbFrameLeft}, {"tile_from", {0, 0}}, {"tile_to", {1, 0}}};
    if (inside)
        record["itmd_inside"] = item(*inside);
    if (accepted)
        record["itmd_accepted"] = item(*accepted);
    const std::uint32_t id = add({{"c_inserter", record}}, "INSERTER", quality);
    // The inserter takes out of its source and puts into its target, hence the output queue of one
    // and the input queue of the other. This has to follow add, which supplies the id.
    enqueue(from, "queue_outputs", id);
    enqueue(to, "queue_inputs", id);
    return id;
}

std::uint32_t LandBuilder::drill(const std::vector<Prod>& prods) {
    auto array = nlohmann::json::array();
    for (const auto& prod : prods)
        array.push_back({{"itmd", item(prod.item)}, {"CD_frame", prod.cdFrame}, {"nb_frame_left", prod.nbFrameLeft}});
    return add(
        {{"c_resource_collector", {{"prods", array}}},
         {"c_processing", {{"queue_inputs", nlohmann::json::array()}, {"queue_outputs", nlohmann::json::array()}}}},
        "MINERAL_DRILL", std::nullopt);
}

std::uint32_t LandBuilder::balancer(std::uint32_t cdFrame, std::uint32_t nbFrameLeft,
                                    std::optional<std::string> inside) {
    nlohmann::json record{{"CD_frame", cdFrame}, {"nb_frame_left", nbFrameLeft}};
    if (inside)
        record["itmd_inside"] = item(*inside);
    return add(
        {{"c_balancer", record},
         {"c_processing", {{"queue_inputs", nlohmann::json::array()}, {"queue_outputs", nlohmann::json::array()}}}},
        "BALANCER", std::nullopt);
}

std::uint32_t LandBuilder::assembler(const Machine& machine, const char* kindItem) {
    return add(
        {{"c_recipe_processing", machineRecord(machine, true)},
         {"c_processing", {{"queue_inputs", nlohmann::json::array()}, {"queue_outputs", nlohmann::json::array()}}}},
        kindItem, machine.quality);
}

std::uint32_t LandBuilder::furnace(const Machine& machine, std::uint32_t energy) {
    auto record = machineRecord(machine, true);
    record["energy"] = energy;
    return add(
        {{"c_furnace", record},
         {"c_processing", {{"queue_inputs", nlohmann::json::array()}, {"queue_outputs", nlohmann::json::array()}}}},
        "FURNACE", machine.quality);
}

std::uint32_t LandBuilder::improver(const Machine& machine, std::optional<nlohmann::json> output,
                                    std::optional<nlohmann::json> saveItmdToImprove,
                                    std::optional<nlohmann::json> inputToImprove) {
    // machine.outputs is not saved for this kind. The three optional values are written as given,
    // and an absent one leaves its key out.
    auto record = machineRecord(machine, false);
    if (output)
        record["output"] = *output;
    if (saveItmdToImprove)
        record["save_itmd_to_improve"] = *saveItmdToImprove;
    if (inputToImprove)
        record["input_to_improve"] = *inputToImprove;
    return add(
        {{"c_quality_improver", record},
         {"c_processing", {{"queue_inputs", nlohmann::json::array()}, {"queue_outputs", nlohmann::json::array()}}}},
        "QUALITY_IMPROVER", machine.quality);
}

std::uint32_t LandBuilder::warehouse() {
    return add({{"c_warehouse", nlohmann::json::object()}}, "WAREHOUSE", std::nullopt);
}

std::uint32_t LandBuilder::belt() {
    return add({{"c_belt", nlohmann::json::object()}}, "BELT", std::nullopt);
}

// The belts are created in path order, so front() of the returned ids is the entry and back() the
// exit. A caller that uses either needs nbBelt of at least 1.
std::vector<std::uint32_t> LandBuilder::beltPath(std::uint32_t nbBelt, std::uint32_t frameFullTransition,
                                                 const std::vector<BeltItem>& items) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t i = 0; i < nbBelt; ++i)
        ids.push_back(belt());
    nlohmann::json record{{"belts", ids}, {"frame_full_transition", frameFullTransition}};
    if (!items.empty()) {
        auto array = nlohmann::json::array();
        for (const auto& onBelt : items)
            array.push_back({{"frame_to_forward_item", onBelt.frameToForwardItem}, {"itmd", item(onBelt.item)}});
        record["items"] = array;
    }
    save["belt_paths"].push_back(record);
    return ids;
}

std::string outputHash(const nlohmann::json& save) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // dump writes object keys in sorted order, so the order in which keys were set does not change
    // the hash, while the order of entities does. The unsigned char keeps bytes above 127 from
    // being sign-extended before the xor.
    for (const unsigned char c : save.dump()) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    // Sixteen digits and the terminator; %016 keeps leading zeros so that the length is constant.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

} // namespace offlineLands
