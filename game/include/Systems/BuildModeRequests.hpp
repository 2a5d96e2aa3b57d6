#pragma once

// Build mode's exchanges with the cloud storage, as request chains for GameClient::request. Their replies come
// on later frames, when the build mode may be gone: each handler holds only a weak copy of the build mode's
// liveness token and, once it has expired, does nothing but its toast and log. A reply that cannot be used (not
// JSON, no "server_time" or "storage", an unknown item) takes the refusal path.

#include "Item/Inventory.hpp"
#include "Network/LinkedRequests.hpp"

#include <cstdint>
#include <functional>
#include <memory>

namespace Systems::BuildModeRequests {

struct StorageHandlers {
    // First, whatever the reply: the build-mode GUI back on.
    std::function<void()> enableGui;
    // The reply's storage, read: its buildable content at the reply's server time.
    std::function<void(const Inventory& content)> onStorage;
    // Refused or unusable, after the toast, while the token lives.
    std::function<void()> onRefused;
};

// "/map/get_storage". Refused or unusable: the error toast "Error in getting storage".
LinkedRequests fetchStorage(std::weak_ptr<const void> token, StorageHandlers handlers);
// "/map/remove_available_items_from_storage" with {"inv": items}. Refused or unusable: "Item not available
// anymore", and onStorage is not called, so nothing is built.
LinkedRequests takeItems(const Inventory& items, std::weak_ptr<const void> token, StorageHandlers handlers);
// "/map/add_storage_slot" with the bare count. The server bounds it by the warehouses it handed out; its refusal
// is logged and shown translated.
LinkedRequests addSlots(std::uint32_t slots);

} // namespace Systems::BuildModeRequests
