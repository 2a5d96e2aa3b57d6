#include "Graphics/TGUI/Widget/Panel/Market/MakeAutoSell.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/HistoryPricePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/StoragePicker.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>

#include <string>
#include <utility>

namespace {

ComboButton::Ptr textButton(const std::string& textId, const char* width) {
    auto button = ComboButton::create(gui::String(tr(textId)));
    button->setSize({width, static_cast<float>(2 * gui::getGlobalTextSize())});
    return button;
}

} // namespace

MakeAutoSell::MakeAutoSell(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet,
                           const char* typeName, bool initRenderer)
    : CloseableGroup(typeName, initRenderer), m_market(market) {
    const gui::Layout m("2%");

    auto labelItems = gui::Label::create(tr("Items to sell"));
    labelItems->setPosition({m, m});
    add(labelItems, "");

    auto list = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::UNIQUE, {"100%", "100%"});
    list->setPosition({m, gui::bindBottom(labelItems) + m});
    list->resynchro(list->easyConvertWithConstraint(invAlreadySet, false));
    list->onSelectIndex.connect([this](std::uint64_t index) {
        get<InventoryList>("itemContainerOffer")->removeDisplayed(static_cast<std::size_t>(index));
        revalueItems();
    });
    add(list, "itemContainerOffer");

    auto addItemBtn = ComboButton::create(true, TextureGUIEnum::ADD_BTN, 0.07f, {0, 0});
    addItemBtn->setOrigin(0.f, 0.5f);
    addItemBtn->setPosition({gui::bindRight(list) + m, gui::bindTop(list) + gui::bindHeight(list) * 0.5f});
    addItemBtn->setSize({gui::bindHeight(*addItemBtn), "8%"});
    addItemBtn->onClick.connect([this] { openItemPicker(); });
    add(addItemBtn, "");
    list->setSize(
        {gui::Layout("100%") - gui::bindWidth(addItemBtn) - m * 3, 120.f * GuiManager::get().getScaleFactor()});

    auto labelValue = gui::Label::create(tr("Value") + ": 0");
    labelValue->setPosition({m, gui::bindBottom(list) + m});
    add(labelValue, "labelValue");

    auto groupVehicle = gui::Group::create({"90%", "30%"});
    groupVehicle->setOrigin(0.5f, 0.f);
    groupVehicle->setPosition({"50%", gui::bindBottom(labelValue) + m});
    add(groupVehicle, "");

    auto selectVehicleBtn = textButton("Select a vehicle", "25%");
    selectVehicleBtn->setOrigin(0.5f, 0.f);
    selectVehicleBtn->setPosition({"50%", m});
    selectVehicleBtn->onClick.connect([this] { openVehiclePicker(); });
    groupVehicle->add(selectVehicleBtn, "");

    auto vehicleTile = PictureTextWidget::create(PictureText());
    vehicleTile->setOrigin(0.5f, 0.f);
    vehicleTile->setPosition({"50%", gui::bindBottom(selectVehicleBtn) + m});
    vehicleTile->setSize({gui::bindHeight(*vehicleTile), "50%"});
    groupVehicle->add(vehicleTile, "selectedVehiclePicText");

    auto labelTravelTime = gui::Label::create("");
    labelTravelTime->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    labelTravelTime->setOrigin(0.5f, 0.f);
    labelTravelTime->setPosition({"50%", gui::bindBottom(vehicleTile) + m});
    groupVehicle->add(labelTravelTime, "labelTravelTime");

    auto btnOffDem = textButton("See price history", "20%");
    btnOffDem->setPosition({m, gui::bindBottom(labelValue) + m});
    btnOffDem->onClick.connect([this] { openHistory(); });
    add(btnOffDem, "");

    auto btnConfirm = textButton("Sell", "15%");
    btnConfirm->setOrigin(0.5f, 0.f);
    btnConfirm->setPosition({"50%", gui::bindBottom(groupVehicle) + m * 3});
    btnConfirm->onClick.connect([this] { callbackSell(); });
    add(btnConfirm, "");
}

MakeAutoSell::~MakeAutoSell() = default;

MakeAutoSell::Ptr MakeAutoSell::create(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet) {
    auto page = std::make_shared<MakeAutoSell>(market, invAlreadySet);
    // Its chain is owned by the page, which only exists as a shared pointer from here. The window connects
    // onAskEnabled after this: the first valuation leaves it enabled, so "Sell" may be pressed while the value is
    // still 0; the server then answers a new price and the page shows it.
    page->revalueItems();
    return page;
}

gui::Signal& MakeAutoSell::getSignal(gui::String signalName) {
    if (signalName.equalIgnoreCase(onAskEnabled.getName()))
        return onAskEnabled;
    return CloseableGroup::getSignal(signalName);
}

std::weak_ptr<MakeAutoSell> MakeAutoSell::weakSelf() {
    return std::static_pointer_cast<MakeAutoSell>(shared_from_this());
}

Inventory MakeAutoSell::soldItems() const {
    return get<InventoryList>("itemContainerOffer")->getItems();
}

std::optional<ItemStack> MakeAutoSell::chosenVehicle() const {
    const auto tile = get<PictureTextWidget>("selectedVehiclePicText");
    if (!tile || !tile->hasUserData())
        return std::nullopt;
    return tile->getUserData<ItemStack>();
}

void MakeAutoSell::showItems(const Inventory& items) {
    const auto list = get<InventoryList>("itemContainerOffer");
    list->resynchro(list->easyConvertWithConstraint(items, false));
}

void MakeAutoSell::showValue(std::uint64_t value) {
    m_value = value;
    get<gui::Label>("labelValue")->setText(tr("Value") + ": " + std::to_string(value));
}

