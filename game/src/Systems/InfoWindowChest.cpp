#include "Systems/InfoWindowChest.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/CriticalRequest.hpp"
#include "Scenes/LandCamera.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/InfoWindowWidgets.hpp"
#include "Systems/Processing.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/common.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Slider.hpp>
#include <gui/Timer.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Systems::InfoWindowChest {

namespace {

// The transfer buttons of a group, kept as the group's user data so that a pending transfer disables them.
using TransferButtons = std::vector<std::weak_ptr<gui::Widget>>;

std::string text(const Inventory& inv) {
    return nlohmann::json(inv).dump();
}

// The container of a handle, when the handle is still valid.
C_ItemContainer* containerOf(ecs::registry& reg, ecs::entity e) {
    return reg.valid(e) ? reg.try_get<C_ItemContainer>(e) : nullptr;
}

void setTransfersEnabled(C_ItemContainer* c, bool enabled) {
    if (c == nullptr || !c->m_widgetInfoWindow || !c->m_widgetInfoWindow->hasUserData())
        return;
    for (const std::weak_ptr<gui::Widget>& weak : c->m_widgetInfoWindow->getUserData<TransferButtons>())
        if (const auto button = weak.lock())
            button->setEnabled(enabled);
}

ComboButton::Ptr makeButton(TextureGUIEnum picture, float margin, const char* x) {
    auto button = ComboButton::create(false, picture, margin, {0.f, 0.f});
    button->setSize("17.5%", gui::bindWidth(button));
    button->setPosition(x, "85%");
    return button;
}

void openEncyclopedia(const ItemStack& stack) {
    auto encyclopedia = Encyclopedia::create(Encyclopedia::getRouteFor(stack.getIT()), true);
    openWindow(encyclopedia, encyclopedia->onClose, {.size = gui::Layout2d{"50%", "95%"}});
}

// One icon per distinct item, from the container on screen to the HUD's cloud storage button, in one second.
void flyToCloud(SceneBase& scene, ecs::entity e, const Inventory& amount) {
    const auto* sprite = scene.getRegistry().try_get<C_Sprite>(e);
    const auto& hud = scene.getGroupSceneBase();
    const gui::Widget::Ptr button = hud ? hud->get("btnCloudStorage") : nullptr;
    if (sprite == nullptr || !button)
        return;
    const sf::Vector2i start = LandCamera::mapCoordsToPixel(
        scene.getViewMap(), MyMaths::getMiddle(sprite->m_sprite.getGlobalBounds()), scene.getWindowSize());
    const sf::Vector2f end(button->getPosition().x, button->getPosition().y);
    for (const ItemStack& stack : amount.getItemsWithoutConstraint()) {
        sf::Sprite icon;
        Utils::showItem(icon, stack.getITMD(), 64.f);
        scene.addVisuScreenTransfer({static_cast<float>(start.x), static_cast<float>(start.y)}, end, icon);
    }
}

} // namespace

void sendBackToCloud(const Inventory& rest) {
    if (rest.getItemsWithConstraint().empty())
        return;
    LOG_ERROR(logger, "Sending back to the cloud storage what the chest cannot take: {}", text(rest));
    // No owner: items in flight go back even once the land is closed.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::addAvailableItemsInCloudStorage(rest),
        [rest](const http::Response& r) {
            const Reply::Acceptance done = Reply::accepted(r.text, MapService::kAddAvailableItemsInStorage);
            if (!done.ok())
                LOG_ERROR(logger, "Items not sent back to the cloud storage ({}): {}", done.detail, text(rest));
            return false;
        },
        200);
    GameClient::get()->request(lr);
}

