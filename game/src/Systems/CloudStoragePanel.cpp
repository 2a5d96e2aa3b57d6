#include "Systems/CloudStoragePanel.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/CloudStorageExpl/CloudStorageExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/CriticalRequest.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/BuildMode.hpp"
#include "Systems/CloudStorageSales.hpp"
#include "Systems/InfoWindowChest.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Panel.hpp>
#include <gui/Slider.hpp>
#include <gui/Timer.hpp>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace Systems {

namespace {

using StorageKind = MapService::StorageReply::Kind;

std::string text(const Inventory& inv) {
    return nlohmann::json(inv).dump();
}

bool isEmpty(const Inventory& inv) {
    return inv.getItemsWithConstraint().empty();
}

bool isAccepted(const MapService::StorageReply& reply) {
    return reply.kind == StorageKind::Storage || reply.kind == StorageKind::AcceptedUnreadable;
}

// A refusal or an unusable reply: the toast (the reader logged what it could not read).
void toastNotAccepted(const MapService::StorageReply& reply, const char* toastTextId) {
    if (reply.kind == StorageKind::Refused)
        Reply::toastRefusal(reply.errorId, toastTextId);
    else
        Reply::toastError(tr(toastTextId));
}

ComboButton::Ptr makeActionButton(TextureGUIEnum picture, float padding, const char* x) {
    auto button = ComboButton::create(false, picture, padding, {0.f, 0.f});
    button->setOrigin(0.f, 0.5f);
    button->setSize("15%", "13%");
    button->setPosition(x, "90%");
    button->setVisible(false);
    return button;
}

void openEncyclopedia(const ItemStack& stack) {
    auto encyclopedia = Encyclopedia::create(Encyclopedia::getRouteFor(stack.getIT()), true);
    openWindow(encyclopedia, encyclopedia->onClose, {.size = gui::Layout2d{"50%", "95%"}});
}

// After an accepted move or destruction the build mode's strip shows the new storage.
void refreshBuildModeStrip(SceneBase& scene) {
    if (BuildMode* buildMode = scene.getBuildMode())
        buildMode->fetchInventory();
}

// The accepted move's items reach the chest when the scene and the chest still exist; what they cannot take goes
// back to the cloud storage. Returns whether the land changed.
bool addToChest(SceneBase* scene, ecs::entity target, const Inventory& amount) {
    C_ItemContainer* c = nullptr;
    if (scene != nullptr && scene->getRegistry().valid(target))
        c = scene->getRegistry().try_get<C_ItemContainer>(target);
    if (c == nullptr) {
        InfoWindowChest::sendBackToCloud(amount);
        return false;
    }
    // The land is paused meanwhile, so everything should fit; checked all the same.
    const Inventory fits = c->m_inv.canAddItems(amount) ? amount : c->m_inv.getMaxCanAdd(amount);
    Inventory rest = amount;
    rest.removeItems(fits);
    c->m_inv.addItems(fits);
    InfoWindowChest::sendBackToCloud(rest);
    InfoWindowChest::refreshChestGrid(*c);
    return !isEmpty(fits);
}

} // namespace

