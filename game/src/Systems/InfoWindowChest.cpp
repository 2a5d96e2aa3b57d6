#include "Systems/InfoWindowChest.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowScope.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/CriticalRequest.hpp"
#include "Scenes/LandCamera.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/InfoWindowGroup.hpp"
#include "Systems/InfoWindowWidgets.hpp"
#include "Systems/Processing.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Slider.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Systems::InfoWindowChest {

namespace {

const char* const kSentBack = "Sending back to the cloud storage what the chest cannot take";

std::string text(const Inventory& inv) {
    return nlohmann::json(inv).dump();
}

// The container of a handle, when the handle is still valid.
C_ItemContainer* containerOf(ecs::registry& reg, ecs::entity e) {
    return reg.valid(e) ? reg.try_get<C_ItemContainer>(e) : nullptr;
}

// The chest's group: its scope asks the popup's storage and the transfers, and closes the popup, the entity
// picker, the dialog and the encyclopedia with the group.
class ChestGroup : public InfoWindowGroup {
public:
    using Ptr = std::shared_ptr<ChestGroup>;

    // Disabled while a transfer waits.
    std::vector<std::weak_ptr<gui::Widget>> transfers;
    // Shown for a selection: every one of them, and the encyclopedia for one stack.
    std::vector<std::weak_ptr<gui::Widget>> forSelection;
    std::weak_ptr<gui::Widget> encyclopedia;

    // The buttons that act on the grid's selection, shown only for one; the encyclopedia on its stack.
    void showForSelection() {
        const auto grid = get<InventoryList>("itemContainer");
        const std::vector<ItemStack> selection =
            grid ? grid->getSelectedItems().getItemsWithConstraint() : std::vector<ItemStack>{};
        for (const std::weak_ptr<gui::Widget>& weak : forSelection)
            if (const auto w = weak.lock())
                w->setVisible(!selection.empty());
        const auto book = std::dynamic_pointer_cast<ComboButton>(encyclopedia.lock());
        if (!book)
            return;
        book->setVisible(selection.size() == 1);
        book->onClick.disconnectAll();
        if (!selection.empty())
            book->onClick.connect([this, stack = selection.front()] {
                scope().open(Encyclopedia::create(Encyclopedia::getRouteFor(stack.getIT()), true),
                             WindowKind::SideWindow);
            });
    }
};

ChestGroup* chestGroupOf(C_ItemContainer* c) {
    return c != nullptr ? dynamic_cast<ChestGroup*>(c->m_widgetInfoWindow.get()) : nullptr;
}

void setTransfersEnabled(C_ItemContainer* c, bool enabled) {
    if (ChestGroup* group = chestGroupOf(c))
        for (const std::weak_ptr<gui::Widget>& weak : group->transfers)
            if (const auto button = weak.lock())
                button->setEnabled(enabled);
}

// A transfer in flight: it holds the scene's critical request and keeps the chest's transfers (and the popup's grid)
// disabled. However its chain ends it goes with the chain, and gives back the flag and the controls of the chest's
// group shown then.
class TransferInFlight {
public:
    TransferInFlight(SceneBase& scene, ecs::entity e, std::shared_ptr<CriticalRequest> critical,
                     std::weak_ptr<InventoryList> popupGrid)
        : m_scene(scene.weak_from_this()), m_entity(e), m_critical(std::move(critical)),
          m_popupGrid(std::move(popupGrid)) {
        setTransfersEnabled(containerOf(scene.getRegistry(), e), false);
        // Disabled, the grid keeps the popup focused: the popup stays open for the next pick.
        if (const auto grid = m_popupGrid.lock())
            grid->setEnabled(false);
    }
    TransferInFlight(const TransferInFlight&) = delete;
    TransferInFlight& operator=(const TransferInFlight&) = delete;
    ~TransferInFlight() {
        m_critical->release();
        const std::shared_ptr<SceneBase> scene = m_scene.lock();
        if (!scene)
            return;
        setTransfersEnabled(containerOf(scene->getRegistry(), m_entity), !scene->hasPendingCriticalRequest());
        if (const auto grid = m_popupGrid.lock())
            grid->setEnabled(true);
    }

