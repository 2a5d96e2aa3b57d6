#include "Systems/BuildModeRequests.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Systems/BuildModeStorage.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <string>
#include <utility>

namespace Systems::BuildModeRequests {

namespace {

constexpr long statusOk = 200;

ReplyCallback storageCallback(const char* route, const char* failureText, std::weak_ptr<const void> token,
                              StorageHandlers handlers) {
    return [route, failureText, token = std::move(token), handlers = std::move(handlers)](const http::Response& r) {
        const MapService::StorageReply reply = MapService::readStorage(route, r.text);
        const bool alive = !token.expired();
        if (alive && handlers.enableGui)
            handlers.enableGui();
        if (reply.kind == MapService::StorageReply::Kind::Storage) {
            if (alive && handlers.onStorage)
                handlers.onStorage(BuildModeStorage::buildableContent(reply.storage, reply.serverTime));
            return true;
        }
        if (reply.kind == MapService::StorageReply::Kind::Refused)
            Reply::toastRefusal(reply.errorId, failureText);
        else
            Reply::toastError(tr(failureText));
        if (alive && handlers.onRefused)
            handlers.onRefused();
        return false;
    };
}

} // namespace

LinkedRequests fetchStorage(std::weak_ptr<const void> token, StorageHandlers handlers) {
    LinkedRequests lr;
    lr.addAsyncTask([] { return MapService::getStorage(); },
                    storageCallback(MapService::kGetStorage, QM_TEXT_ID("Error in getting storage"), std::move(token),
                                    std::move(handlers)),
                    statusOk);
    return lr;
}

LinkedRequests takeItems(const Inventory& items, std::weak_ptr<const void> token, StorageHandlers handlers) {
    LinkedRequests lr;
    lr.addAsyncTask([items] { return MapService::removeAvailableItemsFromCloudStorage(items); },
                    storageCallback(MapService::kRemoveAvailableItemsFromStorage,
                                    QM_TEXT_ID("Item not available anymore"), std::move(token), std::move(handlers)),
                    statusOk);
    return lr;
}

LinkedRequests addSlots(std::uint32_t slots) {
    LinkedRequests lr;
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
