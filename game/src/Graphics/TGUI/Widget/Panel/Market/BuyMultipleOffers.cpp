/*
 * Builds the window that buys several market offers in one action, with one row per offer and a
 * total line below. create() makes the window, gives it its WindowScope and then asks the server
 * for the details of every offer; each reply fills the row of the same index, and the last one
 * also fills the total. m_rows and m_dataBuyOffers share their index: the row holds the widgets,
 * the record holds the offer, vehicle and route. Picking a vehicle in a row stores it with its
 * route in the record, and Buy turns all the records into a single request.
 */
#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"

#include "DoneReply.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Success.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/StoragePicker.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Item/ItemType.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Picture.hpp>

#include <string>
#include <utility>

namespace {

using market_replies::Done;
using market_replies::readDone;

using makers::outlinedLabel;

// Takes the full height of the group, so a sign centred in it lines up with the middle of the
// tiles, which start at 5% and are 90% high.
gui::Label::Ptr centredLabel(const gui::String& text) {
    auto label = gui::Label::create(text);
    label->setSize({"5%", "100%"});
    label->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    label->setVerticalAlignment(gui::Label::VerticalAlignment::Center);
    return label;
}

// The content starts empty because the constructor places the total tiles at once, while
// fillTotal() can fill them only after the last reply.
PictureTextWidget::Ptr tile() {
    auto widget = PictureTextWidget::create(PictureText());
    widget->setSize({"26%", "90%"});
    return widget;
}

// Tile, "X", tile, "=", tile, left to right in the group.
void layOutPrices(gui::Group& group, const PictureTextWidget::Ptr& item, const PictureTextWidget::Ptr& unit,
                  const PictureTextWidget::Ptr& total) {
    // The widths have to fit one group: three tiles of 26% (78%), two signs of 5% (10%) and five
    // margins of 2% (10%) make 98%. Making each tile just 1% wider would already give 101% and run
    // past the right edge.
    const gui::Layout m("2%");
    // The size is set here because fillRow() passes tiles it has just created without one; for the
    // total tiles it repeats what tile() gave them.
    item->setSize({"26%", "90%"});
    item->setPosition({m, "5%"});
    group.add(item, "");
    auto x = centredLabel("X");
    x->setPosition({gui::bindRight(item) + m, 0});
    group.add(x, "");
    unit->setSize({"26%", "90%"});
    unit->setPosition({gui::bindRight(x) + m, "5%"});
    group.add(unit, "");
    auto equal = centredLabel("=");
    equal->setPosition({gui::bindRight(unit) + m, 0});
    group.add(equal, "");
    total->setSize({"26%", "90%"});
    total->setPosition({gui::bindRight(equal) + m, "5%"});
    group.add(total, "");
}

} // namespace