CloudStoragePanel::CloudStoragePanel(SceneBase& sc, ecs::registry& reg, const char* typeName, bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_sc(sc), m_reg(reg) {
    gui::Theme& theme = GuiManager::get().getTheme();
    setRenderer(theme.getRenderer("Panel"));

    m_labelName = gui::Label::create("Cloud storage (loading)");
    m_labelName->setRenderer(theme.getRenderer("LabelOutline"));
    m_labelName->setTextSize(static_cast<unsigned int>(2.5 * static_cast<double>(gui::getGlobalTextSize())));
    m_labelName->setAutoSize(true);
    m_labelName->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    m_labelName->setOrigin(0.5f, 0.f);
    m_labelName->setPosition("50%", "1%");
    add(m_labelName, "");

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0.f, 0.f});
    help->setSize({gui::bindHeight(*help), 42.f * GuiManager::get().getScaleFactor()});
    help->setPosition("1%", "1%");
    help->onClick.connect([] {
        auto page = CloudStorageExpl::create();
        openWindow(page, page->onClose, {.size = gui::Layout2d{"85%", "85%"}});
    });
    add(help, "");

    auto slider = gui::Slider::create(0, 100);
    slider->setRenderer(theme.getRenderer("Slider"));
    slider->setStep(1);
    slider->setValue(100);
    slider->setSize("20%", "3%");
    slider->setOrigin(0.f, 0.5f);
    slider->setPosition("10%", "90%");
    slider->setVisible(false);
    auto labelPercentage = gui::Label::create("100%");
    labelPercentage->setRenderer(theme.getRenderer("LabelOutline"));
    labelPercentage->setAutoSize(true);
    labelPercentage->setOrigin(1.f, 0.5f);
    labelPercentage->setPosition(gui::bindLeft(slider) - gui::Layout("2%"),
                                 gui::bindTop(slider) + gui::bindHeight(slider) * 0.5f);
    labelPercentage->setVisible(false);
    slider->onValueChange.connect([weak = std::weak_ptr<gui::Label>(labelPercentage)](float value) {
        if (const auto label = weak.lock())
            label->setText(gui::String::fromNumberRounded(value, 0) + "%");
    });
    add(slider, "sliderPercentage");
    add(labelPercentage, "");

    auto cloudToChest = makeActionButton(TextureGUIEnum::CLOUD_TO_CHEST, 0.1f, "33%");
    auto sell = makeActionButton(TextureGUIEnum::SELL_ITEMS, 0.1f, "49%");
    auto destroy = makeActionButton(TextureGUIEnum::DESTROY_ITEMS, 0.1f, "66%");
    auto encyclopedia = makeActionButton(TextureGUIEnum::CLOSED_BOOK, 0.2f, "83%");
    // The panel owns its children: a handler that runs is on a living panel.
    cloudToChest->onClick.connect([this] { callbackCloudToChest(); });
    sell->onClick.connect([this] { openSalePopup(); });
    destroy->onClick.connect([this] { callbackDestroyItems(); });
    add(cloudToChest, "");
    add(sell, "");
    add(destroy, "");
    add(encyclopedia, "");

    m_items = CloudStorageList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE,
                                       {"96%", gui::Layout("78%") - gui::bindHeight(m_labelName)});
    m_items->setInnerPadding(0.003f);
    m_items->setOrigin(0.5f, 0.f);
    m_items->setPosition("50%", gui::bindBottom(m_labelName) + gui::Layout("1%"));
    m_bar = {{slider, labelPercentage, cloudToChest, sell, destroy}, sell, encyclopedia};
    m_items->onSelectionChanged.connect([this] { selectionChanged(); });
    add(m_items, "");
}

CloudStoragePanel::Ptr CloudStoragePanel::create(std::reference_wrapper<SceneBase> sc,
                                                 std::reference_wrapper<ecs::registry> reg) {
    auto panel = std::make_shared<CloudStoragePanel>(sc.get(), reg.get());
    // Once owned: the fetch's chain takes the panel as its owner.
    panel->fetchStorage();
    return panel;
}

std::weak_ptr<CloudStoragePanel> CloudStoragePanel::weakSelf() {
    return std::static_pointer_cast<CloudStoragePanel>(shared_from_this());
}

