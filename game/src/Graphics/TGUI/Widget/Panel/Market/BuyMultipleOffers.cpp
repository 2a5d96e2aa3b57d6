#include "Graphics/TGUI/Widget/Panel/Market/BuyMultipleOffers.hpp"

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
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Tutorial/Tutorial.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/MyMaths.hpp"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Picture.hpp>

#include <string>
#include <utility>

namespace {

using makers::outlinedLabel;

gui::Label::Ptr centredLabel(const gui::String& text) {
    auto label = gui::Label::create(text);
    label->setSize({"5%", "100%"});
    label->setHorizontalAlignment(gui::Label::HorizontalAlignment::Center);
    label->setVerticalAlignment(gui::Label::VerticalAlignment::Center);
    return label;
}

PictureTextWidget::Ptr tile() {
    auto widget = PictureTextWidget::create(PictureText());
    widget->setSize({"26%", "90%"});
    return widget;
}

// Tile, "X", tile, "=", tile, left to right in the group.
void layOutPrices(gui::Group& group, const PictureTextWidget::Ptr& item, const PictureTextWidget::Ptr& unit,
                  const PictureTextWidget::Ptr& total) {
    const gui::Layout m("2%");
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

BuyMultipleOffers::BuyMultipleOffers(std::reference_wrapper<SceneBase> sc,
                                     const std::vector<MarketPlace::DataOffer>& dataOffers, const char* typeName,
                                     bool initRenderer)
    : CloseablePanel(typeName, initRenderer), m_sc(sc) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    const gui::Layout m("2%");
    const unsigned int t = gui::getGlobalTextSize();
    // Every path that closes the window passes here, the close button and Escape included.
    onClose.connect([this] { m_closed = true; });

    auto title = outlinedLabel(tr("Purchase"));
    title->setTextSize(2 * t);
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m});
    add(title, "");

    if (dataOffers.empty())
        return;
    m_itmdTotal = dataOffers.front().isSold.getITMD();
    setEnabled(false);
    m_waitingOffer = static_cast<std::uint32_t>(dataOffers.size());

    auto sp = MyScrollablePanel::create();
    sp->setSize({"100%", gui::Layout("100%") - gui::bindHeight(title) - m * 2});
    sp->setPosition({0, gui::bindBottom(title) + m});
    add(sp, "");
    m_itemVisu = tile();
    m_unitPriceVisu = tile();
    m_totalPriceVisu = tile();

    const float rowHeight = 150.f - GuiManager::get().getScaleFactor();
    gui::Widget::Ptr lastWidget;
    for (std::size_t i = 0; i < dataOffers.size(); ++i) {
        const MarketPlace::DataOffer& offer = dataOffers[i];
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
        row.line->setPosition({"50%", lastWidget ? gui::bindBottom(lastWidget) : m});
        sp->add(row.line, "");
        lastWidget = row.line;

        row.infoOffer = outlinedLabel(tr("Loading"));
        row.infoOffer->setSize({"25%", "100%"});
        row.line->add(row.infoOffer, "");
        row.groupPrice = gui::Group::create({"40%", "100%"});
        row.groupPrice->setPosition({gui::bindRight(row.infoOffer), 0});
        row.line->add(row.groupPrice, "");
        row.groupVeh = gui::Group::create({"35%", "100%"});
        row.groupVeh->setPosition({gui::bindRight(row.groupPrice), 0});
        row.line->add(row.groupVeh, "");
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
    auto groupPrice = gui::Group::create({"40%", "100%"});
    groupPrice->setPosition({gui::bindRight(labelTotal), 0});
    m_lineTotal->add(groupPrice, "");
    layOutPrices(*groupPrice, m_itemVisu, m_unitPriceVisu, m_totalPriceVisu);

    m_btnBuy = ComboButton::create(gui::String(tr("Buy")));
    m_btnBuy->setOrigin(0.5f, 0.5f);
    m_btnBuy->setSize({"20%", static_cast<float>(2 * t)});
    m_btnBuy->setPosition({"82.5%", "50%"});
    m_btnBuy->onClick.connect([this] { callbackBuy(); });
    m_lineTotal->add(m_btnBuy, "");
}

BuyMultipleOffers::~BuyMultipleOffers() = default;

BuyMultipleOffers::Ptr BuyMultipleOffers::create(std::reference_wrapper<SceneBase> sc,
                                                 const std::vector<MarketPlace::DataOffer>& dataOffers) {
    auto window = std::make_shared<BuyMultipleOffers>(sc, dataOffers);
    // Its chains are owned by the window, which only exists as a shared pointer from here.
    window->requestOffers();
    return window;
}

std::weak_ptr<BuyMultipleOffers> BuyMultipleOffers::weakSelf() {
    return std::static_pointer_cast<BuyMultipleOffers>(shared_from_this());
}

void BuyMultipleOffers::setEnabled(bool enabled) {
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

void BuyMultipleOffers::closeOnce() {
    if (!m_closed)
        onClose.emit(this);
}

void BuyMultipleOffers::requestOffers() {
    for (std::size_t i = 0; i < m_dataBuyOffers.size(); ++i) {
        LinkedRequests lr;
        lr.setOwner(weak_from_this());
        lr.addAsyncTask(
            MarketService::getOffer(m_dataBuyOffers[i].idOffer),
            [this, i](const http::Response& r) { return handleOffer(i, r.text); }, 200);
        GameClient::get()->request(lr);
    }
}

bool BuyMultipleOffers::handleOffer(std::size_t i, const std::string& text) {
    if (m_waitingOffer > 0 && --m_waitingOffer == 0) {
        fillTotal();
        setEnabled(true);
    }
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal) {
        LOG_ERROR(logger, "Error: {}", body.detail);
        closeOnce();
        return false;
    }
    MarketRules::OfferDetails details;
    if (!Reply::guard(MarketService::kGetOffer,
                      [&] { details = MarketRules::readOfferDetails(Reply::expectObject(body)); })) {
        LOG_ERROR(logger, "Error: {}", "unusable offer details");
        closeOnce();
        return false;
    }
    fillRow(i, details);
    return true;
}

