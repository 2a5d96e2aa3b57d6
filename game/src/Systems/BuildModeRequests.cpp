/*
 * Builds the storage requests of build mode: reading what can be built, taking items out and
 * adding slots. Reading and taking share one parser, so both hand their callback an Inventory of
 * buildable content. They run through the caller's WindowScope, whereas adding slots returns a
 * LinkedRequests for the caller to handle.
 */
#include "Systems/BuildModeRequests.hpp"

#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Systems/BuildModeStorage.hpp"
#include "Utils/TextId.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace Systems::BuildModeRequests {

namespace {

constexpr long statusOk = 200;

} // namespace

// The content is worked out at the server's time from the same reply, so the local clock plays no
// part.
Inventory readBuildable(const Reply::Body& body) {
    const nlohmann::json& obj = Reply::expectObject(body);
    const sf::Time serverTime = Reply::time(obj, "server_time");
    return BuildModeStorage::buildableContent(Reply::cloudStorage(obj, "storage"), serverTime);
}

void fetchStorage(WindowScope& scope, std::function<void(Inventory&)> done) {
    scope.ask<Inventory>({.route = MapService::kGetStorage,
                          .send = [] { return MapService::getStorage(); },
                          .read = readBuildable,
                          .done = std::move(done),
                          .failureText = QM_TEXT_ID("Error in getting storage"),
                          .kind = "storage"});
}

void takeItems(WindowScope& scope, const Inventory& items, std::function<void(Inventory&)> done,
               std::function<void()> refused) {
    // The lambdas hold their own copy of items, since they may run after the caller's inventory is
    // gone.
    scope.ask<Inventory>(
        {.route = MapService::kRemoveAvailableItemsFromStorage,
         .send = [items] { return MapService::removeAvailableItemsFromCloudStorage(items); },
         .read = readBuildable,
         .done = std::move(done),
         .failureText = QM_TEXT_ID("Item not available anymore"),
         .orphaned =
             [items](Inventory&) {
                 // Gives back the items that were requested, not the Inventory in the reply, which
                 // describes the storage content.
                 StorageWidgets::sendBackToCloud(items, "Items taken once build mode was left, sent back");
             },
         .action = true,
         .failed = refused ? std::function<void(const Reply::Body&)>([refused](const Reply::Body&) { refused(); })
                           : std::function<void(const Reply::Body&)>{}});
}

LinkedRequests addSlots(std::uint32_t slots) {
    LinkedRequests lr;
    // A refusal shows a toast, yet the callback returns true just as it does on acceptance.
    lr.addAsyncTask([slots] { return MapService::addStorageSlot(static_cast<int>(slots)); },
                    [](const http::Response& r) {
                        const Reply::Acceptance added = Reply::accepted(r.text, MapService::kAddStorageSlot);
                        if (added.kind == Reply::Acceptance::Kind::Refused)
                            Reply::toastRefusal(added.detail);
                        return true;
                    },
                    statusOk);
    return lr;
}

} // namespace Systems::BuildModeRequests
