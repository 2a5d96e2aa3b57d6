// The replies that carry the cloud storage, through both readers (MapService::readStorage for the scenes, the storage
// widgets' reader for the windows), then what the client does with the storage: the inventory valid at the server's
// time that the pickers show, each item's count the market's own-offer slider takes, and the panel's sales at 1 %,
// 50 % and 100 %. A refusal is exactly a body with a text "error", both readers agree, and no step holds more items
// than the storage or more stacks than the stack bound.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Systems/CloudStorageSales.hpp"
#include "Utils/InputBounds.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

std::uint64_t itemsOf(const Inventory& inventory) {
    std::uint64_t n = 0;
    for (const ItemStack& stack : inventory.getItemsWithConstraint())
        n += stack.getNb();
    return n;
}

void follow(const CloudStorage& storage, sf::Time serverTime) {
    std::uint64_t stored = 0;
    for (const CloudStorageStack& stack : storage.getStacks())
        stored += stack.is.getNb();
    const Inventory valid = storage.getValidInventory(serverTime);
    fuzz::require(valid.getItemsWithConstraint().size() <= kMaxInventoryStacks, "the valid inventory within the bound");
    fuzz::require(itemsOf(valid) <= stored, "no more items valid than stored");
    for (const CloudStorageStack& stack : storage.getStacks())
        fuzz::require(MarketRules::storageCount(storage, serverTime, stack.is.getITMD()) <= itemsOf(valid),
                      "an item's count within the valid inventory");
    for (const float percent : {1.f, 50.f, 100.f}) {
        const std::optional<ItemStack> offered =
            Systems::CloudStorageSales::publicMarketStack(storage, percent, serverTime);
        if (offered)
            fuzz::require(offered->getNb() <= itemsOf(valid), "no more offered than valid");
        const Inventory sold = Systems::CloudStorageSales::autoMarketInventory(storage, percent, serverTime);
        fuzz::require(itemsOf(sold) <= itemsOf(valid), "no more sold than valid");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue_support::loadFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    MapService::StorageReply reply;
    std::optional<StorageWidgets::Storage> widgets;
    const Reply::Body body = Reply::classify(text);
    try {
        reply = MapService::readStorage(MapService::kGetStorage, text);
        Reply::guard(MapService::kGetStorage,
                     [&] { widgets = StorageWidgets::readStorage(body, MapService::kGetStorage); });
    } catch (...) {
        fuzz::fail("a storage reader threw past the reply guard");
    }
    fuzz::require((reply.kind == MapService::StorageReply::Kind::Refused) == (body.kind == Reply::Kind::Refusal),
                  "a refusal is exactly a body with a text \"error\"");
    if (reply.kind != MapService::StorageReply::Kind::Storage)
        return 0;
    fuzz::require(widgets && widgets->storage && widgets->serverTime == reply.serverTime &&
                      widgets->storage->getStacks().size() == reply.storage.getStacks().size(),
                  "both readers read the same storage");
    follow(reply.storage, reply.serverTime);
    return 0;
}
