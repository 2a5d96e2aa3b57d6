// The market window's search page: one item with its metadata, its price chart or its order book of the first
// hundred offers, the amount slider spreading a purchase over several offers, the public demand, and the choosers
// of the advanced search.

#include "MarketWidgets.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/I_ClientHost.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using market_widgets::outlineLabel;
using market_widgets::textSize;

using MarketRules::Page;

ComboButton::Ptr textButton(const std::string& textId, const gui::Layout& width) {
    auto button = ComboButton::create(gui::String(tr(textId)));
    button->setSize({width, textSize() * 2.f});
    return button;
}

PictureTextWidget::Ptr squareTile(const gui::Layout& height) {
    auto tile = PictureTextWidget::create(PictureText());
    tile->setSize({gui::bindHeight(*tile), height});
    return tile;
}

// The slider's whole part, never negative.
std::uint64_t wholePart(float value) {
    return value <= 0.f ? 0 : static_cast<std::uint64_t>(std::floor(value));
}

} // namespace

void MarketPlace::seeSpecificMarket(std::optional<ItemTypeMetaData> itmdSelected) {
    showPage(Page::Specific);
    auto page = std::make_shared<SearchPage>();
    m_search = page;
    SearchPage& w = *page;
    const gui::Layout m("2%");

    w.btnViewAll = textButton("View all offers", "20%");
    w.btnViewAll->setOrigin(0.5f, 0.f);
    w.btnViewAll->setPosition({"15%", m});
    m_groupContent->add(w.btnViewAll, "");

    // The simple form: the item alone.
    w.groupFormSimple = gui::Group::create({"30%", "90%"});
    w.groupFormSimple->setPosition({0, "5%"});
    m_groupContent->add(w.groupFormSimple, "");
    w.itemVisu = squareTile("50%");
    w.itemVisu->setOrigin(0.5f, 0.5f);
    w.itemVisu->setPosition({"50%", "50%"});
    auto labelItemSought = outlineLabel(tr("Item type sought"));
    labelItemSought->setOrigin(0.5f, 1.f);
    labelItemSought->setPosition({"50%", gui::bindTop(w.itemVisu) - m});
    w.btnAdvancedResearch = textButton("Advanced research", "60%");
    w.btnAdvancedResearch->setOrigin(0.5f, 0.f);
    w.btnAdvancedResearch->setPosition({"50%", gui::bindBottom(w.itemVisu) + m});
    w.groupFormSimple->add(labelItemSought, "");
    w.groupFormSimple->add(w.itemVisu, "");
    w.groupFormSimple->add(w.btnAdvancedResearch, "");

    // The detailed form: type, quality, entity target, skin and dye, each button after the longest label.
    w.groupFormDetailed = gui::Group::create({"30%", "90%"});
    w.groupFormDetailed->setPosition({0, "10%"});
    w.groupFormDetailed->setVisible(false);
    m_groupContent->add(w.groupFormDetailed, "");
    auto labelEntityTarget = outlineLabel(tr("Entity target") + " :");
    const gui::Layout minAlignX = gui::bindRight(labelEntityTarget);
    w.btnItemType = squareTile("15%");
    w.btnItemType->setPosition({minAlignX, m});
    w.btnNone = ComboButton::create(gui::String(tr("None")));
    w.btnNone->setSize({gui::bindHeight(*w.btnNone), "10%"});
    w.btnNone->setPosition({minAlignX, gui::bindBottom(w.btnItemType) + m});
    w.btnNone->setEnabled(false);
    w.groupFormDetailed->add(w.btnItemType, "");
    w.groupFormDetailed->add(w.btnNone, "");
    gui::Widget::Ptr previous = w.btnNone;
    for (auto [button, texture] :
         {std::pair{&w.btnBronze, TextureGUIEnum::BRONZE_STAR}, std::pair{&w.btnSilver, TextureGUIEnum::SILVER_STAR},
          std::pair{&w.btnGold, TextureGUIEnum::GOLD_STAR}}) {
        *button = ComboButton::create(false, texture, 0.07f, {0, 0});
        (*button)->setSize({gui::bindHeight(**button), "10%"});
        (*button)->setPosition({gui::bindRight(previous) + m, gui::bindTop(previous)});
        w.groupFormDetailed->add(*button, "");
        previous = *button;
    }
    previous = w.btnGold;
    for (PictureTextWidget::Ptr* tile : {&w.btnEntityTarget, &w.btnSkin, &w.btnDye}) {
        *tile = squareTile("15%");
        (*tile)->setPosition({minAlignX, gui::bindBottom(previous) + m});
        w.groupFormDetailed->add(*tile, "");
        previous = *tile;
    }
    const auto rowLabel = [&](gui::Label::Ptr label, const gui::Widget::Ptr& button) {
        label->setPosition({m, gui::bindTop(button) + (gui::bindHeight(button) - gui::bindHeight(label)) * 0.5f});
        w.groupFormDetailed->add(label, "");
    };
    rowLabel(outlineLabel(tr("Item type") + " :"), w.btnItemType);
    rowLabel(outlineLabel(tr("Quality") + " :"), w.btnNone);
    rowLabel(labelEntityTarget, w.btnEntityTarget);
    rowLabel(outlineLabel(tr("Skin") + " :"), w.btnSkin);
    rowLabel(outlineLabel(tr("Dye") + " :"), w.btnDye);
    w.btnSimpleResearch = textButton("Simple research", "50%");
    w.btnSimpleResearch->setOrigin(0.5f, 0.f);
    w.btnSimpleResearch->setPosition({"50%", gui::bindBottom(w.btnDye) + m});
    w.groupFormDetailed->add(w.btnSimpleResearch, "");

    // The toolkit has no separator line: a thin panel of the theme's separator colour.
    auto separator = gui::Panel::create({2, "90%"});
    separator->getRenderer()->setBackgroundColor(
        GuiManager::get().getTheme().getRenderer("SeparatorLine")->getProperty("Color").getColor());
    separator->getRenderer()->setBorders({0, 0, 0, 0});
    separator->setPosition({gui::bindRight(w.groupFormDetailed), "5%"});
    m_groupContent->add(separator, "");

    // The chart or the order book.
    w.groupChartOrderBook = gui::Group::create({"40%", "100%"});
    w.groupChartOrderBook->setPosition({gui::bindRight(w.groupFormSimple), 0});
    m_groupContent->add(w.groupChartOrderBook, "");
    w.btnChart = textButton("Chart", "35%");
    w.btnChart->setPosition({"55%", m});
    w.btnOrderBook = textButton("Order book", "35%");
    w.btnOrderBook->setPosition({"10%", m});
    w.btnWantToBuy = textButton("I want to buy this item", "50%");
    w.btnWantToBuy->setOrigin(0.5f, 1.f);
    w.btnWantToBuy->setPosition({"50%", gui::Layout("100%") - m});
    w.btnWantToBuy->setVisible(false);
    w.sfmlCanvas = gui::CanvasSFML::create({"90%", "80%"});
    w.sfmlCanvas->setPosition({"5%", "10%"});
    w.orderBook = MyScrollablePanel::create({"90%", "80%"});
    w.orderBook->setPosition({"5%", "10%"});
    for (const gui::Widget::Ptr& widget :
         std::initializer_list<gui::Widget::Ptr>{w.btnChart, w.btnOrderBook, w.btnWantToBuy, w.sfmlCanvas, w.orderBook})
        w.groupChartOrderBook->add(widget, "");

    // The amount and the buttons.
    w.groupBuySell = gui::Group::create({"30%", "100%"});
    w.groupBuySell->setPosition({gui::bindRight(w.groupChartOrderBook), 0});
    m_groupContent->add(w.groupBuySell, "");
    w.slider = gui::Slider::create();
    w.slider->setRenderer(GuiManager::get().getTheme().getRenderer("Slider"));
    w.slider->setMinimum(0);
    w.slider->setMaximum(100);
    w.slider->setStep(1);
    w.slider->setMinimum(1);
    w.slider->setSize({"85%", textSize() * 2.f});
    w.slider->setOrigin(0.5f, 0.5f);
    w.slider->setPosition({"50%", "50%"});
    w.editBoxAmount = gui::EditBox::create();
    w.editBoxAmount->setRenderer(GuiManager::get().getTheme().getRenderer("EditBox"));
    w.editBoxAmount->setDefaultText(tr("Number"));
    w.editBoxAmount->setInputValidator(gui::EditBox::Validator::UInt);
    w.editBoxAmount->setMaximumCharacters(50);
    w.editBoxAmount->setText(std::to_string(wholePart(w.slider->getValue())));
    w.editBoxAmount->setSize({"40%", textSize() * 1.5f});
    w.editBoxAmount->setOrigin(0.5f, 0.5f);
    w.btnLess = ComboButton::create(true, TextureGUIEnum::MINUS, 0.07f, {0, 0});
    w.btnLess->setSize({gui::bindHeight(*w.btnLess), textSize() * 2.f});
    w.btnLess->setOrigin(1.f, 1.f);
    w.btnMore = ComboButton::create(true, TextureGUIEnum::PLUS, 0.07f, {0, 0});
    w.btnMore->setSize({gui::bindHeight(*w.btnMore), textSize() * 2.f});
    w.btnMore->setOrigin(0.f, 1.f);
    w.editBoxAmount->setPosition(
        {gui::bindPosX(w.slider), gui::bindTop(w.btnLess) + gui::bindHeight(w.btnLess) * 0.5f});
    w.btnLess->setPosition({gui::bindLeft(w.editBoxAmount) - m, gui::bindTop(w.slider) - m});
    w.btnMore->setPosition({gui::bindRight(w.editBoxAmount) + m, gui::bindTop(w.slider) - m});
    w.btnBuy = textButton("Buy", "50%");
    w.btnBuy->setOrigin(0.5f, 0.f);
    w.btnBuy->setPosition({"50%", gui::bindBottom(w.slider) + m * 2});
    w.btnMakeOffer = textButton("Make an offer", "50%");
    w.btnMakeOffer->setOrigin(0.5f, 0.f);
    w.btnMakeOffer->setPosition({"50%", gui::bindBottom(w.btnBuy) + m * 2});
    for (const gui::Widget::Ptr& widget : std::initializer_list<gui::Widget::Ptr>{w.slider, w.editBoxAmount, w.btnLess,
                                                                                  w.btnMore, w.btnBuy, w.btnMakeOffer})
        w.groupBuySell->add(widget, "");

    // The handlers live in this window's widgets: they reach the window through `this` and the page weakly.
    const std::weak_ptr<SearchPage> weakPage = page;
    w.btnViewAll->onClick.connect([this] { seeAllMarket(0); });
    w.groupChartOrderBook->onSizeChange.connect([this] { updateSfmlCanvas(); });
    w.itemVisu->onClick.connect([this] { selectIt(); });
    w.btnItemType->onClick.connect([this] { selectIt(); });
    w.btnNone->onClick.connect([this, weakPage] {
        if (const auto p = weakPage.lock())
            chooseQuality(p->btnNone, std::nullopt);
    });
    for (auto [button, quality] :
         {std::pair{w.btnBronze, QualityEnum::BRONZE}, std::pair{w.btnSilver, QualityEnum::SILVER},
          std::pair{w.btnGold, QualityEnum::GOLD}})
        button->onClick.connect([this, weakButton = std::weak_ptr<ComboButton>(button), quality = quality] {
            if (const auto b = weakButton.lock())
                chooseQuality(b, MetaDataItem::Quality{quality});
        });
    for (auto [tile, chooser] :
         {std::pair{w.btnEntityTarget, MarketRules::Chooser::EntityTarget},
          std::pair{w.btnSkin, MarketRules::Chooser::Skin}, std::pair{w.btnDye, MarketRules::Chooser::Dye}})
        tile->onClick.connect([this, weakTile = std::weak_ptr<PictureTextWidget>(tile), chooser = chooser] {
            if (const auto t = weakTile.lock())
                openChooser(chooser, t);
        });
    w.btnAdvancedResearch->onClick.connect([this, weakPage] {
        if (const auto p = weakPage.lock()) {
            p->groupFormSimple->setVisible(false);
            p->groupFormDetailed->setVisible(true);
        }
        itmdSoughtChanged();
    });
    w.btnSimpleResearch->onClick.connect([this, weakPage] {
        m_itmdSought.m_metaData = MetaDataItem();
        if (const auto p = weakPage.lock()) {
            p->groupFormSimple->setVisible(true);
            p->groupFormDetailed->setVisible(false);
        }
        itmdSoughtChanged();
    });
    w.btnLess->onClick.connect([weakPage] {
        if (const auto p = weakPage.lock())
            p->slider->setValue(std::floor(p->slider->getValue()) - 1.f);
    });
    w.btnMore->onClick.connect([weakPage] {
        if (const auto p = weakPage.lock())
            p->slider->setValue(std::floor(p->slider->getValue()) + 1.f);
    });
    w.slider->onValueChange.connect([weakPage](float value) {
        if (const auto p = weakPage.lock())
            p->editBoxAmount->setText(std::to_string(wholePart(value)));
    });
    w.editBoxAmount->onTextChange.connect([this](const gui::String& text) { onAmountText(text); });
    w.btnBuy->onClick.connect([this] { buySelected(); });
    w.btnMakeOffer->onClick.connect([this] { seeMakeOffer(std::nullopt); });
    const auto showView = [weakPage](bool chart) {
        if (const auto p = weakPage.lock()) {
            p->sfmlCanvas->setVisible(chart);
            p->orderBook->setVisible(!chart);
            p->btnChart->setEnabled(!chart);
            p->btnOrderBook->setEnabled(chart);
        }
    };
    w.btnChart->onClick.connect([showView] { showView(true); });
    w.btnOrderBook->onClick.connect([showView] { showView(false); });
    w.btnWantToBuy->onClick.connect([this] { askPublicDemand(); });

    w.btnOrderBook->onClick.emit(w.btnOrderBook.get(), gui::Vector2f{});
    w.btnBuy->setEnabled(false);
    if (itmdSelected && itmdSelected->getIT()) {
        m_itmdSought = *itmdSelected;
        itmdSoughtChanged();
    }
    updateSfmlCanvas();

    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    asyncFetchMoney(lr);
    lr.addAsyncTask([this] {
        applyMarking(Page::Specific);
        return true;
    });
    GameClient::get()->request(lr);
}