namespace {

void fillPopup(InventoryList& grid, const CloudStorage& storage, sf::Time serverTime) {
    grid.resynchro(grid.easyConvertWithoutConstraint(storage.getValidInventory(serverTime), false));
}

// The reply to a pick: the chest gets what the server took out of the cloud storage.
bool pickAnswered(const std::weak_ptr<SceneBase>& weakScene, ecs::entity e,
                  const std::weak_ptr<InventoryList>& weakGrid, const Inventory& amount, CriticalRequest& critical,
                  const http::Response& r) {
    const MapService::StorageReply reply =
        MapService::readStorage(MapService::kRemoveAvailableItemsFromStorage, r.text);
    const bool accepted = reply.kind == MapService::StorageReply::Kind::Storage ||
                          reply.kind == MapService::StorageReply::Kind::AcceptedUnreadable;
    const std::shared_ptr<SceneBase> scene = weakScene.lock();
    if (!scene) {
        if (accepted)
            LOG_ERROR(logger, "{} accepted after the land was closed: {}", MapService::kRemoveAvailableItemsFromStorage,
                      text(amount));
        return false;
    }
    critical.release();
    C_ItemContainer* c = containerOf(scene->getRegistry(), e);
    setTransfersEnabled(c, true);
    const std::shared_ptr<InventoryList> grid = weakGrid.lock();
    if (grid)
        grid->setEnabled(true);
    if (reply.kind == MapService::StorageReply::Kind::Refused) {
        Reply::toastRefusal(reply.errorId, "Can't remove items from storage");
        return false;
    }
    if (!accepted) {
        Reply::toastError(tr("Can't remove items from storage"));
        return false;
    }
    if (c == nullptr) {
        sendBackToCloud(amount);
    } else if (!c->m_inv.canAddItems(amount)) {
        const Inventory fits = c->m_inv.getMaxCanAdd(amount);
        Inventory rest = amount;
        rest.removeItems(fits);
        c->m_inv.addItems(fits);
        sendBackToCloud(rest);
    } else {
        c->m_inv.addItems(amount);
    }
    if (c != nullptr && c->m_widgetInfoWindow)
        if (const auto chestGrid = c->m_widgetInfoWindow->get<InventoryList>("itemContainer"))
            chestGrid->resynchro(Utils::getListForSynchro(*c));
    if (grid && reply.kind == MapService::StorageReply::Kind::Storage)
        fillPopup(*grid, reply.storage, reply.serverTime);
    scene->cloudSaveLand();
    return true;
}

// A pick in the cloud storage popup: the selected tile scaled by the chest's slider, cut to what fits.
void picked(const std::weak_ptr<SceneBase>& weakScene, ecs::entity e, const std::weak_ptr<InventoryList>& weakGrid) {
    const std::shared_ptr<InventoryList> grid = weakGrid.lock();
    const std::shared_ptr<SceneBase> scene = weakScene.lock();
    if (!grid || !scene)
        return;
    C_ItemContainer* c = containerOf(scene->getRegistry(), e);
    if (c == nullptr || !c->m_widgetInfoWindow)
        return;
    if (scene->hasPendingCriticalRequest()) {
        grid->deselectNoCallbacks();
        return;
    }
    const Inventory selected = grid->getSelectedItems();
    // A click on the selected tile deselects it: nothing was asked.
    if (selected.getItemsWithConstraint().empty())
        return;
    const auto slider = c->m_widgetInfoWindow->get<gui::Slider>("sliderPercentage");
    const float percent = slider ? slider->getValue() : 100.f;
    const Inventory pick = selected.getScaled(percent / 100.f);
    const Inventory amount = c->m_inv.getMaxCanAdd(pick);
    if (amount.getItemsWithConstraint().empty()) {
        grid->deselectNoCallbacks();
        Reply::toastError(tr("This item container cannot accept these items"));
        return;
    }
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(*scene);
    if (!critical)
        return;
    grid->deselectNoCallbacks();
    // Disabled, the grid keeps the popup focused: the popup stays open for the next pick.
    grid->setEnabled(false);
    setTransfersEnabled(c, false);
    // No owner: what the server took out of the cloud storage reaches the chest even once the popup is closed;
    // the scene is held weakly and the chest by its handle.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::removeAvailableItemsFromCloudStorage(amount),
        [weakScene, e, weakGrid, amount, critical](const http::Response& r) {
            return pickAnswered(weakScene, e, weakGrid, amount, *critical, r);
        },
        200);
    GameClient::get()->request(lr);
}

} // namespace

Inventory getSelectedAmount(const gui::Group& group);

