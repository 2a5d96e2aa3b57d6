/*
 * Shows the player's cloud storage as a selectable list and acts on the selection: move it to a
 * chest, sell it, destroy it or look it up. A selection reveals the bottom bar, whose slider
 * scales the amount an action works on. Moves and destructions go through askStorageChange, which
 * spends the selection, asks the server to remove the items and runs the follow-up effects once it
 * accepts. Sales are handed to the market window, and the storage is fetched again when that
 * window closes. Requests and windows hang on m_scope, so create() must be used rather than the
 * bare constructor.
 */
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
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/CriticalRequest.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/BuildMode.hpp"
#include "Systems/CloudStorageSales.hpp"
#include "Systems/InfoWindowChest.hpp"
#include "Utils/Assert.hpp"
#include "Utils/TextId.h"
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

std::string text(const Inventory& inv) {
    return nlohmann::json(inv).dump();
}

bool isEmpty(const Inventory& inv) {
    return inv.getItemsWithConstraint().empty();
}

ComboButton::Ptr makeActionButton(TextureGUIEnum picture, float padding, const char* x) {
    auto button = ComboButton::create(false, picture, padding, {0.f, 0.f});
    button->setOrigin(0.f, 0.5f);
    button->setSize("15%", "13%");
    button->setPosition(x, "90%");
    button->setVisible(false);
    return button;
}

const char* const kSentBack = "Sending back to the cloud storage what the chest cannot take";

// After an accepted move or destruction the build mode's strip shows the new storage.
void refreshBuildModeStrip(SceneBase& scene) {
    if (BuildMode* buildMode = scene.getBuildMode())
        buildMode->fetchInventory();
}

// The accepted move's items reach the chest when the scene and the chest still exist; what they cannot take goes
// back to the cloud storage. Returns whether the land changed.
bool addToChest(SceneBase* scene, ecs::entity target, const Inventory& amount) {
    C_ItemContainer* c = nullptr;
    // A closed scene, a removed entity and an entity without a container all leave c null and
    // share the same way out.
    if (scene != nullptr && scene->getRegistry().valid(target))
        c = scene->getRegistry().try_get<C_ItemContainer>(target);
    if (c == nullptr) {
        StorageWidgets::sendBackToCloud(amount, kSentBack);
        return false;
    }
    // The land is paused meanwhile, so everything should fit; checked all the same.
    const Inventory fits = c->m_inv.canAddItems(amount) ? amount : c->m_inv.getMaxCanAdd(amount);
    // The rest is what remains after the part that fits: of 50 items with room for 30, 30 enter
    // the chest and 20 go back. It is empty when everything fits.
    Inventory rest = amount;
    rest.removeItems(fits);
    c->m_inv.addItems(fits);
    StorageWidgets::sendBackToCloud(rest, kSentBack);
    InfoWindowChest::refreshChestGrid(*c);
    // False tells the caller that the chest received nothing, so there is no change of the land to
    // save.
    return !isEmpty(fits);
}

} // namespace

