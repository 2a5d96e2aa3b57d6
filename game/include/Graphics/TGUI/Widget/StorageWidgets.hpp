#pragma once

// What the windows over the cloud storage make the same way: the storage's reply read whole, the item picker filled
// from the storage, the picker of a chest to move items into, the items sent back to the cloud storage when the land
// cannot keep them, and the check that a request carrying a selection stays within the server's bound. Main thread.

#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Network/Reply.hpp"

#include <nlohmann/json_fwd.hpp>

#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class SceneBase;

namespace StorageWidgets {

// A storage change's reply: the storage and the server's time when the body carries them. An accepted body without
// them (empty, or an object lacking them, logged) leaves `storage` empty: the route still did what it was asked.
struct Storage {
    std::optional<CloudStorage> storage;
    sf::Time serverTime;
};
// Throws Reply::Malformed for a body that is JSON but no object.
Storage readStorage(const Reply::Body& body, std::string_view route);

// Takes `amount` out of the cloud storage, an action of `scope`: `effects` on acceptance, also once the window is
// gone, then `done` while it is open; a refusal or an unusable reply toasts `failureText`.
void askRemoval(WindowScope& scope, const Inventory& amount, const char* failureText,
                std::function<void(Storage&)> done, std::function<void(Storage&)> effects);

// Gives `items` to the cloud storage, an action of `scope`: `accepted` runs with the scene once the server took them,
// also once the window is gone (with the land closed by then, the acceptance is logged with the items), then `done`
// while the window is open. A refusal or an unusable reply toasts `failureText`; without one, the refusal's own text
// or "Error when requesting".
void askAddition(WindowScope& scope, SceneBase& scene, const Inventory& items, const char* failureText,
                 std::function<void(SceneBase&)> accepted, std::function<void()> done = {});

// Asks the storage, as a panel fill of kind "storage": a refusal or a reply without the storage toasts "Error in
// getting storage".
void askStorage(WindowScope& scope, std::function<void(Storage&)> done);

// Fills `picker`, empty until then, through `scope` with the stacks available at the server's time that `keep` keeps.
void fillPicker(WindowScope& scope, const std::shared_ptr<ItemPicker>& picker,
                std::function<bool(const ItemStack&)> keep);
// An item picker opened as `kind` by `scope`, empty until the storage's reply gives it the stacks available at the
// server's time that `keep` keeps. The caller connects onConfirm.
std::shared_ptr<ItemPicker> openPicker(WindowScope& scope, WindowKind kind, const char* textId,
                                       ItemPicker::Settings settings, std::function<bool(const ItemStack&)> keep);

// The entity picker "Select an item container to move items into" over the item containers of the land, opened by
// `scope`; `chosen` is told the confirmed entity.
void pickContainer(WindowScope& scope, SceneBase& scene, ecs::registry& reg, std::function<void(ecs::entity)> chosen);

// Items the land cannot keep go back to the cloud storage, so that none is lost; `why` heads the Error line that
// names them (`named`, or the inventory's JSON). The request has no owner: it goes even once the land is closed.
// Nothing for an empty inventory.
void sendBackToCloud(const Inventory& items, std::string_view why, const std::string& named = {});

// Whether a request whose body grows with the player's selection (a storage change, a sale, a purchase of several
// offers) stays within the server's bound (kMaxRequestBody); when it does not, the toast asking for a smaller
// selection, and false. The server would refuse it, and the client take the refusal for a lost session.
bool fitsOneRequest(const nlohmann::json& body);
// The same for a storage request carrying `items`.
bool fitsOneRequest(const Inventory& items);

} // namespace StorageWidgets