void MarketPlace::itmdSoughtChanged() {
    const auto page = m_search;
    if (!page)
        return;
    const bool hasType = m_itmdSought.getIT() != nullptr;
    const PictureText tile = hasType ? PictureText::fromItemTypeMetaDataWithName(m_itmdSought) : PictureText();
    page->itemVisu->setPictureText(tile);
    page->btnItemType->setPictureText(tile);
    page->btnBuy->setEnabled(hasType);
    if (!hasType)
        return;
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::getPricesAndOffersFor(0, 100, m_itmdSought),
        [this, weakPage = std::weak_ptr<SearchPage>(page)](const http::Response& r) {
            return handleSearch(weakPage, r.text);
        },
        200);
    GameClient::get()->request(lr);
}

bool MarketPlace::handleSearch(const std::weak_ptr<SearchPage>& weakPage, const std::string& text) {
    const auto page = weakPage.lock();
    // Another page replaced this one meanwhile: it applies its own marking.
    if (!page || page != m_search)
        return false;
    applyMarking(Page::Specific);
    // Read whole before anything changes: a refused or broken reply leaves the page as it was.
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal) {
        LOG_ERROR(logger, "Error: {}", body.detail);
        return false;
    }
    MarketRules::SearchReply reply;
    if (!Reply::guard(MarketService::kGetPricesAndOffersFor,
                      [&] { reply = MarketRules::readSearch(Reply::expectObject(body)); }))
        return false;

    page->btnWantToBuy->setVisible(reply.nbTotal == 0);

    std::vector<sf::Vector2f> points;
    points.reserve(reply.history.size());
    for (std::size_t k = 0; k < reply.history.size(); ++k)
        points.emplace_back(static_cast<float>(k), reply.history[k]);
    m_priceChart.setDataSet(PlotDataSet(std::move(points), sf::Color::Black, ""));
    const MarketRules::ChartAxes axes = MarketRules::chartAxes(reply.history);
    m_priceChart.SetupAxes(axes.xMin, axes.xMax, axes.yMin, axes.yMax, axes.xStep, axes.yStep, sf::Color::Black);
    updateSfmlCanvas();

    page->orderBook->removeAllWidgets();
    m_saleOrders.clear();
    const gui::Layout m("2%");
    const gui::Layout side = (gui::Layout("100%") - m * static_cast<float>(MarketRules::kBookTilesPerRow + 1)) /
                             static_cast<float>(MarketRules::kBookTilesPerRow);
    const std::uint64_t playerId = GameClient::get()->getId();
    for (std::size_t i = 0; i < reply.offers.size(); ++i) {
        const MarketRules::SearchOffer& offer = reply.offers[i];
        m_saleOrders.push_back({offer.id, offer.sellerId, offer.isSold, offer.unitPrice});
        auto tile = PictureTextWidget::create(PictureText::fromOffer(offer.isSold, offer.unitPrice));
        tile->setSize({side, gui::bindWidth(*tile)});
        const auto column = static_cast<float>(i % MarketRules::kBookTilesPerRow);
        const auto row = static_cast<float>(i / MarketRules::kBookTilesPerRow);
        tile->setPosition({m + (gui::bindWidth(*tile) + m) * column, m + (gui::bindWidth(*tile) + m) * row});
        tile->onClick.connect([this, id = offer.id, itmd = offer.isSold.getITMD()] { openSearchOffer(id, itmd); });
        page->orderBook->add(tile, "");
    }
    const std::uint64_t buyable = MarketRules::buyableCount(reply.offers, playerId);
    page->btnBuy->setEnabled(buyable != 0);
    page->slider->setValue(0);
    page->slider->setMaximum(static_cast<float>(buyable));
    return true;
}