// Builds the layout without sending a request, as m_scope is set only after construction, in
// create(). The price and vehicle widgets of a row are left to fillRow(), which needs the server's
// details.
BuyMultipleOffers::BuyMultipleOffers(std::reference_wrapper<SceneBase> sc,
                                     const std::vector<MarketPlace::DataOffer>& dataOffers, const char* typeName,
                                     bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_sc(sc) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    const gui::Layout m("2%");
    const unsigned int t = gui::getGlobalTextSize();
    auto title = outlinedLabel(tr("Purchase"));
    title->setTextSize(2 * t);
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m});
    add(title, "labelTitle");

    // Without offers the window stays a bare title: no rows, no total line and no Buy button. The
    // return also has to come before front(), which is undefined on an empty vector.
    if (dataOffers.empty())
        return;
    // The total tile shows a single item, taken from the first offer, so the offers passed in are
    // expected to sell the same one.
    m_itmdTotal = dataOffers.front().isSold.getITMD();
    // Counts the replies still to come, one per offer. It has to match the number of requests sent
    // by requestOffers(), or the total would be filled too early or not at all.
    m_waitingOffer = static_cast<std::uint32_t>(dataOffers.size());

    auto sp = MyScrollablePanel::create();
    // The two margins are the one above the title and the one between the title and this panel, so
    // the panel ends exactly at the bottom of the window.
    sp->setSize({"100%", gui::Layout("100%") - gui::bindHeight(title) - m * 2});
    sp->setPosition({0, gui::bindBottom(title) + m});
    add(sp, "");
    m_itemVisu = tile();
    m_unitPriceVisu = tile();
    m_totalPriceVisu = tile();

    const float rowHeight = 150.f - GuiManager::get().getScaleFactor();
    // The widget that the next one is placed under. With three offers the chain is row, "+", row,
    // "+", row, then the separator and the total line.
    gui::Widget::Ptr lastWidget;
    for (std::size_t i = 0; i < dataOffers.size(); ++i) {
        const MarketPlace::DataOffer& offer = dataOffers[i];
        // The record copies what it needs from the offer, so the caller's vector is not used after
        // construction.
        DataBuyOffer record;
        record.idOffer = offer.idOffer;
        record.isSold = offer.isSold;
        record.unitPrice = offer.unitPrice;
        m_dataBuyOffers.push_back(std::move(record));

        if (i > 0) {
            auto plus = outlinedLabel("+");
            plus->setTextSize(2 * t);
            plus->setOrigin(0.5f, 0.f);
            plus->setPosition({"50%", gui::bindBottom(lastWidget)});
            sp->add(plus, "");
            lastWidget = plus;
        }
        Row row;
        row.line = gui::Panel::create({"80%", rowHeight});
        row.line->setRenderer(GuiManager::get().getTheme().getRenderer("PanelLightRound"));
        row.line->setOrigin(0.5f, 0.f);
        // The first row has nothing above it and starts at the margin; binding to a null widget
        // has to be avoided.
        row.line->setPosition({"50%", lastWidget ? gui::bindBottom(lastWidget) : m});
        sp->add(row.line, "");
        lastWidget = row.line;

        // The three columns of a row take 25%, 40% and 35% of its width. The text is a placeholder
        // until fillRow() replaces it.
        row.infoOffer = outlinedLabel(tr("Loading"));
        row.infoOffer->setSize({"25%", "100%"});
        row.line->add(row.infoOffer, "");
        row.groupPrice = gui::Group::create({"40%", "100%"});
        row.groupPrice->setPosition({gui::bindRight(row.infoOffer), 0});
        row.line->add(row.groupPrice, "");
        row.groupVeh = gui::Group::create({"35%", "100%"});
        row.groupVeh->setPosition({gui::bindRight(row.groupPrice), 0});
        row.line->add(row.groupVeh, "");
        // Pushed in the same pass as the record, which keeps both vectors aligned: index i means
        // the same offer in both.
        m_rows.push_back(std::move(row));
    }

    auto separator = gui::SeparatorLine::create({"90%", 2});
    separator->setOrigin(0.5f, 0.f);
    separator->setPosition({"50%", gui::bindBottom(lastWidget) + m});
    sp->add(separator, "");

    m_lineTotal = gui::Panel::create({"80%", rowHeight});
    m_lineTotal->setRenderer(GuiManager::get().getTheme().getRenderer("PanelLightRound"));
    m_lineTotal->setOrigin(0.5f, 0.f);
    m_lineTotal->setPosition({"50%", gui::bindBottom(separator) + m});
    sp->add(m_lineTotal, "");

    auto labelTotal = outlinedLabel(tr("Total"));
    labelTotal->setTextSize(2 * t);
    labelTotal->setSize({"25%", "100%"});
    labelTotal->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    labelTotal->setVerticalAlignment(gui::Label::VerticalAlignment::Center);
    m_lineTotal->add(labelTotal, "");
    // Same 25% and 40% split as in the rows above, so that the total tiles stand under the
    // matching tiles of the rows.
    auto groupPrice = gui::Group::create({"40%", "100%"});
    groupPrice->setPosition({gui::bindRight(labelTotal), 0});
    m_lineTotal->add(groupPrice, "");
    layOutPrices(*groupPrice, m_itemVisu, m_unitPriceVisu, m_totalPriceVisu);

    m_btnBuy = makers::textButton(QM_TEXT_ID("Buy"), "20%");
    m_btnBuy->setOrigin(0.5f, 0.5f);
    // The middle of the column left free on the right: it runs from 65% to 100%, so its centre is
    // at 82.5%.
    m_btnBuy->setPosition({"82.5%", "50%"});
    m_btnBuy->onClick.connect([this] { callbackBuy(); });
    m_lineTotal->add(m_btnBuy, "");
}

BuyMultipleOffers::~BuyMultipleOffers() = default;

// The order matters: WindowScope takes the shared pointer of the finished window, so it cannot be
// made in the constructor, and requestOffers() uses the scope, so it comes last.
BuyMultipleOffers::Ptr BuyMultipleOffers::create(std::reference_wrapper<SceneBase> sc,
                                                 const std::vector<MarketPlace::DataOffer>& dataOffers,
                                                 std::weak_ptr<const void> actionOwner) {
    auto window = std::make_shared<BuyMultipleOffers>(sc, dataOffers);
    window->m_scope =
        std::make_unique<WindowScope>(window, window->onClose, std::move(actionOwner), WindowScope::BusyStyle{});
    window->requestOffers();
    return window;
}

