/*
 * Connects windows with the items in the cloud storage. Requests made for a window go through
 * WindowScope::ask, which is given the route, the sender, the reader of the reply and the
 * callbacks. Pickers are opened first and filled when the storage reply comes in. Items that have
 * to go back without a window are sent by sendBackToCloud, which belongs to no scope, and
 * fitsOneRequest tells callers beforehand whether a body is small enough to send.
 */
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace StorageWidgets {

namespace {

// Gives the items as JSON for the log, so an entry shows exactly which ones were concerned.
std::string text(const Inventory& items) {
    return nlohmann::json(items).dump();
}

} // namespace

// The first check stands outside the guard: a body that is neither empty nor an object makes the
// whole read fail. Trouble inside the guard, an empty body included, only leaves the storage
// unset, so callers must test it before use.
Storage readStorage(const Reply::Body& body, std::string_view route) {
    if (body.kind != Reply::Kind::Empty)
        Reply::expectObject(body);
    Storage read;
    CloudStorage storage;
    // An accepted body without its storage: logged by the guard, the route still did its work.
    if (Reply::guard(route, [&] {
            const nlohmann::json& obj = Reply::expectObject(body);
            read.serverTime = Reply::time(obj, "server_time");
            // Parsed into a local first, so the result receives a storage only when the whole
            // parse succeeded.
            storage = Reply::cloudStorage(obj, "storage");
        }))
        read.storage = std::move(storage);
    return read;
}

// The sender holds its own copy of the amount, so it does not depend on the caller's inventory.
// The reply is read with readStorage, which means both callbacks can receive a Storage without its
// storage.
void askRemoval(WindowScope& scope, const Inventory& amount, const char* failureText,
                std::function<void(Storage&)> done, std::function<void(Storage&)> effects) {
    scope.ask<Storage>(
        {.route = MapService::kRemoveAvailableItemsFromStorage,
         .send = [amount] { return MapService::removeAvailableItemsFromCloudStorage(amount); },
         .read =
             [](const Reply::Body& body) { return readStorage(body, MapService::kRemoveAvailableItemsFromStorage); },
         .done = std::move(done),
         .failureText = failureText,
         .effects = std::move(effects),
         .action = true});
}

// The accepted callback must be set, as it is called without a test; done may be empty and
// failureText may be null, which becomes an empty text. The scene is held weakly, because the
// reply can arrive after it is gone. In that case the change cannot be applied locally and the
// items are written to the log.
void askAddition(WindowScope& scope, SceneBase& scene, const Inventory& items, const char* failureText,
                 std::function<void(SceneBase&)> accepted, std::function<void()> done) {
    scope.ask<bool>({.route = MapService::kAddAvailableItemsInStorage,
                     .send = [items] { return MapService::addAvailableItemsInCloudStorage(items); },
                     .read =
                         [](const Reply::Body& body) {
                             // An empty body counts as success; any other must be an object,
                             // though nothing is read from it.
                             if (body.kind != Reply::Kind::Empty)
                                 Reply::expectObject(body);
                             return true;
                         },
                     .done =
                         [done = std::move(done)](bool&) {
                             if (done)
                                 done();
                         },
                     .failureText = failureText != nullptr ? failureText : "",
                     .effects =
                         [weakScene = scene.weak_from_this(), items, accepted = std::move(accepted)](bool&) {
                             if (const std::shared_ptr<SceneBase> sc = weakScene.lock())
                                 accepted(*sc);
                             else
                                 LOG_ERROR(logger, "{} accepted after the land was closed: {}",
                                           MapService::kAddAvailableItemsInStorage, text(items));
                         },
                     .action = true});
}

// Unlike readStorage, nothing is guarded here, so a missing storage fails the read and done is not
// handed a half-filled result.
void askStorage(WindowScope& scope, std::function<void(Storage&)> done) {
    scope.ask<Storage>({.route = MapService::kGetStorage,
                        .send = [] { return MapService::getStorage(); },
                        .read =
                            [](const Reply::Body& body) {
                                // The fill needs the storage: a body without it is unusable.
                                const nlohmann::json& obj = Reply::expectObject(body);
                                return Storage{Reply::cloudStorage(obj, "storage"), Reply::time(obj, "server_time")};
                            },
                        .done = std::move(done),
                        .failureText = QM_TEXT_ID("Error in getting storage"),
                        .kind = "storage"});
}

void fillPicker(WindowScope& scope, const std::shared_ptr<ItemPicker>& picker,
                std::function<bool(const ItemStack&)> keep) {
    // The picker is held weakly, since the user may close it before the reply arrives; the reply
    // is then dropped.
    askStorage(scope, [weak = std::weak_ptr<ItemPicker>(picker), keep = std::move(keep)](Storage& reply) {
        if (const auto p = weak.lock(); p && reply.storage)
            p->setInventory(reply.storage->getValidInventory(reply.serverTime).getFilteredKeep(keep));
    });
}

// Returns as soon as the window is open. The stacks come with the storage reply, so callers should
// not count on finding them in the returned picker.
std::shared_ptr<ItemPicker> openPicker(WindowScope& scope, WindowKind kind, const char* textId,
                                       ItemPicker::Settings settings, std::function<bool(const ItemStack&)> keep) {
    auto picker = ItemPicker::create(tr(textId), Inventory(std::nullopt), settings);
    scope.open(picker, kind);
    fillPicker(scope, picker, std::move(keep));
    return picker;
}

// The filter refers to the scene directly, so the scene must outlive the picker. Only entities
// with a C_ItemContainer pass it. The handler is connected before the window opens, so no
// confirmation can be missed.
void pickContainer(WindowScope& scope, SceneBase& scene, ecs::registry& reg, std::function<void(ecs::entity)> chosen) {
    auto picker = EntityPicker::create(
        "Select an item container to move items into", std::ref(scene), std::ref(reg),
        [&scene](ecs::entity target) { return scene.getRegistry().all_of<C_ItemContainer>(target); });
    picker->onConfirm.connect(std::move(chosen));
    scope.open(picker, WindowKind::EntityPicker);
}

// An empty inventory sends nothing. The reason is logged before the request, so a trace remains
// even if sending fails; named, when given, replaces the JSON in that entry.
void sendBackToCloud(const Inventory& items, std::string_view why, const std::string& named) {
    if (items.getItemsWithConstraint().empty())
        return;
    LOG_ERROR(logger, "{}: {}", why, named.empty() ? text(items) : named);
    // No owner: items in flight go back even once the land is closed.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::addAvailableItemsInCloudStorage(items),
        [items](const http::Response& r) {
            // Runs after this function has returned, hence the copied items. A refusal is logged
            // together with them, which leaves a record of what did not get back.
            const Reply::Acceptance done = Reply::accepted(r.text, MapService::kAddAvailableItemsInStorage);
            if (!done.ok())
                LOG_ERROR(logger, "Items not sent back to the cloud storage ({}): {}", done.detail, text(items));
            return false;
        },
        200);
    GameClient::get()->request(lr);
}

// Measures the body in its serialised form; exactly kMaxRequestBody still passes. Beyond that the
// user is told and false comes back, so the caller must not send it.
bool fitsOneRequest(const nlohmann::json& body) {
    if (dumpBody(body).size() <= kMaxRequestBody)
        return true;
    Reply::toastError(tr("Too many items for one request: select fewer"));
    return false;
}

bool fitsOneRequest(const Inventory& items) {
    // The inventory is measured under its key, so the wrapper counts towards the limit too.
    return fitsOneRequest(nlohmann::json{{"inv", items}});
}

} // namespace StorageWidgets
