/*
 * Implements the page for selling a list of items straight to the game at a price set by the
 * server, with a vehicle to carry them. The item list widget and the user data of the vehicle tile
 * are the page's state, next to m_value, the last price received. Each change of the list asks for
 * a new valuation, and Sell sends items, vehicle and m_value together. Dialogs and most requests
 * go through the market window's scope, which may outlive the page, so their callbacks hold the
 * page weakly.
 */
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
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/I_ClientHost.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

namespace {

using makers::textButton;

// Kept as a text id and passed through tr() when the toast is made, so it follows the language in
// use at that moment.
const char* const kValueError = QM_TEXT_ID("Error in getting items value");

// Shared by both valuations: firstValuation() calls it inside a guard, revalueItems() hands it to
// the scope as its reader. It throws on a body that is not usable.
std::uint64_t readPrice(const Reply::Body& body) {
    return Reply::u64(Reply::expectObject(body), "price");
}

} // namespace

// Builds the page around the items already chosen. Widgets that other methods need are added under
// a name, which those methods use to find them again, so a renamed widget has to be changed there
// too. The market is held by reference and has to outlive the page.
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
    list->setDoubleClickAsOneClick(true);
    // Clicking an item takes it off the list. The removal comes first because revalueItems() reads
    // the list as it stands.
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
    add(addItemBtn, "btnAddItem");
    // Sized last because the width depends on the button. The three margins are left of the list,
    // between list and button, and right of the button: 6% in all.
    list->setSize(
        {gui::Layout("100%") - gui::bindWidth(addItemBtn) - m * 3, 120.f * GuiManager::get().getScaleFactor()});

    auto labelValue = gui::Label::create(tr("Value") + ": 0");
    labelValue->setPosition({m, gui::bindBottom(list) + m});
    add(labelValue, "labelValue");

    auto groupVehicle = gui::Group::create({"90%", "30%"});
    groupVehicle->setOrigin(0.5f, 0.f);
    groupVehicle->setPosition({"50%", gui::bindBottom(labelValue) + m});
    add(groupVehicle, "");

    auto selectVehicleBtn = textButton(QM_TEXT_ID("Select a vehicle"), "25%");
    selectVehicleBtn->setOrigin(0.5f, 0.f);
    selectVehicleBtn->setPosition({"50%", m});
    selectVehicleBtn->onClick.connect([this] { openVehiclePicker(); });
    groupVehicle->add(selectVehicleBtn, "btnSelectVehicle");

    auto vehicleTile = PictureTextWidget::create(PictureText());
    vehicleTile->setOrigin(0.5f, 0.f);
    vehicleTile->setPosition({"50%", gui::bindBottom(selectVehicleBtn) + m});
    // The width follows the tile's own height, which keeps it square.
    vehicleTile->setSize({gui::bindHeight(*vehicleTile), "50%"});
    groupVehicle->add(vehicleTile, "selectedVehiclePicText");

    auto labelTravelTime = makers::outlinedLabel("");
    labelTravelTime->setOrigin(0.5f, 0.f);
    labelTravelTime->setPosition({"50%", gui::bindBottom(vehicleTile) + m});
    groupVehicle->add(labelTravelTime, "labelTravelTime");

    auto btnOffDem = textButton(QM_TEXT_ID("See price history"), "20%");
    btnOffDem->setPosition({m, gui::bindBottom(labelValue) + m});
    btnOffDem->onClick.connect([this] { openHistory(); });
    add(btnOffDem, "");

    auto btnConfirm = textButton(QM_TEXT_ID("Sell"), "15%");
    btnConfirm->setOrigin(0.5f, 0.f);
    btnConfirm->setPosition({"50%", gui::bindBottom(groupVehicle) + m * 3});
    btnConfirm->onClick.connect([this] { callbackSell(); });
    add(btnConfirm, "");
}

MakeAutoSell::~MakeAutoSell() = default;

// Valuation cannot start in the constructor: weak_from_this() is empty until the shared pointer
// owns the page.
MakeAutoSell::Ptr MakeAutoSell::create(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet) {
    auto page = std::make_shared<MakeAutoSell>(market, invAlreadySet);
    // Its replies find the page through a weak self, which exists from here.
    page->firstValuation();
    return page;
}