void MarketPlace::updateSfmlCanvas() {
    const auto page = m_search;
    if (!page)
        return;
    const gui::Vector2f canvas = page->sfmlCanvas->getSize();
    const MarketRules::ChartPlace place = MarketRules::chartPlace({canvas.x, canvas.y});
    m_priceChart.SetDimension(place.size);
    m_priceChart.SetPosition(place.position);
    m_priceChart.GenerateVertices();
    page->sfmlCanvas->setSize(page->sfmlCanvas->getSizeLayout());
    page->sfmlCanvas->clear(gui::Color(0, 0, 0, 0));
    page->sfmlCanvas->draw(m_priceChart);
    page->sfmlCanvas->display();
}

void MarketPlace::selectIt() {
    const auto page = m_search;
    if (!page)
        return;
    auto panel = MyScrollablePanel::create({"30%", "100%"});
    panel->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    auto picker = ItemTypePicker::create(4);
    picker->setSize({"100%", "100%"});
    panel->add(picker, "");
    // The panel holds the picker, which holds this handler.
    picker->onSelect.connect(
        [this, weakPanel = std::weak_ptr<MyScrollablePanel>(panel)](const std::shared_ptr<const ItemType>& type) {
            m_itmdSought.setIT(type);
            if (const auto p = weakPanel.lock())
                m_groupContent->remove(p);
            itmdSoughtChanged();
        });
    page->overlay = panel;
    m_groupContent->add(panel, "");
}