    // The flag cleared before the land changes.
    void release() { m_critical->release(); }

private:
    std::weak_ptr<SceneBase> m_scene;
    ecs::entity m_entity;
    std::shared_ptr<CriticalRequest> m_critical;
    std::weak_ptr<InventoryList> m_popupGrid;
};

ComboButton::Ptr makeButton(TextureGUIEnum picture, float margin, const char* x) {
    auto button = ComboButton::create(false, picture, margin, {0.f, 0.f});
    button->setSize("17.5%", gui::bindWidth(button));
    button->setPosition(x, "85%");
    return button;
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

void fillPopup(InventoryList& grid, const CloudStorage& storage, sf::Time serverTime) {
    grid.resynchro(grid.easyConvertWithoutConstraint(storage.getValidInventory(serverTime), false));
}

// What the cloud storage took out reaches the chest; what it cannot take, or everything once the chest is gone,
// goes back.
void addToChest(SceneBase& scene, ecs::entity e, const Inventory& amount) {
    C_ItemContainer* c = containerOf(scene.getRegistry(), e);
    if (c == nullptr) {
        StorageWidgets::sendBackToCloud(amount, kSentBack);
    } else if (!c->m_inv.canAddItems(amount)) {
        const Inventory fits = c->m_inv.getMaxCanAdd(amount);
        Inventory rest = amount;
        rest.removeItems(fits);
        c->m_inv.addItems(fits);
        StorageWidgets::sendBackToCloud(rest, kSentBack);
    } else {
        c->m_inv.addItems(amount);
    }
    if (c != nullptr && c->m_widgetInfoWindow)
        if (const auto chestGrid = c->m_widgetInfoWindow->get<InventoryList>("itemContainer"))
            chestGrid->resynchro(Utils::getListForSynchro(*c));
}

// A pick in the cloud storage popup: the selected tile scaled by the chest's slider, cut to what fits.
void picked(ChestGroup& group, SceneBase& scene, ecs::entity e, const std::shared_ptr<InventoryList>& grid) {
    C_ItemContainer* c = containerOf(scene.getRegistry(), e);
    if (c == nullptr || c->m_widgetInfoWindow.get() != &group)
        return;
    if (scene.hasPendingCriticalRequest()) {
        grid->deselectNoCallbacks();
        return;
    }
    const Inventory selected = grid->getSelectedItems();
    // A click on the selected tile deselects it: nothing was asked.
    if (selected.getItemsWithConstraint().empty())
        return;
    const auto slider = group.get<gui::Slider>("sliderPercentage");
    const float percent = slider ? slider->getValue() : 100.f;
    const Inventory pick = selected.getScaled(percent / 100.f);
    const Inventory amount = c->m_inv.getMaxCanAdd(pick);
    if (amount.getItemsWithConstraint().empty()) {
        grid->deselectNoCallbacks();
        Reply::toastError(tr("This item container cannot accept these items"));
        return;
    }
    std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(scene);
    if (!critical)
        return;
    grid->deselectNoCallbacks();
    const auto transfer = std::make_shared<TransferInFlight>(scene, e, std::move(critical), grid);
    // An action: what the server took out of the cloud storage reaches the chest even once the popup and the group
    // are gone; the scene is held weakly and the chest by its handle.
    StorageWidgets::askRemoval(
        group.scope(), amount, QM_TEXT_ID("Can't remove items from storage"),
        [weakGrid = std::weak_ptr<InventoryList>(grid)](StorageWidgets::Storage& reply) {
            if (const auto g = weakGrid.lock(); g && reply.storage)
                fillPopup(*g, *reply.storage, reply.serverTime);
        },
        [weakScene = scene.weak_from_this(), e, amount, transfer](StorageWidgets::Storage&) {
            transfer->release();
            const std::shared_ptr<SceneBase> sc = weakScene.lock();
            if (!sc) {
                LOG_ERROR(logger, "{} accepted after the land was closed: {}",
                          MapService::kRemoveAvailableItemsFromStorage, text(amount));
                return;
            }
            addToChest(*sc, e, amount);
            sc->cloudSaveLand();
        });
}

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
    auto group = std::make_shared<ChestGroup>();
    group->makeScope();
    // 30 % of the window's width, but narrower on a short, wide window, so that the group (placed at 7 % of the
    // height, 1.25 times as high as wide) ends above the window's bottom.
    group->setSize(gui::bindMin("30%", gui::bindHeight(GuiManager::get().getGui()) * 0.7f),
                   gui::bindWidth(group) * 1.25f);

    auto grid = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {"100%", "100%"});
    grid->getRenderer()->setBackgroundColor({0, 0, 0, 0});
    grid->setSize("100%", "75%");
    grid->resynchro(Utils::getListForSynchro(c));

    const auto [slider, label] = makers::percentageSlider();
    slider->setSize("78%", "5%");
    slider->setPosition("20%", "77.5%");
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
        group->add(chestToChest, "btnChestToChest");
        group->add(destroy, "btnDestroyItems");
        group->transfers = {cloudToChest, chestToCloud, chestToChest, destroy};
        group->forSelection = {chestToCloud, chestToChest, destroy};
    }
    group->add(encyclopedia, "btnEncyclopedia");
    group->encyclopedia = encyclopedia;

    chestToCloud->setVisible(false);
    cloudToChest->setVisible(true);
    chestToChest->setVisible(false);
    destroy->setVisible(false);
    encyclopedia->setVisible(false);

    // The group owns the grid: its handler runs on a living group.
    grid->onSelectionChanged.connect([g = group.get()] { g->showForSelection(); });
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
    // Nothing selected any more: nothing to act on.
    if (ChestGroup* group = chestGroupOf(&c))
        group->showForSelection();
}