void BuyMultipleOffers::fillRow(std::size_t i, const MarketRules::OfferDetails& details) {
    Row& row = m_rows[i];
    const DataBuyOffer& record = m_dataBuyOffers[i];
    const gui::Layout m("2%");
    const unsigned int t = gui::getGlobalTextSize();
    row.sellerLand = details.sellerLand;
    row.filled = true;
    // The pseudo is an argument, never the format.
    row.infoOffer->setText(tr("Land\nFrom {}\nDistance: {}\nSeller: {}\nLast update: {}",
                              vector2iToString(details.sellerLand),
                              MyMaths::manhattanDist(details.sellerLand, m_sc.get().getCooWorldMap()),
                              details.sellerPseudo, timeToStringBigger(details.serverTime - details.lastUpdate)));

    row.itemVisu = PictureTextWidget::create(PictureText::fromItemStack(record.isSold, false));
    row.itemVisu->onClick.connect([weak = weakSelf(), it = record.isSold.getIT()] {
        if (const auto window = weak.lock())
            window->openEncyclopedia(it);
    });
    row.unitPriceVisu = PictureTextWidget::create(PictureText::fromMoney(details.unitPrice));
    row.totalPriceVisu = PictureTextWidget::create(
        PictureText::fromMoney(MarketRules::totalPrice(record.isSold.getNb(), details.unitPrice)));
    layOutPrices(*row.groupPrice, row.itemVisu, row.unitPriceVisu, row.totalPriceVisu);

    row.selectVehicleBtn = ComboButton::create(gui::String(tr("Select a vehicle")));
    row.selectVehicleBtn->setOrigin(0.5f, 0.f);
    row.selectVehicleBtn->setSize({"70%", static_cast<float>(2 * t)});
    row.selectVehicleBtn->setPosition({"50%", m});
    row.selectVehicleBtn->onClick.connect([weak = weakSelf(), i] {
        if (const auto window = weak.lock())
            window->openVehiclePicker(i);
    });
    row.groupVeh->add(row.selectVehicleBtn, "");

    row.selectedVehiclePicText = PictureTextWidget::create(PictureText());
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

void BuyMultipleOffers::fillTotal() {
    if (m_dataBuyOffers.empty())
        return;
    const MarketRules::PurchaseTotal total = MarketRules::purchaseTotal(m_dataBuyOffers);
    const auto amount = static_cast<std::uint32_t>(std::min<std::uint64_t>(total.amount, UINT32_MAX));
    m_itemVisu->setPictureText(PictureText::fromItemStack(ItemStack(m_itmdTotal, amount), false));
    m_unitPriceVisu->setPictureText(PictureText::fromMoneyRounded(total.average, 1));
    m_totalPriceVisu->setPictureText(PictureText::fromMoney(total.price));
}

void BuyMultipleOffers::openVehiclePicker(std::size_t i) {
    auto picker = StoragePicker::open("Select a vehicle", {}, StoragePicker::vehicles());
    const std::weak_ptr<ItemPicker> weakPicker = picker;
    picker->onConfirm.connect([weakPicker, weak = weakSelf(), i](const ItemStack& chosen) {
        if (const auto window = weak.lock())
            window->chooseVehicle(i, chosen);
        if (const auto p = weakPicker.lock())
            GuiManager::get().removeLayer(p);
    });
}

void BuyMultipleOffers::chooseVehicle(std::size_t i, ItemStack vehicle) {
    Row& row = m_rows[i];
    DataBuyOffer& record = m_dataBuyOffers[i];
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
        row.labelTravelTime->setText(tr("Items available in") + ": " + timeToStringAll(best->oneWay * 2.f));
    } else {
        // The land is only sent with a route: it keeps its last value.
        record.indexPath.reset();
        record.oneWayTravelTime = sf::Time::Zero;
        row.labelTravelTime->setText(tr("No path"));
    }
}

void BuyMultipleOffers::callbackBuy() {
    const MarketRules::Purchase purchase = MarketRules::purchase(m_dataBuyOffers);
    if (purchase.fault) {
        Reply::toastError(tr(*purchase.fault));
        return;
    }
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::acceptMultiOffers(purchase.offers),
        [this, asked = purchase.askedTotalPrice](const http::Response& r) { return handlePurchase(asked, r.text); },
        200);
    GameClient::get()->request(lr);
}

bool BuyMultipleOffers::handlePurchase(std::uint64_t askedTotalPrice, const std::string& text) {
    setEnabled(true);
    const Reply::Acceptance done = Reply::accepted(text, MarketService::kAcceptMultiOffers);
    if (done.kind == Reply::Acceptance::Kind::Refused) {
        Reply::toastRefusal(done.detail);
        return false;
    }
    if (!done.ok())
        return Reply::failInGame();
    if (askedTotalPrice > MarketRules::kNoSuccessUpTo)
        Success::get().receiveSuccess("Good buyer");
    Tutorial::get().receiveAction(TutorialAction::ItemsBought);
    // The opener releases the window: nothing of it is touched after.
    closeOnce();
    return true;
}

void BuyMultipleOffers::openEncyclopedia(const std::shared_ptr<const ItemType>& itemType) {
    auto page = Encyclopedia::create(Encyclopedia::getRouteFor(itemType), true);
    openWindow(page, page->onClose, {.size = gui::Layout2d{"50%", "95%"}});
}
