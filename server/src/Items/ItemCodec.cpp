/*
 * Reads items, stacks and inventories from JSON, accepting one exact form, and writes them back.
 * readInventory calls readStack for each entry, which calls readItem; each returns a value or an
 * ItemError. An accepted item's JSON text becomes its key, by which equal items are recognised and
 * from which the JSON is later rebuilt. The game's data loader tells which metadata an item may
 * carry.
 */
#include "server/Items/ItemCodec.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Item/ItemLinks.hpp"
#include "Item/MetaDataItem.hpp"

#include <algorithm>
#include <limits>

namespace server::items {
namespace {

using nlohmann::json;

bool hasOnlyKeys(const json& o, std::initializer_list<const char*> keys) {
    // With the sizes equal, finding each wanted key proves there is no other; the keys given must
    // be distinct.
    if (!o.is_object() || o.size() != keys.size())
        return false;
    for (auto k : keys)
        if (!o.contains(k))
            return false;
    return true;
}

// True when name is exactly the JSON name of one of the values.
template <typename E, size_t N> bool isNameOf(const std::array<E, N>& values, const std::string& name) {
    return std::any_of(values.begin(), values.end(), [&](E e) { return json(e) == name; });
}

bool isVehicleItem(const std::string& itemId) {
    return vehicleOfItem(itemId).has_value();
}

// The item places a kind whose entities take skins and dyes.
bool placesCustomizable(const std::string& itemId) {
    const auto kind = presetEntityPlacedBy(itemId);
    if (!kind)
        return false;
    const auto& kinds = DataLoader::getPresetEntityTypes();
    const auto it = kinds.find(*kind);
    return it != kinds.end() && it->second->isCustomizable();
}

// One metadata element in the writer's form: a single member whose value holds one known name.
// Returns the element's rank in the writer's order, or -1.
int canonicalPart(const json& el, std::string& value, std::string& part) {
    if (!el.is_object() || el.size() != 1)
        return -1;
    // Key and value by reference into the object itself: a binding to items().begin() would outlive its iterator.
    const auto it = el.begin();
    const std::string& name = it.key();
    const json& v = it.value();
    part = name;
    // Fills value before the name is checked, so value means something only when the returned rank
    // is not -1.
    auto named = [&](const char* key, const auto& values) {
        if (!hasOnlyKeys(v, {key}) || !v[key].is_string())
            return false;
        value = v[key].get<std::string>();
        return isNameOf(values, value);
    };
    if (name == "EntityTarget")
        return named("preset_entity", allPresetEntities) ? 0 : -1;
    if (name == "Unsalable")
        return v.is_object() && v.empty() ? 1 : -1;
    if (name == "SkinInside")
        return named("skin_enum", allSkins) ? 2 : -1;
    if (name == "DyeInside")
        return named("dye_enum", allDyes) ? 3 : -1;
    if (name == "Quality")
        return named("quality", allQualities) ? 4 : -1;
    return -1;
}

} // namespace

// Parsed non-negative numbers are stored as unsigned, while numbers set from code may be signed,
// so both kinds are accepted. A float such as 5.0 is refused.
bool isU32(const json& v) {
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= std::numeric_limits<uint32_t>::max();
    return v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() <= std::numeric_limits<uint32_t>::max();
}

const char* errorText(ItemError e) {
    switch (e) {
        case ItemError::BadRequest:
            return "Bad request";
        case ItemError::UnknownItem:
            return "Unknown item";
        case ItemError::InvalidItem:
            break;
    }
    return "Invalid item";
}

// The order of the tests decides the error: a wrong shape is BadRequest, then an id not in the
// list is UnknownItem, and whatever fails after that is InvalidItem.
std::variant<Item, ItemError> readItem(const data::ItemList& list, const json& j) {
    if (!j.is_object() || !j.contains("item_enum") || !j["item_enum"].is_string() || !j.contains("meta_data") ||
        !j["meta_data"].is_array())
        return ItemError::BadRequest;
    Item item;
    item.id = j["item_enum"].get<std::string>();
    const data::ItemRow* row = list.find(item.id);
    if (!row)
        return ItemError::UnknownItem;
    // Both required members are known to be present, so any other size means an extra one.
    if (j.size() != 2)
        return ItemError::InvalidItem;
    int lastRank = -1;
    bool isVehicle = isVehicleItem(item.id);
    for (const auto& el : j["meta_data"]) {
        std::string value, part;
        int rank = canonicalPart(el, value, part);
        // Ranks must rise strictly: DyeInside (3) then Quality (4) passes, the reverse fails at 3
        // <= 4. An unknown element has rank -1 and fails even in first place, as lastRank starts
        // at -1.
        if (rank <= lastRank)
            return ItemError::InvalidItem; // unknown, repeated or out of order
        lastRank = rank;
        if (part == "Quality") {
            // Quality needs an item that places an entity, or a vehicle.
            if (!presetEntityPlacedBy(item.id) && !isVehicle)
                return ItemError::InvalidItem;
            item.quality = value;
        } else if (part == "SkinInside" || part == "DyeInside") {
            if (!placesCustomizable(item.id) && !isVehicle)
                return ItemError::InvalidItem;
        } else if (part == "EntityTarget") {
            // Only skins and dyes may name a target entity.
            if (row->category != "Skins" && row->category != "Dyes")
                return ItemError::InvalidItem;
        }
    }
    // JSON objects are written with sorted keys and the metadata order is fixed, so equal items
    // give equal text whatever the member order in the request.
    item.key = j.dump();
    return item;
}

std::variant<Counted, ItemError> readStack(const data::ItemList& list, const json& j) {
    if (!j.is_object() || !j.contains("item_type_meta_data") || !j.contains("nb"))
        return ItemError::BadRequest;
    const json& nb = j["nb"];
    if (!isU32(nb))
        return ItemError::BadRequest;
    // An error in the item is returned before an extra member or a count out of range is looked
    // at.
    auto item = readItem(list, j["item_type_meta_data"]);
    if (auto* e = std::get_if<ItemError>(&item))
        return *e;
    if (j.size() != 2)
        return ItemError::InvalidItem;
    uint64_t n = nb.get<uint64_t>();
    if (n < 1 || n > kMaxStackCount)
        return ItemError::InvalidItem;
    return Counted{std::move(std::get<Item>(item)), n};
}

std::variant<std::vector<Counted>, ItemError> readInventory(const data::ItemList& list, const json& j) {
    if (!j.is_object() || !j.contains("items") || !j["items"].is_array())
        return ItemError::BadRequest;
    // max_slot may be absent or null; it is checked for shape and its value is not used.
    if (j.contains("max_slot")) {
        const json& m = j["max_slot"];
        if (!m.is_null() && !isU32(m))
            return ItemError::BadRequest;
    }
    const json& arr = j["items"];
    // Shape first, so a malformed body is always 400 whatever else it holds.
    std::vector<std::variant<Counted, ItemError>> read;
    // Capped so that a huge array does not reserve memory for all its entries. One above the limit
    // is enough, as longer lists are refused below.
    read.reserve(std::min(arr.size(), kMaxInventoryStacks + 1));
    ItemError worst = ItemError::InvalidItem;
    bool failed = false;
    for (const auto& s : arr) {
        auto r = readStack(list, s);
        if (auto* e = std::get_if<ItemError>(&r)) {
            if (*e == ItemError::BadRequest)
                return ItemError::BadRequest;
            // Keeps the first error but reads on, because a BadRequest in a later entry takes
            // precedence.
            if (!failed) {
                worst = *e;
                failed = true;
            }
        }
        read.push_back(std::move(r));
    }
    if (failed)
        return worst;
    if (arr.size() > kMaxInventoryStacks)
        return ItemError::InvalidItem;
    std::vector<Counted> merged;
    for (auto& r : read) {
        auto& c = std::get<Counted>(r);
        bool found = false;
        // Stacks with the same key are added up at the place of the first: 3 and 4 of one item
        // become a single entry of 7. Storage checks and removals rely on each key appearing once.
        for (auto& m : merged)
            if (m.item.key == c.item.key) {
                m.count += c.count;
                found = true;
                break;
            }
        if (!found)
            merged.push_back(std::move(c));
    }
    return merged;
}

// Throws if key is not valid JSON, so it expects a key made by readItem or plainKey.
json itemJson(const std::string& key) {
    return json::parse(key);
}

json stackJson(const std::string& key, uint64_t count) {
    return {{"item_type_meta_data", itemJson(key)}, {"nb", count}};
}

json inventoryJson(const std::vector<Counted>& merged) {
    json items = json::array();
    for (const auto& c : merged)
        items.push_back(stackJson(c.item.key, c.count));
    return {{"items", std::move(items)}};
}

std::string plainKey(const std::string& id) {
    // Gives the same text as readItem does for this id with empty metadata, so the two keys
    // compare equal.
    return json{{"item_enum", id}, {"meta_data", json::array()}}.dump();
}

std::optional<QualityEnum> qualityOf(const std::optional<std::string>& quality) {
    if (!quality)
        return std::nullopt;
    return json(*quality).get<QualityEnum>();
}

// Without a quality, the warehouse info is asked with an empty optional and decides the number
// itself.
uint32_t warehouseSlots(const std::optional<std::string>& quality) {
    const auto warehouse = DataLoader::getPresetEntityType(PresetEntity::WAREHOUSE)->getWarehouseInfo();
    return warehouse->getNbSlotAdded(qualityOf(quality));
}

} // namespace server::items