void MarketPlace::chooseQuality(const std::shared_ptr<ComboButton>& button,
                                std::optional<MetaDataItem::Quality> quality) {
    const auto page = m_search;
    if (!page)
        return;
    for (const ComboButton::Ptr& b : {page->btnNone, page->btnBronze, page->btnSilver, page->btnGold})
        b->setEnabled(true);
    button->setEnabled(false);
    m_itmdSought.m_metaData.m_quality = quality;
    itmdSoughtChanged();
}

void MarketPlace::openChooser(MarketRules::Chooser chooser, const std::shared_ptr<PictureTextWidget>& tile) {
    const auto page = m_search;
    if (!page)
        return;
    const gui::Group::Ptr form = page->groupFormDetailed;
    auto panel = MyScrollablePanel::create({"100%", "100%"});
    panel->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    const std::weak_ptr<MyScrollablePanel> weakPanel = panel;
    const std::weak_ptr<PictureTextWidget> weakBtn = tile;
    gui::Widget::Ptr last;
    for (const MarketRules::ChooserRow& row : MarketRules::chooserRows(chooser)) {
        auto line = gui::Panel::create({"100%", 50});
        line->getRenderer()->setBackgroundColor({0, 0, 0, 0});
        gui::Label::Ptr label;
        if (row.it) {
            auto visu = gui::Picture::create(PictureText::itemTexture(row.it));
            visu->setSize({gui::bindHeight(*visu), "100%"});
            visu->setPosition({gui::Layout("100%") - gui::bindWidth(*visu), 0});
            line->add(visu, "");
            label = outlineLabel(tr(row.it->getTypeEnum()));
            label->setSize({gui::Layout("100%") - gui::bindWidth(*visu), "100%"});
        } else {
            label = outlineLabel(tr("None"));
            label->setSize({"100%", "100%"});
        }
        label->setVerticalAlignment(gui::VerticalAlignment::Center);
        line->add(label, "");
        line->setPosition({0, last ? gui::bindBottom(last) : gui::Layout(0)});
        // The form holds the panel, which holds this handler: the form is held weakly.
        line->onClick.connect([this, weakBtn, weakPanel, weakForm = std::weak_ptr<gui::Group>(form), chooser, row] {
            if (const auto b = weakBtn.lock())
                b->setPictureText(row.it ? PictureText::fromItemTypeMetaData(ItemTypeMetaData(row.it)) : PictureText());
            MarketRules::applyChoice(m_itmdSought.m_metaData, chooser, row);
            if (const auto f = weakForm.lock())
                if (const auto p = weakPanel.lock())
                    f->remove(p);
            itmdSoughtChanged();
        });
        panel->add(line, "");
        last = line;
    }
    page->overlay = panel;
    form->add(panel, "");
}