// The constructor only builds widgets and connects handlers. m_scope does not exist yet at this
// point, so nothing here may use it directly; the handlers that do use it run on a later click.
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
    add(m_labelName, "labelName");

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0.f, 0.f});
    help->setSize({gui::bindHeight(*help), 42.f * GuiManager::get().getScaleFactor()});
    help->setPosition("1%", "1%");
    help->onClick.connect([this] { m_scope->open(CloudStorageExpl::create(), WindowKind::HelpPage); });
    add(help, "btnHelp");

    const auto [slider, labelPercentage] = makers::percentageSlider();
    slider->setSize("20%", "3%");
    slider->setOrigin(0.f, 0.5f);
    slider->setPosition("10%", "90%");
    slider->setVisible(false);
    // The label is anchored by the middle of its right edge, so its text grows to the left and
    // keeps its gap to the slider when the percentage gets longer.
    labelPercentage->setOrigin(1.f, 0.5f);
    labelPercentage->setPosition(gui::bindLeft(slider) - gui::Layout("2%"),
                                 gui::bindTop(slider) + gui::bindHeight(slider) * 0.5f);
    labelPercentage->setVisible(false);
    add(slider, "sliderPercentage");
    add(labelPercentage, "labelPercentage");

    // These buttons start hidden, as the slider does, because they have nothing to act on until
    // selectionChanged() sees a selection.
    auto cloudToChest = makeActionButton(TextureGUIEnum::CLOUD_TO_CHEST, 0.1f, "33%");
    auto sell = makeActionButton(TextureGUIEnum::SELL_ITEMS, 0.1f, "49%");
    auto destroy = makeActionButton(TextureGUIEnum::DESTROY_ITEMS, 0.1f, "66%");
    auto encyclopedia = makeActionButton(TextureGUIEnum::CLOSED_BOOK, 0.2f, "83%");
    // The panel owns its children: a handler that runs is on a living panel.
    cloudToChest->onClick.connect([this] { callbackCloudToChest(); });
    sell->onClick.connect([this] { openSalePopup(); });
    destroy->onClick.connect([this] { callbackDestroyItems(); });
    add(cloudToChest, "btnCloudToChest");
    add(sell, "btnSellItems");
    add(destroy, "btnDestroyItems");
    add(encyclopedia, "btnEncyclopedia");

    // The title's height is taken off here because the list also starts below the title. With the
    // title at 1% and a gap of 1%, the list ends at 1 + 1 + 78 = 80% whatever the title's height,
    // above the buttons, which start at 83.5%.
    m_items = CloudStorageList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE,
                                       {"96%", gui::Layout("78%") - gui::bindHeight(m_labelName)});
    m_items->setInnerPadding(0.003f);
    // The scene's clock runs while the panel is covered: the countdowns and "now" keep their time. A panel still
    // drawn once its scene is gone keeps the last reading.
    m_items->setClock([weak = sc.weak_from_this(), last = sf::Time()]() mutable {
        if (const std::shared_ptr<SceneBase> scene = weak.lock())
            last = scene->getClock().getElapsedTime();
        return last;
    });
    m_items->setOrigin(0.5f, 0.f);
    m_items->setPosition("50%", gui::bindBottom(m_labelName) + gui::Layout("1%"));
    // The sell button appears twice: among the widgets shown for a selection, and alone as the
    // anchor of the sale popup. The bar is read through weak pointers, so the panel's widget tree
    // stays the owner of these widgets.
    m_bar = {{slider, labelPercentage, cloudToChest, sell, destroy}, sell, encyclopedia};
    m_items->onSelectionChanged.connect([this] { selectionChanged(); });
    add(m_items, "gridItems");
}

CloudStoragePanel::Ptr CloudStoragePanel::create(std::reference_wrapper<SceneBase> sc,
                                                 std::reference_wrapper<ecs::registry> reg) {
    auto panel = std::make_shared<CloudStoragePanel>(sc.get(), reg.get());
    // The scope needs a shared pointer to the panel, which a constructor cannot give, and the
    // first fetch needs the scope. That fixes the order: panel, scope, fetch.
    panel->m_scope = std::make_unique<WindowScope>(panel, panel->onClose);
    panel->fetchStorage();
    return panel;
}

CloudStoragePanel::~CloudStoragePanel() = default;

// The close signal is switched together with the children, so a disabled panel does not announce a
// close while its controls are off.
void CloudStoragePanel::setEnabled(bool enabled) {
    onClose.setEnabled(enabled);
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

// The value is on the slider's percentage scale, so callers divide by 100 before scaling. The
// slider is found by the name the constructor gave it; both must change together.
float CloudStoragePanel::percent() const {
    const auto slider = get<gui::Slider>("sliderPercentage");
    QM_ASSERT(slider);
    return slider->getValue();
}

// Stacks that are no longer valid at the list's computed server time are dropped before scaling. A
// slider at 25 then scales what is left by 0.25.
Inventory CloudStoragePanel::getScaledSelection() const {
    const sf::Time now = m_items->getComputedServerTime();
    return m_items->getSelectedCloudStorage().getValidInventory(now).getScaled(percent() / 100.f);
}

// Brings the bar in line with the selection. It runs from the list's signal, and is called by hand
// after a deselection that raises no signal.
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
        // The previous handler is dropped first; otherwise handlers would pile up with each
        // selection and one click would open several pages. The new one keeps its own copy of the
        // first stack, because the selected vector ends with this method. With several stacks
        // selected the button is connected but hidden.
        encyclopedia->onClick.disconnectAll();
        encyclopedia->onClick.connect([this, stack = selected.front().is] {
            m_scope->open(Encyclopedia::create(Encyclopedia::getRouteFor(stack.getIT()), true), WindowKind::SideWindow);
        });
    }
}

void CloudStoragePanel::fetchStorage() {
    // An accepted reply whose storage cannot be read (logged) leaves the grid as it was.
    StorageWidgets::askStorage(*m_scope, [this](StorageWidgets::Storage& reply) {
        if (reply.storage)
            updateListItems(*reply.storage, reply.serverTime);
    });
}

