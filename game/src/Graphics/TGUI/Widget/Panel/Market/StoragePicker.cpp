#include "Graphics/TGUI/Widget/Panel/Market/StoragePicker.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"

#include <utility>

namespace StoragePicker {

std::shared_ptr<ItemPicker> open(const std::string& textId, ItemPicker::Settings settings,
                                 std::function<bool(const ItemStack&)> keep) {
    auto picker = ItemPicker::create(tr(textId), Inventory(std::nullopt), settings);
    const std::weak_ptr<ItemPicker> weakPicker = picker;
    openWindow(picker, picker->onCancel, {.size = gui::Layout2d{"80%", "80%"}});

    LinkedRequests lr;
    lr.setOwner(weakPicker);
    lr.addAsyncTask(
        MapService::getStorage(),
        [weakPicker, keep = std::move(keep)](const http::Response& r) {
            const MapService::StorageReply reply = MapService::readStorage(MapService::kGetStorage, r.text);
            if (reply.kind == MapService::StorageReply::Kind::Refused) {
                Reply::toastRefusal(reply.errorId, "Error in getting storage");
                return false;
            }
            if (reply.kind != MapService::StorageReply::Kind::Storage) {
                Reply::toastError(tr("Error in getting storage"));
                return false;
            }
            if (const auto p = weakPicker.lock())
                p->setInventory(reply.storage.getValidInventory(reply.serverTime).getFilteredKeep(keep));
            return true;
        },
        200);
    GameClient::get()->request(lr);
    return picker;
}

std::function<bool(const ItemStack&)> vehicles() {
    // ItemType::is is false for a null category.
    return [category = DataLoader::getCategorieType("Vehicles")](const ItemStack& s) {
        return s.getIT() && s.getIT()->is(category);
    };
}

bool isSalable(const ItemStack& stack) {
    return !stack.getITMD().m_metaData.m_unsalable.has_value();
}

} // namespace StoragePicker
