#pragma once

// Build mode's exchanges with the cloud storage, asked through the mode's window scope: the mode is busy until the
// reply, a refusal or an unusable reply (not JSON, no "server_time" or "storage", an unknown item) toasts the
// request's text, and a reply that comes once the mode is left does not touch it. Taking items is an action: the
// server keeps what it took even when the mode is gone, so the items then go back to the cloud storage.

#include "Graphics/WindowScope.hpp"
#include "Item/Inventory.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/Reply.hpp"

#include <cstdint>
#include <functional>

namespace Systems::BuildModeRequests {

// A storage reply's buildable content at the reply's server time; throws Reply::Malformed (or what Reply::guard
// catches) for a body without "server_time" and "storage".
Inventory readBuildable(const Reply::Body& body);

// "/map/get_storage", a fill of kind "storage": `done` gets the content while the mode lasts. Refused or unusable:
// "Error in getting storage".
void fetchStorage(WindowScope& scope, std::function<void(Inventory& content)> done);

// "/map/remove_available_items_from_storage" with {"inv": items}. Accepted: `done` gets the content while the mode
// lasts, else the items go back to the cloud storage. Refused or unusable: "Item not available anymore", nothing is
// built, and `refused` runs once the mode is idle again.
void takeItems(WindowScope& scope, const Inventory& items, std::function<void(Inventory& content)> done,
               std::function<void()> refused = {});

// "/map/add_storage_slot" with the bare count, a chain of no window. The server bounds it by the warehouses it
// handed out; its refusal is logged and shown translated.
LinkedRequests addSlots(std::uint32_t slots);

} // namespace Systems::BuildModeRequests