void CloudStoragePanel::setEnabled(bool enabled) {
    onClose.setEnabled(enabled);
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

float CloudStoragePanel::percent() const {
    const auto slider = get<gui::Slider>("sliderPercentage");
    QM_ASSERT(slider);
    return slider->getValue();
}

Inventory CloudStoragePanel::getScaledSelection() const {
    const sf::Time now = m_items->getComputedServerTime();
    return m_items->getSelectedCloudStorage().getValidInventory(now).getScaled(percent() / 100.f);
}

void CloudStoragePanel::selectionChanged() {
    const std::vector<CloudStorageStack> selected = m_items->getSelectedCloudStorage().getStacks();
    for (const std::weak_ptr<gui::Widget>& weak : m_bar.anySelection)
        if (const auto w = weak.lock())
            w->setVisible(!selected.empty());
    const auto encyclopedia = m_bar.encyclopedia.lock();
    if (!encyclopedia)
        return;
    encyclopedia->setVisible(selected.size() == 1);
    if (!selected.empty()) {
        encyclopedia->onClick.disconnectAll();
        encyclopedia->onClick.connect([stack = selected.front().is] { openEncyclopedia(stack); });
    }
}

void CloudStoragePanel::fetchStorage() {
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MapService::getStorage(),
        [weak = weakSelf()](const http::Response& r) {
            const auto panel = weak.lock();
            if (!panel)
                return false;
            panel->setEnabled(true);
            const MapService::StorageReply reply = MapService::readStorage(MapService::kGetStorage, r.text);
            if (!isAccepted(reply)) {
                toastNotAccepted(reply, "Error in getting storage");
                return false;
            }
            // An accepted reply whose storage cannot be read (logged) leaves the grid as it was.
            if (reply.kind == StorageKind::Storage)
                panel->updateListItems(reply.storage, reply.serverTime);
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

void CloudStoragePanel::updateListItems(const CloudStorage& cloudStorage, const sf::Time& serverTime) {
    // Covered by a see-only layer: the next fetch shows the storage.
    if (!isVisible())
        return;
    m_labelName->setText(tr("Cloud storage") + " " + std::to_string(cloudStorage.getStacks().size()) + "/" +
                         std::to_string(cloudStorage.getNbSlotMax()));
    m_items->setServerTime(serverTime);
    m_items->resynchro(m_items->easyConvert(cloudStorage, serverTime));
}

std::optional<Inventory> CloudStoragePanel::amountToAct(const char* invalidTextId) const {
    if (!m_items->getSelectedCloudStorage().areAllStackValid(m_items->getComputedServerTime())) {
        Reply::toastError(tr(invalidTextId));
        return std::nullopt;
    }
    Inventory amount = getScaledSelection();
    if (isEmpty(amount))
        return std::nullopt;
    return amount;
}

void CloudStoragePanel::callbackDestroyItems() {
    const std::optional<Inventory> selected = amountToAct("Can't destroy these items");
    if (!selected)
        return;
    const Inventory& amount = *selected;
    auto itemsWidget = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::NONE, {"85%", 120});
    itemsWidget->resynchro(itemsWidget->easyConvertWithoutConstraint(amount, false));
    auto dialog = DialogWindowChoice::create(gui::String(tr("Are you sure to destroy these items ?")),
                                             {gui::String(tr("Yes")), gui::String(tr("No"))}, itemsWidget);
    // The layer goes on every choice (openWindow); the handler holds the panel and the scene weakly.
    dialog->onChoice.connect([weakPanel = weakSelf(), weakScene = m_sc.weak_from_this(), amount](unsigned int index) {
        const auto panel = weakPanel.lock();
        if (index != 0 || !panel)
            return;
        panel->setEnabled(false);
        // No owner: the reply re-enables the panel and refreshes the build mode's strip while they exist.
        LinkedRequests lr;
        lr.addAsyncTask(
            MapService::removeAvailableItemsFromCloudStorage(amount),
            [weakPanel, weakScene](const http::Response& r) {
                const auto scene = weakScene.lock();
                if (!scene)
                    return false;
                const auto panel = weakPanel.lock();
                if (panel) {
                    panel->setEnabled(true);
                    panel->m_items->deselectNoCallbacks();
                }
                const MapService::StorageReply reply =
                    MapService::readStorage(MapService::kRemoveAvailableItemsFromStorage, r.text);
                if (!isAccepted(reply)) {
                    toastNotAccepted(reply, "Can't remove items from storage");
                    return false;
                }
                if (panel && reply.kind == StorageKind::Storage)
                    panel->updateListItems(reply.storage, reply.serverTime);
                refreshBuildModeStrip(*scene);
                return true;
            },
            200);
        GameClient::get()->request(lr);
    });
    openWindow(dialog, dialog->onChoice, {});
}

void CloudStoragePanel::callbackCloudToChest() {
    const std::optional<Inventory> selected = amountToAct("Can't move these items");
    if (!selected)
        return;
    const Inventory& amount = *selected;
    SceneBase& scene = m_sc;
    auto picker =
        EntityPicker::create("Select an item container to move items into", std::ref(scene), std::ref(m_reg),
                             [&scene](ecs::entity e) { return scene.getRegistry().all_of<C_ItemContainer>(e); });
    const std::weak_ptr<EntityPicker> weakPicker = picker;
    picker->onConfirm.connect([weakPicker, weakPanel = weakSelf(), amount](ecs::entity target) {
        if (const auto p = weakPicker.lock())
            GuiManager::get().removeLayer(p);
        if (const auto panel = weakPanel.lock())
            panel->moveInto(target, amount);
    });
    picker->onCancel.connect([weakPicker] {
        if (const auto p = weakPicker.lock())
            GuiManager::get().removeLayer(p);
    });
    openWindow(picker, {.size = gui::Layout2d{"80%", "80%"}});
}

void CloudStoragePanel::moveInto(ecs::entity target, const Inventory& amount) {
    C_ItemContainer* c = m_reg.valid(target) ? m_reg.try_get<C_ItemContainer>(target) : nullptr;
    if (c == nullptr || !c->m_inv.canAddItems(amount)) {
        Reply::toastError(tr("This item container cannot accept these items"));
        return;
    }
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(m_sc);
    if (!critical)
        return;
    setEnabled(false);
    // No owner, the panel and the scene held weakly: what the server took out of the cloud storage reaches the
    // chest even once the panel is gone, and goes back to the cloud storage once the scene is gone.
    LinkedRequests lr;
    lr.addAsyncTask(
        MapService::removeAvailableItemsFromCloudStorage(amount),
        [weakPanel = weakSelf(), weakScene = m_sc.weak_from_this(), target, amount, critical](const http::Response& r) {
            const MapService::StorageReply reply =
                MapService::readStorage(MapService::kRemoveAvailableItemsFromStorage, r.text);
            critical->release();
            const auto scene = weakScene.lock();
            const auto panel = weakPanel.lock();
            if (panel) {
                panel->setEnabled(true);
                panel->m_items->deselectNoCallbacks();
            }
            if (!isAccepted(reply)) {
                if (scene)
                    toastNotAccepted(reply, "Can't remove items from storage");
                return false;
            }
            if (!scene)
                LOG_ERROR(logger, "{} accepted after the land was closed: {}",
                          MapService::kRemoveAvailableItemsFromStorage, text(amount));
            if (addToChest(scene.get(), target, amount))
                scene->cloudSaveLand();
            if (panel && reply.kind == StorageKind::Storage)
                panel->updateListItems(reply.storage, reply.serverTime);
            if (scene)
                refreshBuildModeStrip(*scene);
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

void CloudStoragePanel::openMarket(const std::function<void(MarketPlace&)>& page) {
    auto market = MarketPlace::create(std::ref(m_sc));
    page(*market);
    // The HUD market's id, which the tutorial looks for.
    openWindow(market, market->onClose,
               {.size = getSizeLayout(), .layerId = "marketPlace", .afterClose = [weak = weakSelf()] {
                    if (const auto panel = weak.lock())
                        panel->fetchStorage();
                }});
}

void CloudStoragePanel::callbackSellPublicMarket() {
    const std::optional<ItemStack> stack = CloudStorageSales::publicMarketStack(
        m_items->getSelectedCloudStorage(), percent(), m_items->getComputedServerTime());
    openMarket([&stack](MarketPlace& market) { market.seeMakeOffer(stack); });
}

void CloudStoragePanel::callbackSellAutoMarket() {
    const Inventory inv = CloudStorageSales::autoMarketInventory(m_items->getSelectedCloudStorage(), percent(),
                                                                 m_items->getComputedServerTime());
    openMarket([&inv](MarketPlace& market) { market.seeAutoSale(inv); });
}

void CloudStoragePanel::openSalePopup() {
    const auto sell = m_bar.sell.lock();
    if (!sell)
        return;
    auto popup = gui::Panel::create();
    popup->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    popup->setSize("20%", "15%");
    popup->setOrigin(0.5f, 1.f);
    popup->setPosition(gui::bindLeft(sell) + gui::bindWidth(sell) * 0.5f, gui::bindTop(sell));

    auto publicMarket = ComboButton::create(gui::String(tr("Public market")));
    publicMarket->setSize("96%", "44%");
    publicMarket->setPosition("2%", "4%");
    auto autoMarket = ComboButton::create(gui::String(tr("Auto market")));
    autoMarket->setSize("96%", "44%");
    autoMarket->setPosition("2%", "52%");
    popup->add(publicMarket, "");
    popup->add(autoMarket, "");

    const std::weak_ptr<gui::Panel> weakPopup = popup;
    // The panel owns the popup: its handlers run on a living panel.
    publicMarket->onClick.connect([this, weakPopup] {
        if (const auto p = weakPopup.lock())
            remove(p);
        callbackSellPublicMarket();
    });
    autoMarket->onClick.connect([this, weakPopup] {
        if (const auto p = weakPopup.lock())
            remove(p);
        callbackSellAutoMarket();
    });
    popup->onUnfocus.connect([weakPopup, weakPanel = weakSelf()] {
        gui::Timer::scheduleCallback([weakPopup, weakPanel] {
            const auto p = weakPopup.lock();
            const auto panel = weakPanel.lock();
            if (p && panel)
                panel->remove(p);
        });
    });
    add(popup, "");
    popup->setFocused(true);
}

} // namespace Systems