void itemContainerChestToCloud(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = nullptr;
    const Inventory amount = amountToMove(reg, e, scene, c);
    if (c == nullptr || !StorageWidgets::fitsOneRequest(amount))
        return;
    std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(scene);
    if (!critical)
        return;
    const auto transfer =
        std::make_shared<TransferInFlight>(scene, e, std::move(critical), std::weak_ptr<InventoryList>{});
    // What the cloud storage accepted leaves the chest even once the group is gone; the chest is held by its handle.
    StorageWidgets::askAddition(
        chestGroupOf(c)->scope(), scene, amount, QM_TEXT_ID("Can't add items in storage"),
        [e, amount, transfer](SceneBase& sc) {
            transfer->release();
            C_ItemContainer* container = containerOf(sc.getRegistry(), e);
            if (container == nullptr || !container->m_inv.hasItems(amount)) {
                LOG_ERROR(logger, "The cloud storage accepted items the chest no longer holds: {}", text(amount));
                if (container != nullptr)
                    container->m_inv.removeItems(amount);
            } else {
                container->m_inv.removeItems(amount);
            }
            if (container != nullptr)
                refreshChestGrid(*container);
            flyToCloud(sc, e, amount);
            Tutorial::get().receiveAction(TutorialAction::ItemsMovedToCloudStorage);
            sc.cloudSaveLand();
        });
}

void itemContainerCloudToChest(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = containerOf(reg, e);
    ChestGroup* group = chestGroupOf(c);
    if (group == nullptr)
        return;
    const gui::Widget::Ptr button = group->get("btnCloudToChest");
    if (!button)
        return;
    auto popup = gui::Panel::create();
    popup->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    popup->setSize(gui::bindWidth(*group), "25%");
    popup->setOrigin(1.f, 0.5f);
    // The button's centre in the window: the group's top plus the button's place inside the group.
    popup->setPosition(gui::bindLeft(*group),
                       gui::bindTop(*group) + gui::bindTop(button) + gui::bindHeight(button) * 0.5f);
    group->scope().open(popup, WindowKind::Popup);
    popup->setFocused(true);

    auto grid = InventoryList::create(ListExtensionSide::RIGHT, 2, ListSelectionType::UNIQUE, {"100%", "100%"});
    popup->add(grid, "cloudStorageGrid");

    const std::weak_ptr<InventoryList> weakGrid = grid;
    StorageWidgets::askStorage(group->scope(), [weakGrid](StorageWidgets::Storage& reply) {
        if (const auto g = weakGrid.lock(); g && reply.storage)
            fillPopup(*g, *reply.storage, reply.serverTime);
    });
    // The popup's grid may outlive the group: the group is looked up again at each pick.
    grid->onSelectionChanged.connect([weakScene = scene.weak_from_this(), e, weakGrid] {
        const std::shared_ptr<SceneBase> sc = weakScene.lock();
        const std::shared_ptr<InventoryList> g = weakGrid.lock();
        if (!sc || !g)
            return;
        if (ChestGroup* current = chestGroupOf(containerOf(sc->getRegistry(), e)))
            picked(*current, *sc, e, g);
    });
}

void itemContainerChestToChest(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = nullptr;
    const Inventory amount = amountToMove(reg, e, scene, c);
    if (c == nullptr)
        return;
    StorageWidgets::pickContainer(chestGroupOf(c)->scope(), scene, reg, [e, &scene, amount](ecs::entity target) {
        if (target == e)
            return;
        C_ItemContainer* to = containerOf(scene.getRegistry(), target);
        if (to == nullptr || !to->m_inv.canAddItems(amount)) {
            Reply::toastError(tr("This item container cannot accept these items"));
            return;
        }
        C_ItemContainer* from = containerOf(scene.getRegistry(), e);
        if (from == nullptr || !from->m_inv.hasItems(amount)) {
            Reply::toastError(tr("The container no longer contains the items"));
            return;
        }
        from->m_inv.removeItems(amount);
        refreshChestGrid(*from);
        to->m_inv.addItems(amount);
        scene.cloudSaveLand();
    });
}

void itemContainerDestroyItem(ecs::entity e, SceneBase& scene, ecs::registry& reg) {
    C_ItemContainer* c = nullptr;
    amountToMove(reg, e, scene, c);
    if (c == nullptr)
        return;
    auto dialog = DialogWindowChoice::create(gui::String(tr("Are you sure to destroy these items ?")),
                                             {gui::String(tr("Yes")), gui::String(tr("No"))}, nullptr, 1u);
    // The dialog closes with the group; the scene outlives both.
    dialog->onChoice.connect([e, &scene](unsigned int index) {
        if (index != 0)
            return;
        C_ItemContainer* container = containerOf(scene.getRegistry(), e);
        if (container == nullptr || !container->m_widgetInfoWindow)
            return;
        // Read at the answer: the land ran while the dialog was open.
        const Inventory amount = getSelectedAmount(*container->m_widgetInfoWindow);
        if (amount.getItemsWithConstraint().empty())
            return;
        container->m_inv.removeItems(amount);
        refreshChestGrid(*container);
        scene.cloudSaveLand();
    });
    chestGroupOf(c)->scope().open(dialog, WindowKind::ChoiceDialog);
}

} // namespace Systems::InfoWindowChest