void MarketPlace::onAmountText(const gui::String& text) {
    const auto page = m_search;
    if (!page)
        return;
    const gui::Slider& slider = *page->slider;
    const MarketRules::AmountFix fix = MarketRules::searchAmountRule(
        text, wholePart(slider.getMinimum()), wholePart(slider.getMaximum()), wholePart(slider.getValue()));
    if (fix.text)
        page->editBoxAmount->setText(*fix.text);
    if (fix.value)
        page->slider->setValue(static_cast<float>(*fix.value));
}

void MarketPlace::buySelected() {
    const auto page = m_search;
    if (!page)
        return;
    std::vector<MarketRules::Supply> supply;
    supply.reserve(m_saleOrders.size());
    for (const DataOffer& offer : m_saleOrders)
        supply.push_back({offer.sellerId, offer.isSold.getNb()});
    const auto takes =
        MarketRules::selectPurchase(supply, GameClient::get()->getId(), wholePart(page->slider->getValue()));
    if (!takes) {
        Reply::toastError(tr("You can't buy that much items"));
        return;
    }
    std::vector<DataOffer> records;
    records.reserve(takes->size());
    for (const MarketRules::Take& take : *takes) {
        const DataOffer& offer = m_saleOrders[take.index];
        records.push_back({offer.idOffer, offer.sellerId, ItemStack(offer.isSold.getITMD(), take.nb), offer.unitPrice});
    }
    openBuyMultipleOffers(records);
}

void MarketPlace::askPublicDemand() {
    setEnabled(false);
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::setPublicDemand(m_itmdSought),
        [this](const http::Response& r) {
            applyMarking(Page::Specific);
            // The reply is read: a refusal is not announced.
            const Reply::Acceptance done = Reply::accepted(r.text, MarketService::kSetPublicDemand);
            if (done.kind == Reply::Acceptance::Kind::Unusable)
                return Reply::failInGame();
            if (done.ok()) {
                if (I_ClientHost* host = GameClient::get()->getApplication())
                    host->broadcastAnnounce(tr("This item is now in the demand panel"));
            } else {
                Reply::toastRefusal(done.detail);
            }
            itmdSoughtChanged();
            return true;
        },
        200);
    GameClient::get()->request(lr);
}

void MarketPlace::openSearchOffer(std::uint64_t idOffer, const ItemTypeMetaData& itmd) {
    openOfferView(idOffer, [itmd](MarketPlace& market) { market.seeSpecificMarket(itmd); });
}