// Fetches the money and the first price in one chain of linked requests, without going through the
// market window's scope as later valuations do.
void MakeAutoSell::firstValuation() {
    // Listed from a selection too large for one request: the toast, and no request the server would refuse.
    if (!StorageWidgets::fitsOneRequest(MarketService::autoMarketPriceBody(soldItems())))
        return;
    // The window shows the page before it is marked: the first valuation leaves it enabled, so "Sell" may be
    // pressed while the value is still 0 (the server then answers a new price). A later valuation supersedes it.
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    m_market.get().asyncFetchMoney(lr);
    lr.addAsyncTask([items = soldItems()] { return MarketService::getAutoMarketPrice(items); },
                    [this, number = ++m_valuations](const http::Response& r) {
                        if (number != m_valuations)
                            return false;
                        const Reply::Body body = Reply::classify(r.text);
                        std::uint64_t price = 0;
                        // A refusal is sorted out first because it carries the server's own
                        // detail. A body that cannot be read as a price gets the general error,
                        // and in both cases the value shown stays as it was.
                        if (body.kind == Reply::Kind::Refusal)
                            Reply::toastRefusal(body.detail, kValueError);
                        else if (!Reply::guard(MarketService::kGetAutoMarketPrice, [&] { price = readPrice(body); }))
                            Reply::toastError(tr(kValueError));
                        else
                            showValue(price);
                        return true;
                    },
                    200);
    GameClient::get()->request(lr);
}

// Reads the list widget, the one place where the items are kept, so the result matches what the
// user sees.
Inventory MakeAutoSell::soldItems() const {
    return get<InventoryList>("itemContainerOffer")->getItems();
}

// The vehicle lives in the user data of its tile. Empty user data means that none was chosen, or
// that showSale() cleared it after a sale.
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

// Sets m_value together with the label, so the price sent by callbackSell() is the one on screen.
// Changing either alone would break that.
void MakeAutoSell::showValue(std::uint64_t value) {
    m_value = value;
    get<gui::Label>("labelValue")->setText(tr("Value") + ": " + std::to_string(value));
}

void MakeAutoSell::openItemPicker() {
    auto picker = StoragePicker::open(*m_market.get().m_scope, WindowKind::ItemPicker, QM_TEXT_ID("Select an item"),
                                      {.choosingAmount = true}, StoragePicker::isSalable);
    // The picker is the market window's child; the page may be gone when it confirms.
    picker->onConfirm.connect([weak = std::weak_ptr<MakeAutoSell>(cast<MakeAutoSell>())](const ItemStack& chosen) {
        if (const auto page = weak.lock()) {
            // Works on a copy, so a list that turns out too large is simply dropped without
            // touching the widget.
            Inventory items = page->soldItems();
            items.addItem(chosen);
            // A list the server could not value nor buy in one request: the list stays as it was.
            if (StorageWidgets::fitsOneRequest(MarketService::autoMarketPriceBody(items))) {
                // The list is updated before the valuation, which takes its items from the widget.
                page->showItems(items);
                page->revalueItems();
            }
        }
    });
}

void MakeAutoSell::openVehiclePicker() {
    auto picker = StoragePicker::open(*m_market.get().m_scope, WindowKind::ChoosingPicker,
                                      QM_TEXT_ID("Select a vehicle"), {}, StoragePicker::vehicles());
    // Kept open for an item that is no vehicle.
    ItemPicker& p = *picker;
    picker->onConfirm.connect([&p, weak = std::weak_ptr<MakeAutoSell>(cast<MakeAutoSell>())](const ItemStack& chosen) {
        const auto page = weak.lock();
        // Closes the picker when the vehicle was accepted and also when the page is gone, since
        // nothing is left to receive a choice.
        if (!page || page->chooseVehicle(chosen))
            p.onCancel.emit(&p);
    });
}

// Shows and stores the chosen item, then returns whether it is a vehicle; openVehiclePicker()
// closes the picker on true.
bool MakeAutoSell::chooseVehicle(ItemStack vehicle) {
    // One vehicle carries the sale, whatever the size of the picked stack: 3 in storage still
    // gives 1 here.
    vehicle.setNb(1);
    const auto tile = get<PictureTextWidget>("selectedVehiclePicText");
    tile->setPictureText(PictureText::fromItemTypeMetaData(vehicle.getITMD()));
    tile->setUserData(vehicle);
    tile->setVisible(true);
    const auto label = get<gui::Label>("labelTravelTime");
    const std::shared_ptr<const VehicleType> kind = DataLoader::tryGetVehicleTypeFromItemType(vehicle.getIT());
    if (!kind) {
        // Hides the label so that the travel time of an earlier vehicle does not stand beside this
        // item.
        label->setVisible(false);
        return false;
    }
    label->setText(tr("Vehicle back in") + ": " + timeToStringAll(MarketRules::fullTravelTime(*kind, vehicle)));
    label->setVisible(true);
    return true;
}

// Opens the chart on the first item of the list. With an empty list the type stays null and the
// chart waits for a choice in its own picker.
void MakeAutoSell::openHistory() {
    const Inventory items = soldItems();
    std::shared_ptr<const ItemType> first;
    if (!items.getItemsWithConstraint().empty())
        first = items.getItemsWithConstraint().front().getIT();
    m_market.get().m_scope->open(HistoryPricePanel::create(first), WindowKind::ChartWindow);
}