namespace {

// The amount a transfer of the shown chest works on; `c` stays null when there is nothing to do: no shown
// group, a critical request pending, or an amount that comes to nothing.
Inventory amountToMove(ecs::registry& reg, ecs::entity e, const SceneBase& scene, C_ItemContainer*& c) {
    C_ItemContainer* container = containerOf(reg, e);
    if (container == nullptr || !container->m_widgetInfoWindow || scene.hasPendingCriticalRequest())
        return Inventory();
    Inventory amount = getSelectedAmount(*container->m_widgetInfoWindow);
    if (!amount.getItemsWithConstraint().empty())
        c = container;
    return amount;
}

} // namespace

std::shared_ptr<gui::Widget> loadInfoWindow(C_ItemContainer& c, ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    auto group = gui::Group::create({"100%", "100%"});
    group->setSize("30%", gui::bindWidth(group) * 1.25f);

    auto grid = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {"100%", "100%"});
    grid->getRenderer()->setBackgroundColor({0, 0, 0, 0});
    grid->setSize("100%", "75%");
    grid->resynchro(Utils::getListForSynchro(c));

    auto slider = gui::Slider::create(0, 100);
    slider->setRenderer(GuiManager::get().getTheme().getRenderer("Slider"));
    slider->setStep(1);
    slider->setValue(100);
    slider->setSize("78%", "5%");
    slider->setPosition("20%", "77.5%");

    auto label = gui::Label::create("100%");
    label->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    label->setAutoSize(true);
    label->setOrigin(1.f, 0.5f);
    label->setPosition(gui::bindLeft(slider), gui::bindTop(slider) + gui::bindHeight(slider) * 0.5f);

    auto cloudToChest = makeButton(TextureGUIEnum::CLOUD_TO_CHEST, 0.1f, "2.5%");
    auto chestToCloud = makeButton(TextureGUIEnum::CHEST_TO_CLOUD, 0.1f, "22.5%");
    auto chestToChest = makeButton(TextureGUIEnum::CHEST_TO_CHEST, 0.2f, "42.5%");
    auto destroy = makeButton(TextureGUIEnum::DESTROY_ITEMS, 0.1f, "62.5%");
    auto encyclopedia = makeButton(TextureGUIEnum::CLOSED_BOOK, 0.2f, "82.5%");

    group->add(grid, "itemContainer");
    if (!scene.isVisiting()) {
        group->add(label, "labelPercentage");
        group->add(slider, "sliderPercentage");
        group->add(chestToCloud, "btnChestToCloud");
        group->add(cloudToChest, "btnCloudToChest");
        group->add(chestToChest, "");
        group->add(destroy, "");
        group->setUserData(TransferButtons{cloudToChest, chestToCloud, chestToChest, destroy});
    }
    group->add(encyclopedia, "");

    chestToCloud->setVisible(false);
    cloudToChest->setVisible(true);
    chestToChest->setVisible(false);
    destroy->setVisible(false);
    encyclopedia->setVisible(false);

    slider->onValueChange.connect([weak = std::weak_ptr<gui::Label>(label)](float value) {
        if (const auto l = weak.lock())
            l->setText(gui::String::fromNumberRounded(value, 0) + "%");
    });
    grid->onSelectionChanged.connect(
        [weakGrid = std::weak_ptr<InventoryList>(grid), chestToCloud, chestToChest, destroy, encyclopedia] {
            const auto g = weakGrid.lock();
            if (!g)
                return;
            const std::vector<ItemStack> selection = g->getSelectedItems().getItemsWithConstraint();
            chestToCloud->setVisible(!selection.empty());
            chestToChest->setVisible(!selection.empty());
            destroy->setVisible(!selection.empty());
            encyclopedia->setVisible(selection.size() == 1);
            if (!selection.empty()) {
                encyclopedia->onClick.disconnectAll();
                encyclopedia->onClick.connect([stack = selection.front()] { openEncyclopedia(stack); });
            }
        });
    cloudToChest->onClick.connect([e, &scene, &reg] { itemContainerCloudToChest(e, scene, reg); });
    chestToCloud->onClick.connect([e, &scene, &reg] { itemContainerChestToCloud(e, scene, reg); });
    chestToChest->onClick.connect([e, &scene, &reg] { itemContainerChestToChest(e, scene, reg); });
    destroy->onClick.connect([e, &scene, &reg] { itemContainerDestroyItem(e, scene, reg); });

    c.m_widgetInfoWindow = group;
    setTransfersEnabled(&c, !scene.hasPendingCriticalRequest());
    return group;
}