void CloudStoragePanel::updateListItems(const CloudStorage& cloudStorage, const sf::Time& serverTime) {
    // Covered by a see-only layer: the next fetch shows the storage.
    if (!isVisible())
        return;
    // The title shows the stacks held against the maximum number of slots, for example 12/40.
    m_labelName->setText(tr("Cloud storage") + " " + std::to_string(cloudStorage.getStacks().size()) + "/" +
                         std::to_string(cloudStorage.getNbSlotMax()));
    // The time and the stacks come from the same reply and are set together, since later validity
    // checks compare the list's stacks with the list's own computed time.
    m_items->setServerTime(serverTime);
    m_items->resynchro(m_items->easyConvert(cloudStorage, serverTime));
}

// Gives the amount an action may work on, or nothing when the action must stop. A stack that is
// not valid is reported to the player; an amount that comes to nothing ends the action silently.
std::optional<Inventory> CloudStoragePanel::amountToAct(const char* invalidTextId) const {
    // One invalid stack refuses the whole selection. Scaling alone would drop that stack and act
    // on less than the player selected.
    if (!m_items->getSelectedCloudStorage().areAllStackValid(m_items->getComputedServerTime())) {
        Reply::toastError(tr(invalidTextId));
        return std::nullopt;
    }
    Inventory amount = getScaledSelection();
    if (isEmpty(amount))
        return std::nullopt;
    return amount;
}

// The amount must be computed before this call, because the selection it came from is cleared
// here. The first callback updates this panel, while the effects may run once the panel is gone
// and so must not capture it.
void CloudStoragePanel::askStorageChange(const Inventory& amount, const char* failureText,
                                         std::function<void(StorageWidgets::Storage&)> effects) {
    // The selection is spent: cleared with the bar, whatever the reply.
    m_items->deselectNoCallbacks();
    // The deselection above raises no signal, so the bar has to be updated explicitly or its
    // buttons would stay visible with nothing selected.
    selectionChanged();
    StorageWidgets::askRemoval(
        *m_scope, amount, failureText,
        [this](StorageWidgets::Storage& reply) {
            if (reply.storage)
                updateListItems(*reply.storage, reply.serverTime);
        },
        std::move(effects));
}

void CloudStoragePanel::callbackDestroyItems() {
    const std::optional<Inventory> selected = amountToAct(QM_TEXT_ID("Can't destroy these items"));
    // The size is checked before the dialog opens, so the player is not asked to confirm a removal
    // that could not be sent.
    if (!selected || !StorageWidgets::fitsOneRequest(*selected))
        return;
    const Inventory& amount = *selected;
    auto itemsWidget = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::NONE, {"85%", 120});
    itemsWidget->resynchro(itemsWidget->easyConvertWithoutConstraint(amount, false));
    itemsWidget->setWidgetName("listDestroyed");
    auto dialog = DialogWindowChoice::create(gui::String(tr("Are you sure to destroy these items ?")),
                                             {gui::String(tr("Yes")), gui::String(tr("No"))}, itemsWidget, 1u);
    // The dialog is the panel's child: its choice runs on a living panel.
    dialog->onChoice.connect([this, amount](unsigned int index) {
        // Index 0 is the Yes button; any other choice leaves the storage and the selection as they
        // are.
        if (index != 0)
            return;
        // The build mode's strip shows the new storage, also once the panel is gone.
        askStorageChange(amount, QM_TEXT_ID("Can't remove items from storage"),
                         [weakScene = m_sc.weak_from_this()](StorageWidgets::Storage&) {
                             if (const auto scene = weakScene.lock())
                                 refreshBuildModeStrip(*scene);
                         });
    });
    m_scope->open(dialog, WindowKind::ChoiceDialog);
}

void CloudStoragePanel::callbackCloudToChest() {
    const std::optional<Inventory> selected = amountToAct(QM_TEXT_ID("Can't move these items"));
    if (!selected || !StorageWidgets::fitsOneRequest(*selected))
        return;
    // The amount is fixed now and carried along, so the picked container receives what was
    // selected at the click. The container itself is checked in moveInto(), once it is known.
    StorageWidgets::pickContainer(*m_scope, m_sc, m_reg,
                                  [this, amount = *selected](ecs::entity target) { moveInto(target, amount); });
}