// Asks for the price of the current list. The items are copied now, so the price asked for belongs
// to the list as it was at this call, even if the money arrives later.
void MakeAutoSell::revalueItems() {
    // Makes a reply still pending from firstValuation() outdated, so that it cannot overwrite the
    // newer price.
    ++m_valuations;
    MarketPlace& market = m_market.get();
    // The valuation is asked once the money came; a newer valuation supersedes both.
    market.fetchMoney(
        "value", [&market, items = soldItems(), weak = std::weak_ptr<MakeAutoSell>(cast<MakeAutoSell>())] {
            market.m_scope->ask<std::uint64_t>({.route = MarketService::kGetAutoMarketPrice,
                                                .send = [items] { return MarketService::getAutoMarketPrice(items); },
                                                .read = readPrice,
                                                .done =
                                                    [weak](std::uint64_t& price) {
                                                        // The market window can show another page by then;
                                                        // without a living page the price is dropped.
                                                        if (const auto page = weak.lock())
                                                            page->showValue(price);
                                                    },
                                                .failureText = kValueError,
                                                .kind = "value"});
        });
}

// Checks the sale locally, then sends it with the price on screen. Items, vehicle and value are
// copied into the request, so edits made meanwhile do not change what is sold.
void MakeAutoSell::callbackSell() {
    const Inventory items = soldItems();
    const std::optional<ItemStack> vehicle = chosenVehicle();
    // Has to stay ahead of the travel time below, which dereferences both the vehicle and its
    // looked-up type: a missing vehicle or an item that is no vehicle must end here.
    if (const auto fault = MarketRules::saleFault(items, vehicle)) {
        Reply::toastError(tr(*fault));
        return;
    }
    const sf::Time fullTravelTime =
        MarketRules::fullTravelTime(*DataLoader::tryGetVehicleTypeFromItemType(vehicle->getIT()), *vehicle);
    // Measures the very body that is sent afterwards, built from the same four values.
    if (!StorageWidgets::fitsOneRequest(MarketService::sellToNPCBody(items, *vehicle, m_value, fullTravelTime)))
        return;
    m_market.get().m_scope->ask<MarketRules::SaleReply>(
        {.route = MarketService::kSellToNpc,
         .send = [items, vehicle = *vehicle, value = m_value,
                  fullTravelTime] { return MarketService::sellToNPC(items, vehicle, value, fullTravelTime); },
         .read =
             [](const Reply::Body& body) {
                 // A reply that is neither a sale nor a new price is turned into Malformed, so it
                 // takes the scope's failure path and showSale() is not reached.
                 MarketRules::SaleReply reply = MarketRules::readSale(body);
                 if (reply.kind == MarketRules::SaleReply::Kind::Unusable)
                     throw Reply::Malformed(reply.detail);
                 return reply;
             },
         .done =
             [weak = std::weak_ptr<MakeAutoSell>(cast<MakeAutoSell>())](MarketRules::SaleReply& reply) {
                 if (const auto page = weak.lock())
                     page->showSale(reply);
             },
         .failureText = QM_TEXT_ID("You can't sell these items"),
         // The sale's reports outlive the window.
         .effects =
             [items, value = m_value](MarketRules::SaleReply& reply) {
                 // A new price is also a valid reply, but nothing was sold: no announcement,
                 // success or tutorial step. The value used below is the one captured at the
                 // click, as showSale() sets m_value to 0.
                 if (reply.kind != MarketRules::SaleReply::Kind::Sold)
                     return;
                 if (I_ClientHost* host = GameClient::get()->getApplication())
                     host->broadcastAnnounce(tr("Items sold"));
                 for (const std::string& success : MarketRules::saleSuccesses(items, value))
                     Success::get().receiveSuccess(success);
                 Tutorial::get().receiveAction(TutorialAction::ItemsSold);
             },
         .action = true});
}

// Handles the two usable replies: a changed price or a completed sale.
void MakeAutoSell::showSale(const MarketRules::SaleReply& reply) {
    if (reply.kind == MarketRules::SaleReply::Kind::NewPrice) {
        // Items and vehicle are kept, so the user can press Sell again at the new price. If 500
        // was asked and the server answers 450, m_value becomes 450 and the next request sends
        // that.
        showValue(reply.newPrice);
        m_market.get().m_scope->open(
            DialogWindowChoice::create(tr("Warning: the value has changed\nThe new sell price has been updated"),
                                       {tr("Ok")}),
            WindowKind::ChoiceDialog);
        return;
    }
    // After a sale the page returns to its empty state, ready for another one.
    showItems(Inventory(std::nullopt));
    showValue(0);
    const auto tile = get<PictureTextWidget>("selectedVehiclePicText");
    // The empty std::any makes hasUserData() false, so chosenVehicle() returns nothing and the
    // next sale needs a new choice. Clearing only the picture would leave the old vehicle
    // selected.
    tile->setUserData(std::any());
    tile->setPictureText(PictureText());
}