void unloadInfoWindow(C_ItemContainer& c) {
    c.m_widgetInfoWindow.reset();
}

Inventory getSelectedAmount(const InventoryList& grid, float percent) {
    return grid.getSelectedItems().getScaled(percent / 100.f);
}

Inventory getSelectedAmount(const gui::Group& group) {
    const auto grid = group.get<InventoryList>("itemContainer");
    const auto slider = group.get<gui::Slider>("sliderPercentage");
    if (!grid || !slider)
        return Inventory();
    return getSelectedAmount(*grid, slider->getValue());
}

void refreshChestGrid(C_ItemContainer& c) {
    if (!c.m_widgetInfoWindow)
        return;
    if (const auto grid = c.m_widgetInfoWindow->get<InventoryList>("itemContainer")) {
        grid->deselectNoCallbacks();
        grid->resynchro(Utils::getListForSynchro(c));
    }
}

void itemContainerChestToCloud(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = nullptr;
    const Inventory amount = amountToMove(reg, e, scene, c);
    if (c == nullptr)
        return;
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(scene);
    if (!critical)
        return;
    setTransfersEnabled(c, false);
    // No owner: what the cloud storage accepted leaves the chest even once the group is gone; the scene is held
    // weakly and the chest by its handle.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::addAvailableItemsInCloudStorage(amount),
        [weakScene = scene.weak_from_this(), e, amount, critical](const http::Response& r) {
            const Reply::Acceptance done = Reply::accepted(r.text, MapService::kAddAvailableItemsInStorage);
            const std::shared_ptr<SceneBase> sc = weakScene.lock();
            if (!sc) {
                if (done.ok())
                    LOG_ERROR(logger, "{} accepted after the land was closed: {}",
                              MapService::kAddAvailableItemsInStorage, text(amount));
                return false;
            }
            critical->release();
            C_ItemContainer* container = containerOf(sc->getRegistry(), e);
            setTransfersEnabled(container, true);
            if (done.kind == Reply::Acceptance::Kind::Refused) {
                Reply::toastRefusal(done.detail, "Can't add items in storage");
                return false;
            }
            if (!done.ok()) {
                Reply::toastError(tr("Can't add items in storage"));
                return false;
            }
            if (container == nullptr || !container->m_inv.hasItems(amount)) {
                LOG_ERROR(logger, "The cloud storage accepted items the chest no longer holds: {}", text(amount));
                if (container != nullptr)
                    container->m_inv.removeItems(amount);
            } else {
                container->m_inv.removeItems(amount);
            }
            if (container != nullptr)
                refreshChestGrid(*container);
            flyToCloud(*sc, e, amount);
            Tutorial::get().receiveAction(TutorialAction::ItemsMovedToCloudStorage);
            sc->cloudSaveLand();
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

void itemContainerCloudToChest(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = containerOf(reg, e);
    if (c == nullptr || !c->m_widgetInfoWindow)
        return;
    const std::shared_ptr<gui::Group> group = c->m_widgetInfoWindow;
    const gui::Widget::Ptr button = group->get("btnCloudToChest");
    if (!button)
        return;
    auto popup = gui::Panel::create();
    popup->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    popup->setSize(gui::bindWidth(group), "25%");
    popup->setOrigin(1.f, 0.5f);
    // The button's centre in the window: the group's top plus the button's place inside the group.
    popup->setPosition(gui::bindLeft(group),
                       gui::bindTop(group) + gui::bindTop(button) + gui::bindHeight(button) * 0.5f);
    openWindow(popup, {.centred = false, .modal = false, .blur = false, .seeOnly = false});
    popup->setFocused(true);
    popup->onUnfocus.connect([weak = std::weak_ptr<gui::Panel>(popup)] {
        gui::Timer::scheduleCallback([weak] {
            if (const auto p = weak.lock())
                GuiManager::get().removeLayer(p);
        });
    });

    auto grid = InventoryList::create(ListExtensionSide::RIGHT, 2, ListSelectionType::UNIQUE, {"100%", "100%"});
    popup->add(grid, "");

    LinkedRequests lr;
    lr.setOwner(std::weak_ptr<const void>(popup));
    lr.addAsyncTask(
        MapService::getStorage(),
        [weakGrid = std::weak_ptr<InventoryList>(grid)](const http::Response& r) {
            const MapService::StorageReply reply = MapService::readStorage(MapService::kGetStorage, r.text);
            if (reply.kind == MapService::StorageReply::Kind::Refused) {
                Reply::toastRefusal(reply.errorId, "Error in getting storage");
                return false;
            }
            if (reply.kind != MapService::StorageReply::Kind::Storage) {
                Reply::toastError(tr("Error in getting storage"));
                return false;
            }
            if (const auto g = weakGrid.lock())
                fillPopup(*g, reply.storage, reply.serverTime);
            return true;
        },
        200);
    GameClient::get()->request(lr);

    grid->onSelectionChanged.connect(
        [weakScene = scene.weak_from_this(), e, weakGrid = std::weak_ptr<InventoryList>(grid)] {
            picked(weakScene, e, weakGrid);
        });
}

void itemContainerChestToChest(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = nullptr;
    const Inventory amount = amountToMove(reg, e, scene, c);
    if (c == nullptr)
        return;
    auto picker = EntityPicker::create(
        "Select an item container to move items into", std::ref(scene), std::ref(reg),
        [&scene](ecs::entity target) { return scene.getRegistry().all_of<C_ItemContainer>(target); });
    const std::weak_ptr<EntityPicker> weakPicker = picker;
    picker->onConfirm.connect([weakPicker, e, weakScene = scene.weak_from_this(), amount](ecs::entity target) {
        if (const auto p = weakPicker.lock())
            GuiManager::get().removeLayer(p);
        const std::shared_ptr<SceneBase> sc = weakScene.lock();
        if (!sc || target == e)
            return;
        C_ItemContainer* to = containerOf(sc->getRegistry(), target);
        if (to == nullptr || !to->m_inv.canAddItems(amount)) {
            Reply::toastError(tr("This item container cannot accept these items"));
            return;
        }
        C_ItemContainer* from = containerOf(sc->getRegistry(), e);
        if (from == nullptr || !from->m_inv.hasItems(amount)) {
            Reply::toastError(tr("The container no longer contains the items"));
            return;
        }
        from->m_inv.removeItems(amount);
        refreshChestGrid(*from);
        to->m_inv.addItems(amount);
        sc->cloudSaveLand();
    });
    picker->onCancel.connect([weakPicker] {
        if (const auto p = weakPicker.lock())
            GuiManager::get().removeLayer(p);
    });
    openWindow(picker, {.size = gui::Layout2d{"80%", "80%"}});
}

void itemContainerDestroyItem(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = nullptr;
    amountToMove(reg, e, scene, c);
    if (c == nullptr)
        return;
    auto dialog = DialogWindowChoice::create(gui::String(tr("Are you sure to destroy these items ?")),
                                             {gui::String(tr("Yes")), gui::String(tr("No"))});
    // The layer goes on every choice (openWindow); the handler holds no dialog.
    dialog->onChoice.connect([e, weakScene = scene.weak_from_this()](unsigned int index) {
        const std::shared_ptr<SceneBase> sc = weakScene.lock();
        if (!sc || index != 0)
            return;
        C_ItemContainer* container = containerOf(sc->getRegistry(), e);
        if (container == nullptr || !container->m_widgetInfoWindow)
            return;
        // Read at the answer: the land ran while the dialog was open.
        const Inventory amount = getSelectedAmount(*container->m_widgetInfoWindow);
        if (amount.getItemsWithConstraint().empty())
            return;
        container->m_inv.removeItems(amount);
        refreshChestGrid(*container);
        sc->cloudSaveLand();
    });
    openWindow(dialog, dialog->onChoice, {});
}

} // namespace Systems::InfoWindowChest