// Works on the children and leaves onClose as it is, so disabling the content does not by itself
// block closing.
void BuyMultipleOffers::setEnabled(bool enabled) {
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

// Sends one request per offer, and the replies may come in any order: each carries its own index
// i, so it finds its row. A failed request does not lower the counter, so the total stays empty in
// that case.
void BuyMultipleOffers::requestOffers() {
    for (std::size_t i = 0; i < m_dataBuyOffers.size(); ++i)
        m_scope->ask<MarketRules::OfferDetails>(
            {.route = MarketService::kGetOffer,
             .send = [id = m_dataBuyOffers[i].idOffer] { return MarketService::getOffer(id); },
             .read = [](const Reply::Body& body) { return MarketRules::readOfferDetails(Reply::expectObject(body)); },
             .done =
                 [this, i](MarketRules::OfferDetails& details) {
                     // The row is filled before the count goes down, so by the time fillTotal()
                     // runs every row is complete. With three offers the counter goes 2, 1, 0 and
                     // the third reply triggers the total.
                     fillRow(i, details);
                     if (--m_waitingOffer == 0)
                         fillTotal();
                 },
             .failure = WindowScope::Failure::CloseQuietly});
}

// Replaces the placeholder of row i and creates its price and vehicle widgets. To be called once
// per row, as a second call would add a second set of widgets to the same groups.
void BuyMultipleOffers::fillRow(std::size_t i, const MarketRules::OfferDetails& details) {
    Row& row = m_rows[i];
    const DataBuyOffer& record = m_dataBuyOffers[i];
    const gui::Layout m("2%");
    row.sellerLand = details.sellerLand;
    row.filled = true;
    // The pseudo is an argument, never the format.
    row.infoOffer->setText(
        tr("Land\nFrom {}\nDistance: {}\nSeller: {}\nLast update: {}", vector2iToString(details.sellerLand),
           MarketRules::landDistance(details.sellerLand, m_sc.get().getCooWorldMap()), details.sellerPseudo,
           MarketRules::lastUpdateText(details.serverTime, details.lastUpdate)));

    row.itemVisu = PictureTextWidget::create(PictureText::fromItemStack(record.isSold, false));
    // The item type is captured by itself, so the handler does not depend on the local reference
    // to the record.
    row.itemVisu->onClick.connect([this, it = record.isSold.getIT()] { openEncyclopedia(it); });
    row.unitPriceVisu = PictureTextWidget::create(PictureText::fromMoney(details.unitPrice));
    row.totalPriceVisu = PictureTextWidget::create(
        PictureText::fromMoney(MarketRules::totalPrice(record.isSold.getNb(), details.unitPrice)));
    layOutPrices(*row.groupPrice, row.itemVisu, row.unitPriceVisu, row.totalPriceVisu);

    // The button exists only from here on, so a vehicle cannot be chosen before sellerLand is
    // known and the widgets that chooseVehicle() writes to are there.
    row.selectVehicleBtn = makers::textButton(QM_TEXT_ID("Select a vehicle"), "70%");
    row.selectVehicleBtn->setOrigin(0.5f, 0.f);
    row.selectVehicleBtn->setPosition({"50%", m});
    row.selectVehicleBtn->onClick.connect([this, i] { openVehiclePicker(i); });
    row.groupVeh->add(row.selectVehicleBtn, "");

    row.selectedVehiclePicText = PictureTextWidget::create(PictureText());
    // The width is bound to the tile's own height, which keeps it square; the tile and the travel
    // time share the space below the button, centred at 25% and 75%.
    row.selectedVehiclePicText->setSize({gui::bindHeight(*row.selectedVehiclePicText), "60%"});
    row.selectedVehiclePicText->setOrigin(0.5f, 0.f);
    row.selectedVehiclePicText->setPosition({"25%", gui::bindBottom(row.selectVehicleBtn) + m});
    row.groupVeh->add(row.selectedVehiclePicText, "");

    row.labelTravelTime = outlinedLabel("");
    row.labelTravelTime->setOrigin(0.5f, 0.f);
    row.labelTravelTime->setSize({"50%", "60%"});
    row.labelTravelTime->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    row.labelTravelTime->setVerticalAlignment(gui::Label::VerticalAlignment::Center);
    row.labelTravelTime->setPosition({"75%", gui::bindBottom(row.selectVehicleBtn) + m});
    row.groupVeh->add(row.labelTravelTime, "");
}

// Runs once, after the last details have come, and computes the total from the records rather than
// from the texts of the rows.
void BuyMultipleOffers::fillTotal() {
    if (m_dataBuyOffers.empty())
        return;
    const MarketRules::PurchaseTotal total = MarketRules::purchaseTotal(m_dataBuyOffers);
    // The sum is 64 bits wide but the stack takes 32, so it is capped instead of wrapping:
    // 5,000,000,000 items show as 4,294,967,295, where a plain cast would show 705,032,704. The
    // price shown below is not derived from the capped amount.
    const auto amount = static_cast<std::uint32_t>(std::min<std::uint64_t>(total.amount, UINT32_MAX));
    m_itemVisu->setPictureText(PictureText::fromItemStack(ItemStack(m_itmdTotal, amount), false));
    m_unitPriceVisu->setPictureText(PictureText::fromMoneyRounded(total.average, 1));
    m_totalPriceVisu->setPictureText(PictureText::fromMoney(total.price));
}

void BuyMultipleOffers::openVehiclePicker(std::size_t i) {
    auto picker = StoragePicker::open(*m_scope, WindowKind::ItemPicker, QM_TEXT_ID("Select a vehicle"), {},
                                      StoragePicker::vehicles());
    // The picker is this window's child: its confirm runs on a living window.
    picker->onConfirm.connect([this, i](const ItemStack& chosen) { chooseVehicle(i, chosen); });
}

// Stores the vehicle in record i and looks for a route from the seller's land. Choosing again
// overwrites the previous vehicle, with either a new route or none.
void BuyMultipleOffers::chooseVehicle(std::size_t i, ItemStack vehicle) {
    Row& row = m_rows[i];
    DataBuyOffer& record = m_dataBuyOffers[i];
    // The picked stack may hold several vehicles, but one offer is fetched by one: picking from a
    // stack of 5 records 1.
    vehicle.setNb(1);
    row.selectedVehiclePicText->setPictureText(PictureText::fromItemTypeMetaData(vehicle.getITMD()));
    record.vehicle = vehicle;

    const std::optional<MarketRules::BestRoute> best =
        MarketRules::bestLand(m_sc.get().getWorldMap(), row.sellerLand, vehicle.getITMD());
    row.labelTravelTime->setVisible(true);
    if (best) {
        record.buyerLand = best->land;
        record.indexPath = best->path;
        record.oneWayTravelTime = best->oneWay;
        // The one-way time is doubled because the vehicle goes to the seller and comes back: 10
        // minutes one way reads as 20 minutes.
        row.labelTravelTime->setText(tr("Items available in") + ": " + timeToStringAll(best->oneWay * 2.f));
    } else {
        // The land is only sent with a route: it keeps its last value.
        record.indexPath.reset();
        // Path and time are cleared together, so that a route found for an earlier vehicle is not
        // kept for this one. The vehicle itself stays recorded.
        record.oneWayTravelTime = sf::Time::Zero;
        row.labelTravelTime->setText(tr("No path"));
    }
}

// Checks all the records first: a fault is shown as a toast and nothing is sent, so the window
// stays open for the user to correct it. The request keeps its own copy of the offers.
void BuyMultipleOffers::callbackBuy() {
    const MarketRules::Purchase purchase = MarketRules::purchase(m_dataBuyOffers);
    if (purchase.fault) {
        Reply::toastError(tr(*purchase.fault));
        return;
    }
    m_scope->ask<Done>({.route = MarketService::kAcceptMultiOffers,
                        .send = [offers = purchase.offers] { return MarketService::acceptMultiOffers(offers); },
                        .read = readDone,
                        // The opener releases the window: nothing of it is touched after.
                        .done = [this](Done&) { onClose.emit(this); },
                        // Owned by the market window: reported even once this window is closed.
                        .effects =
                            [asked = purchase.askedTotalPrice](Done&) {
                                // The comparison is strict: a total equal to kNoSuccessUpTo earns
                                // no success. The tutorial action below is reported for any
                                // amount.
                                if (asked > MarketRules::kNoSuccessUpTo)
                                    Success::get().receiveSuccess("Good buyer");
                                Tutorial::get().receiveAction(TutorialAction::ItemsBought);
                            },
                        .action = true});
}

void BuyMultipleOffers::openEncyclopedia(const std::shared_ptr<const ItemType>& itemType) {
    m_scope->open(Encyclopedia::create(Encyclopedia::getRouteFor(itemType), true), WindowKind::SideWindow);
}
