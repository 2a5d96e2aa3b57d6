#include "ItemContainer.hpp"

#include "SaveRead.hpp"
#include "Utils/Assert.hpp"

#include <nlohmann/json.hpp>

namespace offlineComp {

ItemContainer::ItemContainer(unsigned id, nlohmann::json& entity) : m_id(id), m_mutableJson(&entity) {
    const Where where{"entity", id};
    const auto& container = requireObject(entity, "c_item_container", where);
    const auto& inv = requireKey(container, "inv", where);
    if (!inv.is_object() && !inv.is_array())
        failKey(where, "inv", std::string("is a ") + inv.type_name() + ", not an inventory");
    m_inv = inv.get<Inventory>();
}

std::optional<ItemTypeMetaData> ItemContainer::giveItem(const std::optional<ItemTypeMetaData>& itmdAsked,
                                                        unsigned& progress) {
    auto item = m_inv.giveItem(itmdAsked);
    if (item)
        progress = 1;
    return item;
}

bool ItemContainer::receiveItem(const ItemTypeMetaData& itmd, unsigned& progress) {
    ItemStack stack(itmd, 1);
    m_inv.addAllYouCanOf(stack);
    if (stack.getNb() != 0)
        return false;
    progress = 1;
    return true;
}

void ItemContainer::saveToJson() {
    QM_ASSERT(m_mutableJson);
    m_mutableJson->at("c_item_container")["inv"] = m_inv;
}

} // namespace offlineComp