void CloudStoragePanel::moveInto(ecs::entity target, const Inventory& amount) {
    C_ItemContainer* c = m_reg.valid(target) ? m_reg.try_get<C_ItemContainer>(target) : nullptr;
    // The whole amount must fit before anything is asked of the server. A partial fit is refused
    // here and is handled only after an accepted removal, in addToChest().
    if (c == nullptr || !c->m_inv.canAddItems(amount)) {
        Reply::toastError(tr("This item container cannot accept these items"));
        return;
    }
    // Taken after the checks, so a refused target never holds the critical request. When it cannot
    // be had, nothing is sent and the selection stays.
    const std::shared_ptr<CriticalRequest> critical = CriticalRequest::take(m_sc);
    if (!critical)
        return;
    // The critical request goes with the chain, however it ends. What the server took out of the cloud storage
    // reaches the chest even once the panel is gone, and goes back to the cloud storage once the scene is gone.
    askStorageChange(amount, QM_TEXT_ID("Can't remove items from storage"),
                     [weakScene = m_sc.weak_from_this(), target, amount, critical](StorageWidgets::Storage&) {
                         // Released first, so that the request no longer counts as pending when
                         // the chest changes and the land is saved.
                         critical->release();
                         const auto scene = weakScene.lock();
                         if (!scene)
                             LOG_ERROR(logger, "{} accepted after the land was closed: {}",
                                       MapService::kRemoveAvailableItemsFromStorage, text(amount));
                         // A null scene is allowed here: addToChest() then sends the items back
                         // and returns false, so the save below is not reached without a scene.
                         if (addToChest(scene.get(), target, amount))
                             scene->cloudSaveLand();
                         if (scene)
                             refreshBuildModeStrip(*scene);
                     });
}

// The page function runs before this method returns, which is why callers can let it capture their
// local variables by reference.
void CloudStoragePanel::openMarket(const std::function<void(MarketPlace&)>& page) {
    auto market = MarketPlace::create(std::ref(m_sc));
    page(*market);
    // The market's own close gives back a panel that shows the storage as the market left it; the market may be
    // closed by hand after the panel is gone.
    m_scope->open(market, WindowKind::MarketOverWindow,
                  [weak = std::weak_ptr<CloudStoragePanel>(cast<CloudStoragePanel>())] {
                      if (const auto panel = weak.lock())
                          panel->fetchStorage();
                  });
}

void CloudStoragePanel::callbackSellPublicMarket() {
    // An empty result still opens the market, on the offer page without a preselected stack.
    const std::optional<ItemStack> stack = CloudStorageSales::publicMarketStack(
        m_items->getSelectedCloudStorage(), percent(), m_items->getComputedServerTime());
    openMarket([&stack](MarketPlace& market) { market.seeMakeOffer(stack); });
}

void CloudStoragePanel::callbackSellAutoMarket() {
    const Inventory inv = CloudStorageSales::autoMarketInventory(m_items->getSelectedCloudStorage(), percent(),
                                                                 m_items->getComputedServerTime());
    // A selection the automatic buyer cannot value in one request stays selected for a smaller one.
    if (!StorageWidgets::fitsOneRequest(MarketService::autoMarketPriceBody(inv)))
        return;
    openMarket([&inv](MarketPlace& market) { market.seeAutoSale(inv); });
}

void CloudStoragePanel::openSalePopup() {
    const auto sell = m_bar.sell.lock();
    if (!sell)
        return;
    auto popup = gui::Panel::create();
    popup->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    popup->setSize("20%", "15%");
    // The popup's bottom centre is placed on the top centre of the sell button, so it opens
    // upwards and follows the button when the panel is resized.
    popup->setOrigin(0.5f, 1.f);
    popup->setPosition(gui::bindLeft(sell) + gui::bindWidth(sell) * 0.5f, gui::bindTop(sell));

    auto publicMarket = ComboButton::create(gui::String(tr("Public market")));
    publicMarket->setSize("96%", "44%");
    publicMarket->setPosition("2%", "4%");
    auto autoMarket = ComboButton::create(gui::String(tr("Auto market")));
    autoMarket->setSize("96%", "44%");
    autoMarket->setPosition("2%", "52%");
    popup->add(publicMarket, "btnPublicMarket");
    popup->add(autoMarket, "btnAutoMarket");

    // The popup owns its buttons and they own their handlers. A shared pointer captured there
    // would form a cycle and keep the popup alive after its removal.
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
    const std::weak_ptr<CloudStoragePanel> weakPanel = cast<CloudStoragePanel>();
    popup->onUnfocus.connect([weakPopup, weakPanel] {
        // The removal is left to the timer, so the popup is not taken out of the panel while it is
        // still handling its own unfocus event. By then a button may have removed the popup or the
        // panel may be closed, hence both weak pointers.
        gui::Timer::scheduleCallback([weakPopup, weakPanel] {
            const auto p = weakPopup.lock();
            const auto panel = weakPanel.lock();
            if (p && panel)
                panel->remove(p);
        });
    });
    add(popup, "popupSell");
    // Focus comes last, once the popup is in the panel and its handlers are connected. Without it
    // there would be no focus to lose, and a click elsewhere would not close the popup.
    popup->setFocused(true);
}

} // namespace Systems