void MakeAutoSell::openItemPicker() {
    auto picker = StoragePicker::open("Select an item", {.choosingAmount = true}, StoragePicker::isSalable);
    const std::weak_ptr<ItemPicker> weakPicker = picker;
    picker->onConfirm.connect([weakPicker, weakPage = weakSelf()](const ItemStack& chosen) {
        if (const auto page = weakPage.lock()) {
            Inventory items = page->soldItems();
            items.addItem(chosen);
            page->showItems(items);
            page->revalueItems();
        }
        if (const auto p = weakPicker.lock())
            GuiManager::get().removeLayer(p);
    });
}

void MakeAutoSell::openVehiclePicker() {
    auto picker = StoragePicker::open("Select a vehicle", {}, StoragePicker::vehicles());
    const std::weak_ptr<ItemPicker> weakPicker = picker;
    picker->onConfirm.connect([weakPicker, weakPage = weakSelf()](const ItemStack& chosen) {
        const auto page = weakPage.lock();
        const auto p = weakPicker.lock();
        if (page && p)
            page->chooseVehicle(p, chosen);
        else if (p)
            GuiManager::get().removeLayer(p);
    });
}

void MakeAutoSell::chooseVehicle(const std::shared_ptr<ItemPicker>& picker, ItemStack vehicle) {
    vehicle.setNb(1);
    const auto tile = get<PictureTextWidget>("selectedVehiclePicText");
    tile->setPictureText(PictureText::fromItemTypeMetaData(vehicle.getITMD()));
    tile->setUserData(vehicle);
    tile->setVisible(true);
    const auto label = get<gui::Label>("labelTravelTime");
    const std::shared_ptr<const VehicleType> kind = DataLoader::tryGetVehicleTypeFromItemType(vehicle.getIT());
    if (!kind) {
        // The picker stays open for another choice.
        label->setVisible(false);
        return;
    }
    label->setText(tr("Vehicle back in") + ": " + timeToStringAll(MarketRules::fullTravelTime(*kind, vehicle)));
    label->setVisible(true);
    GuiManager::get().removeLayer(picker);
}

void MakeAutoSell::openHistory() {
    const Inventory items = soldItems();
    std::shared_ptr<const ItemType> first;
    if (!items.getItemsWithConstraint().empty())
        first = items.getItemsWithConstraint().front().getIT();
    auto panel = HistoryPricePanel::create(first);
    openWindow(panel, panel->onClose, {.size = gui::Layout2d{"80%", "80%"}});
}

void MakeAutoSell::revalueItems() {
    const Inventory items = soldItems();
    onAskEnabled.emit(this, false);

    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    m_market.get().asyncFetchMoney(lr);
    // Sent once the money step is handled: a refused money ends the chain before it.
    lr.addAsyncTask([items] { return MarketService::getAutoMarketPrice(items); },
                    [this](const http::Response& r) { return handleValue(r.text); }, 200);
    GameClient::get()->request(lr);
}

bool MakeAutoSell::handleValue(const std::string& text) {
    onAskEnabled.emit(this, true);
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal) {
        Reply::toastRefusal(body.detail, "Error in getting items value");
        return false;
    }
    std::uint64_t price = 0;
    if (!Reply::guard(MarketService::kGetAutoMarketPrice,
                      [&] { price = Reply::u64(Reply::expectObject(body), "price"); })) {
        Reply::toastError(tr("Error in getting items value"));
        return false;
    }
    showValue(price);
    return true;
}

void MakeAutoSell::callbackSell() {
    const Inventory items = soldItems();
    const std::optional<ItemStack> vehicle = chosenVehicle();
    if (const auto fault = MarketRules::saleFault(items, vehicle)) {
        Reply::toastError(tr(*fault));
        return;
    }
    const sf::Time fullTravelTime =
        MarketRules::fullTravelTime(*DataLoader::tryGetVehicleTypeFromItemType(vehicle->getIT()), *vehicle);
    onAskEnabled.emit(this, false);

    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::sellToNPC(items, *vehicle, m_value, fullTravelTime),
        [this, items](const http::Response& r) { return handleSale(items, r.text); }, 200);
    GameClient::get()->request(lr);
}

bool MakeAutoSell::handleSale(const Inventory& sold, const std::string& text) {
    onAskEnabled.emit(this, true);
    const MarketRules::SaleReply reply = MarketRules::readSale(text);
    switch (reply.kind) {
        case MarketRules::SaleReply::Kind::Refused:
            Reply::toastRefusal(reply.detail, "You can't sell these items");
            return false;
        case MarketRules::SaleReply::Kind::Unusable:
            Reply::toastError(tr("You can't sell these items"));
            return false;
        case MarketRules::SaleReply::Kind::NewPrice: {
            showValue(reply.newPrice);
            auto dialog = DialogWindowChoice::create(
                tr("Warning: the value has changed\nThe new sell price has been updated"), {tr("Ok")});
            openWindow(dialog, dialog->onChoice, {});
            return true;
        }
        case MarketRules::SaleReply::Kind::Sold:
            break;
    }
    if (I_ClientHost* host = GameClient::get()->getApplication())
        host->broadcastAnnounce(tr("Items sold"));
    for (const std::string& success : MarketRules::saleSuccesses(sold, m_value))
        Success::get().receiveSuccess(success);
    Tutorial::get().receiveAction(TutorialAction::ItemsSold);

    showItems(Inventory(std::nullopt));
    showValue(0);
    const auto tile = get<PictureTextWidget>("selectedVehiclePicText");
    tile->setUserData(std::any());
    tile->setPictureText(PictureText());
    return true;
}
