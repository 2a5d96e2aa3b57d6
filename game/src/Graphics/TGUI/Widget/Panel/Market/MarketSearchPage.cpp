// The market window's search page: one item with its metadata, its price chart or its order book of the first
// hundred offers, the amount slider spreading a purchase over several offers, the public demand, and the choosers
// of the advanced search.

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/I_ClientHost.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/SceneBase.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using makers::outlinedLabel;
using makers::textButton;
using makers::textSize;
using makers::wholePart;

using MarketRules::Page;

// Only the height is given by the caller; the width is bound to the tile's own height, so the tile
// stays square when the window is resized. It starts with an empty picture text, which later calls
// replace.
PictureTextWidget::Ptr squareTile(const gui::Layout& height) {
    auto tile = PictureTextWidget::create(PictureText());
    tile->setSize({gui::bindHeight(*tile), height});
    return tile;
}

} // namespace

// Builds a new page each time. The build steps go from left to right because each column is bound
// to the right edge of the one before, and the handlers are connected last because they copy
// widget pointers that the build steps fill in. An item without a type is treated like no item:
// the page opens and no search is sent.
void MarketPlace::seeSpecificMarket(std::optional<ItemTypeMetaData> itmdSelected) {
    showPage(Page::Specific);
    auto page = std::make_shared<SearchPage>();
    // Set before the page is built: updateSfmlCanvas and itmdSoughtChanged, both run further down,
    // find the page through this member and return at once when it is null.
    m_search = page;
    SearchPage& w = *page;

    w.btnViewAll = textButton(QM_TEXT_ID("View all offers"), "20%");
    w.btnViewAll->setOrigin(0.5f, 0.f);
    w.btnViewAll->setPosition({"15%", "2%"});
    m_groupContent->add(w.btnViewAll, "");
    buildSearchForms(w);
    buildChartOrderBook(w);
    buildBuySell(w);
    connectSearchPage(page);

    // Runs the button's own click handler, so the page opens on the order book with the canvas
    // hidden. This works only after connectSearchPage; before it, no handler is there to run and
    // both views would be visible on top of each other.
    w.btnOrderBook->onClick.emit(w.btnOrderBook.get(), gui::Vector2f{});
    // With no item no reply comes to set this button, so it starts disabled; showSearch enables it
    // once a reply holds something buyable.
    w.btnBuy->setEnabled(false);
    if (itmdSelected && itmdSelected->getIT()) {
        m_itmdSought = *itmdSelected;
        itmdSoughtChanged();
    }
    updateSfmlCanvas();
    fetchMoney("page");
}

void MarketPlace::buildSearchForms(SearchPage& w) {
    const gui::Layout m("2%");

    // The simple form: the item alone.
    w.groupFormSimple = gui::Group::create({"30%", "90%"});
    w.groupFormSimple->setPosition({0, "5%"});
    m_groupContent->add(w.groupFormSimple, "");
    w.itemVisu = squareTile("50%");
    w.itemVisu->setOrigin(0.5f, 0.5f);
    w.itemVisu->setPosition({"50%", "50%"});
    auto labelItemSought = outlinedLabel(tr("Item type sought"));
    labelItemSought->setOrigin(0.5f, 1.f);
    // The label's origin is its bottom edge, so this position puts it one margin above the tile.
    // The button below hangs on the tile's bottom edge in the same way, and the tile alone decides
    // where the three stand.
    labelItemSought->setPosition({"50%", gui::bindTop(w.itemVisu) - m});
    w.btnAdvancedResearch = textButton(QM_TEXT_ID("Advanced research"), "60%");
    w.btnAdvancedResearch->setOrigin(0.5f, 0.f);
    w.btnAdvancedResearch->setPosition({"50%", gui::bindBottom(w.itemVisu) + m});
    w.groupFormSimple->add(labelItemSought, "");
    w.groupFormSimple->add(w.itemVisu, "");
    w.groupFormSimple->add(w.btnAdvancedResearch, "");

    // The detailed form: type, quality, entity target, skin and dye, each button after the longest label, whichever
    // it is in the language shown.
    w.groupFormDetailed = gui::Group::create({"30%", "90%"});
    w.groupFormDetailed->setPosition({0, "10%"});
    w.groupFormDetailed->setVisible(false);
    m_groupContent->add(w.groupFormDetailed, "");
    auto labelItemType = outlinedLabel(tr("Item type") + " :");
    auto labelQuality = outlinedLabel(tr("Quality") + " :");
    auto labelEntityTarget = outlinedLabel(tr("Entity target") + " :");
    auto labelSkin = outlinedLabel(tr("Skin") + " :");
    auto labelDye = outlinedLabel(tr("Dye") + " :");
    // Built up as a chain of maxima: right edges at 90, 120 and 70 would start all buttons at 120.
    // The labels get their own positions only in rowLabel further down; a bound layout follows its
    // widgets when they move, so that order does no harm.
    gui::Layout minAlignX = gui::bindRight(labelItemType);
    for (const gui::Label::Ptr& label : {labelQuality, labelEntityTarget, labelSkin, labelDye})
        minAlignX = gui::bindMax(minAlignX, gui::bindRight(label));
    w.btnItemType = squareTile("15%");
    w.btnItemType->setPosition({minAlignX, m});
    w.btnNone = ComboButton::create(gui::String(tr("None")));
    w.btnNone->setSize({gui::bindHeight(*w.btnNone), "10%"});
    w.btnNone->setPosition({minAlignX, gui::bindBottom(w.btnItemType) + m});
    // A disabled quality button marks the chosen one, as in chooseQuality; the form is built with
    // None in that state.
    w.btnNone->setEnabled(false);
    w.groupFormDetailed->add(w.btnItemType, "");
    w.groupFormDetailed->add(w.btnNone, "");
    gui::Widget::Ptr previous = w.btnNone;
    // The list holds the addresses of the page's members, so the loop creates each button and
    // stores it in the page at once. Each one stands to the right of the previous, beginning after
    // None, and takes its top edge, which keeps the four on one row.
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
    // Here the previous widget serves as the vertical anchor: the first tile goes below the
    // quality row, the next ones below the tile before them.
    for (PictureTextWidget::Ptr* tile : {&w.btnEntityTarget, &w.btnSkin, &w.btnDye}) {
        *tile = squareTile("15%");
        (*tile)->setPosition({minAlignX, gui::bindBottom(previous) + m});
        w.groupFormDetailed->add(*tile, "");
        previous = *tile;
    }
    // Centres the label on its button's height: a button at 100 with height 60 and a label of
    // height 20 give 100 + (60 - 20) * 0.5 = 120. The button's left edge depends on the label's
    // right edge and the label's top on the button, but these are different axes, so the bindings
    // form no circle.
    const auto rowLabel = [&](gui::Label::Ptr label, const gui::Widget::Ptr& button) {
        label->setPosition({m, gui::bindTop(button) + (gui::bindHeight(button) - gui::bindHeight(label)) * 0.5f});
        w.groupFormDetailed->add(label, "");
    };
    rowLabel(labelItemType, w.btnItemType);
    rowLabel(labelQuality, w.btnNone);
    rowLabel(labelEntityTarget, w.btnEntityTarget);
    rowLabel(labelSkin, w.btnSkin);
    rowLabel(labelDye, w.btnDye);
    w.btnSimpleResearch = textButton(QM_TEXT_ID("Simple research"), "50%");
    w.btnSimpleResearch->setOrigin(0.5f, 0.f);
    w.btnSimpleResearch->setPosition({"50%", gui::bindBottom(w.btnDye) + m});
    w.groupFormDetailed->add(w.btnSimpleResearch, "");

    // The toolkit has no separator line: a thin panel of the theme's separator colour.
    auto separator = gui::Panel::create({2, "90%"});
    separator->getRenderer()->setBackgroundColor(
        GuiManager::get().getTheme().getRenderer("SeparatorLine")->getProperty("Color").getColor());
    // The panel is two pixels wide; borders would take that width from the background colour,
    // which is what draws the line.
    separator->getRenderer()->setBorders({0, 0, 0, 0});
    // Bound to the detailed form, yet right for both: the two forms start at the left edge with
    // the same width of 30%.
    separator->setPosition({gui::bindRight(w.groupFormDetailed), "5%"});
    m_groupContent->add(separator, "");
}

void MarketPlace::buildChartOrderBook(SearchPage& w) {
    const gui::Layout m("2%");
    // The middle column: 40% between the forms and the purchase column, which take 30% each.
    w.groupChartOrderBook = gui::Group::create({"40%", "100%"});
    w.groupChartOrderBook->setPosition({gui::bindRight(w.groupFormSimple), 0});
    m_groupContent->add(w.groupChartOrderBook, "");
    w.btnChart = textButton(QM_TEXT_ID("Chart"), "35%");
    w.btnChart->setPosition({"55%", m});
    w.btnOrderBook = textButton(QM_TEXT_ID("Order book"), "35%");
    w.btnOrderBook->setPosition({"10%", m});
    w.btnWantToBuy = textButton(QM_TEXT_ID("I want to buy this item"), "50%");
    w.btnWantToBuy->setOrigin(0.5f, 1.f);
    w.btnWantToBuy->setPosition({"50%", gui::Layout("100%") - m});
    // Stays hidden until showSearch gets a reply with no offer at all.
    w.btnWantToBuy->setVisible(false);
    w.sfmlCanvas = gui::CanvasSFML::create({"90%", "80%"});
    w.sfmlCanvas->setPosition({"5%", "10%"});
    w.orderBook = MyScrollablePanel::create({"90%", "80%"});
    // The same rectangle as the canvas: the two views lie on top of each other, and the showView
    // handler in connectSearchPage keeps one of them visible.
    w.orderBook->setPosition({"5%", "10%"});
    // The widgets have different pointer types, from which a plain braced list could not deduce
    // one element type; naming the list's type converts them all to the common base.
    for (const gui::Widget::Ptr& widget :
         std::initializer_list<gui::Widget::Ptr>{w.btnChart, w.btnOrderBook, w.btnWantToBuy, w.sfmlCanvas, w.orderBook})
        w.groupChartOrderBook->add(widget, "");
}

void MarketPlace::buildBuySell(SearchPage& w) {
    const gui::Layout m("2%");
    w.groupBuySell = gui::Group::create({"30%", "100%"});
    w.groupBuySell->setPosition({gui::bindRight(w.groupChartOrderBook), 0});
    m_groupContent->add(w.groupBuySell, "");
    w.editBoxAmount = gui::EditBox::create();
    // The stepper's buttons step the slider's whole part; the box shows it.
    makers::SliderStepper stepper =
        makers::sliderStepper(1, 100, textSize() * 2.f, [box = w.editBoxAmount.get()](std::uint64_t amount) {
            box->setText(std::to_string(amount));
        });
    w.slider = stepper.slider;
    w.btnLess = stepper.less;
    w.btnMore = stepper.more;
    w.slider->setSize({"85%", textSize() * 2.f});
    w.slider->setOrigin(0.5f, 0.5f);
    w.slider->setPosition({"50%", "50%"});
    w.editBoxAmount->setRenderer(GuiManager::get().getTheme().getRenderer("EditBox"));
    w.editBoxAmount->setDefaultText(tr("Number"));
    w.editBoxAmount->setInputValidator(gui::EditBox::Validator::UInt);
    w.editBoxAmount->setMaximumCharacters(50);
    // Makes the box agree with the slider from the start. The text handler is connected only
    // later, so this first text does not pass through onAmountText.
    w.editBoxAmount->setText(std::to_string(wholePart(w.slider->getValue())));
    w.editBoxAmount->setSize({"40%", textSize() * 1.5f});
    w.editBoxAmount->setOrigin(0.5f, 0.5f);
    w.btnLess->setOrigin(1.f, 1.f);
    w.btnMore->setOrigin(0.f, 1.f);
    // The box takes its height on the page from the less button, while that button takes its
    // horizontal place from the box. As each direction depends on the other widget only once, the
    // layout can be resolved; binding both ways on one axis would make a circle.
    w.editBoxAmount->setPosition(
        {gui::bindPosX(w.slider), gui::bindTop(w.btnLess) + gui::bindHeight(w.btnLess) * 0.5f});
    w.btnLess->setPosition({gui::bindLeft(w.editBoxAmount) - m, gui::bindTop(w.slider) - m});
    w.btnMore->setPosition({gui::bindRight(w.editBoxAmount) + m, gui::bindTop(w.slider) - m});
    w.btnBuy = textButton(QM_TEXT_ID("Buy"), "50%");
    w.btnBuy->setOrigin(0.5f, 0.f);
    w.btnBuy->setPosition({"50%", gui::bindBottom(w.slider) + m * 2});
    w.btnMakeOffer = textButton(QM_TEXT_ID("Make an offer"), "50%");
    w.btnMakeOffer->setOrigin(0.5f, 0.f);
    w.btnMakeOffer->setPosition({"50%", gui::bindBottom(w.btnBuy) + m * 2});
    for (const gui::Widget::Ptr& widget : std::initializer_list<gui::Widget::Ptr>{w.slider, w.editBoxAmount, w.btnLess,
                                                                                  w.btnMore, w.btnBuy, w.btnMakeOffer})
        w.groupBuySell->add(widget, "");
}

void MarketPlace::connectSearchPage(const std::shared_ptr<SearchPage>& page) {
    // The handlers live in the page's own widgets: they reach the window through `this` and the page's widgets
    // through the page, which the window holds while they can be clicked.
    SearchPage& w = *page;
    w.btnViewAll->onClick.connect([this] { seeAllMarket(0); });
    // The canvas is sized in percent of this group, while the chart is drawn for a size in pixels,
    // so a resize needs a new drawing.
    w.groupChartOrderBook->onSizeChange.connect([this] { updateSfmlCanvas(); });
    w.itemVisu->onClick.connect([this] { selectIt(); });
    w.btnItemType->onClick.connect([this] { selectIt(); });
    w.btnNone->onClick.connect([this, button = w.btnNone.get()] { chooseQuality(*button, std::nullopt); });
    // Each handler is stored in its own button, so it keeps a raw pointer: a shared one would make
    // the button own itself and never be freed.
    for (auto [button, quality] :
         {std::pair{w.btnBronze, QualityEnum::BRONZE}, std::pair{w.btnSilver, QualityEnum::SILVER},
          std::pair{w.btnGold, QualityEnum::GOLD}})
        button->onClick.connect(
            [this, b = button.get(), quality = quality] { chooseQuality(*b, MetaDataItem::Quality{quality}); });
    for (auto [tile, chooser] :
         {std::pair{w.btnEntityTarget, MarketRules::Chooser::EntityTarget},
          std::pair{w.btnSkin, MarketRules::Chooser::Skin}, std::pair{w.btnDye, MarketRules::Chooser::Dye}})
        tile->onClick.connect([this, t = tile.get(), chooser = chooser] { openChooser(chooser, *t); });
    // Captures the page by reference, not by shared pointer. The page holds the buttons and the
    // buttons hold the handlers with their copy of this lambda, so a shared pointer here would
    // close a ring and keep the page alive.
    const auto showForm = [&w](bool detailed) {
        w.groupFormSimple->setVisible(!detailed);
        w.groupFormDetailed->setVisible(detailed);
    };
    w.btnAdvancedResearch->onClick.connect([this, showForm] {
        showForm(true);
        itmdSoughtChanged();
    });
    w.btnSimpleResearch->onClick.connect([this, showForm] {
        // Drops the whole metadata and keeps the item type, so the simple form does not go on
        // searching with a quality or another choice that it does not show. It must come before
        // itmdSoughtChanged, which sends what is stored.
        m_itmdSought.m_metaData = MetaDataItem();
        showForm(false);
        itmdSoughtChanged();
    });
    w.editBoxAmount->onTextChange.connect([this](const gui::String& text) { onAmountText(text); });
    w.btnBuy->onClick.connect([this] { buySelected(); });
    w.btnMakeOffer->onClick.connect([this] { seeMakeOffer(std::nullopt); });
    // The button of the view on display is disabled, so at any time just the other view can be
    // chosen.
    const auto showView = [&w](bool chart) {
        w.sfmlCanvas->setVisible(chart);
        w.orderBook->setVisible(!chart);
        w.btnChart->setEnabled(!chart);
        w.btnOrderBook->setEnabled(chart);
    };
    w.btnChart->onClick.connect([showView] { showView(true); });
    w.btnOrderBook->onClick.connect([showView] { showView(false); });
    w.btnWantToBuy->onClick.connect([this] { askPublicDemand(); });
}

// Every change of the item sought ends here: callers change m_itmdSought first, then call this to
// refresh the tiles of both forms, empty the book and ask for prices and offers again. The reply
// goes on to showSearch. Without a type the book stays empty, buying stays off and nothing is
// sent.
void MarketPlace::itmdSoughtChanged() {
    const auto page = m_search;
    if (!page)
        return;
    const bool hasType = m_itmdSought.getIT() != nullptr;
    const PictureText tile = hasType ? PictureText::fromItemTypeMetaDataWithName(m_itmdSought) : PictureText();
    page->itemVisu->setPictureText(tile);
    page->btnItemType->setPictureText(tile);
    // The book of the previous search goes: nothing is bought from it until the new one came.
    page->orderBook->removeAllWidgets();
    m_saleOrders.clear();
    page->btnBuy->setEnabled(false);
    if (!hasType)
        return;
    // Of the kind "search": the reply of an older search is dropped. The page is held weakly: another page may
    // replace it before the reply.
    m_scope->ask<MarketRules::SearchReply>(
        {.route = MarketService::kGetPricesAndOffersFor,
         .send =
             [itmd = m_itmdSought] {
                 // Only one batch of offers is asked for, so the book, the slider's maximum and a
                 // purchase from this page cover the offers of that batch, even when more are on
                 // sale. The item was copied into the lambda and does not follow later changes of
                 // m_itmdSought.
                 return MarketService::getPricesAndOffersFor(0, static_cast<unsigned>(kMaxOffersPerPage), itmd);
             },
         .read = [](const Reply::Body& body) { return MarketRules::readSearch(Reply::expectObject(body)); },
         .done =
             [this, weakPage = std::weak_ptr<SearchPage>(page)](MarketRules::SearchReply& reply) {
                 // A successful lock is not enough: an older page may still be held somewhere
                 // after a new one took its place, so the reply is shown only if its page is still
                 // the current one.
                 if (const auto shown = weakPage.lock(); shown && shown == m_search)
                     showSearch(*shown, reply);
             },
         .failure = WindowScope::Failure::LogOnly,
         .kind = "search"});
}

void MarketPlace::showSearch(SearchPage& page, const MarketRules::SearchReply& reply) {
    page.btnWantToBuy->setVisible(reply.nbTotal == 0);

    std::vector<sf::Vector2f> points;
    points.reserve(reply.history.size());
    // The index serves as the horizontal coordinate, so prices are evenly spaced: a history of 5,
    // 7, 6 becomes the points (0, 5), (1, 7) and (2, 6).
    for (std::size_t k = 0; k < reply.history.size(); ++k)
        points.emplace_back(static_cast<float>(k), reply.history[k]);
    m_priceChart.setDataSet(PlotDataSet(std::move(points), sf::Color::Black, ""));
    const MarketRules::ChartAxes axes = MarketRules::chartAxes(reply.history);
    m_priceChart.SetupAxes(axes.xMin, axes.xMax, axes.yMin, axes.yMax, axes.xStep, axes.yStep, sf::Color::Black);
    // Has to follow the new data and axes: the canvas keeps its last picture until it is drawn
    // again.
    updateSfmlCanvas();

    page.orderBook->removeAllWidgets();
    m_saleOrders.clear();
    const gui::Layout m("2%");
    // The width left after one margin on each side and one between neighbours. With four tiles per
    // row, for example, (100% - 5 * 2%) / 4 = 22.5%, and the tiles begin at 2%, 26.5%, 51% and
    // 75.5%, which leaves the last 2% free.
    const gui::Layout side = (gui::Layout("100%") - m * static_cast<float>(MarketRules::kBookTilesPerRow + 1)) /
                             static_cast<float>(MarketRules::kBookTilesPerRow);
    const std::uint64_t playerId = GameClient::get()->getId();
    for (std::size_t i = 0; i < reply.offers.size(); ++i) {
        const MarketRules::SearchOffer& offer = reply.offers[i];
        // Kept in the same order as the reply. buySelected reads this list later, when the reply
        // itself is gone.
        m_saleOrders.push_back({offer.id, offer.sellerId, offer.isSold, offer.unitPrice});
        auto tile = PictureTextWidget::create(PictureText::fromOffer(offer.isSold, offer.unitPrice));
        tile->setSize({side, gui::bindWidth(*tile)});
        const auto column = static_cast<float>(i % MarketRules::kBookTilesPerRow);
        const auto row = static_cast<float>(i / MarketRules::kBookTilesPerRow);
        tile->setPosition({m + (gui::bindWidth(*tile) + m) * column, m + (gui::bindWidth(*tile) + m) * row});
        // The id and the metadata are copied because the click comes long after the reply has been
        // destroyed.
        tile->onClick.connect([this, id = offer.id, itmd = offer.isSold.getITMD()] { openSearchOffer(id, itmd); });
        page.orderBook->add(tile, "");
    }
    const std::uint64_t buyable = MarketRules::buyableCount(reply.offers, playerId);
    page.btnBuy->setEnabled(buyable != 0);
    // Resets the amount before the new maximum is set. Otherwise 40 chosen for the last item would
    // remain selected for a new one with 60 buyable, since a higher maximum leaves the value
    // alone.
    page.slider->setValue(0);
    page.slider->setMaximum(static_cast<float>(buyable));
}

void MarketPlace::updateSfmlCanvas() {
    const auto page = m_search;
    if (!page)
        return;
    const gui::Vector2f canvas = page->sfmlCanvas->getSize();
    // The size and position in the canvas must be set before the vertices are generated, as these
    // are computed from them.
    const MarketRules::ChartPlace place = MarketRules::chartPlace({canvas.x, canvas.y});
    m_priceChart.SetDimension(place.size);
    m_priceChart.SetPosition(place.position);
    m_priceChart.GenerateVertices();
    // Passes the layout, not the size in pixels: the canvas stays bound to its group in percent
    // and goes on following the window.
    page->sfmlCanvas->setSize(page->sfmlCanvas->getSizeLayout());
    // Clearing to full transparency removes the previous chart and lets the background show
    // through. The canvas shows the new drawing only after display.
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
    panel->add(picker, "itemTypePicker");
    // The panel holds the picker, which holds this handler.
    picker->onSelect.connect(
        [this, weakPanel = std::weak_ptr<MyScrollablePanel>(panel)](const std::shared_ptr<const ItemType>& type) {
            m_itmdSought.setIT(type);
            if (const auto p = weakPanel.lock())
                m_groupContent->remove(p);
            itmdSoughtChanged();
        });
    page->overlay = panel;
    m_groupContent->add(panel, "spItemType");
}

// The four buttons act as one choice: all are enabled, then the clicked one is disabled, so
// exactly one is marked and cannot be clicked twice in a row. The button passed must therefore be
// one of these four. An empty quality is the None button and clears the stored one.
void MarketPlace::chooseQuality(ComboButton& button, std::optional<MetaDataItem::Quality> quality) {
    const auto page = m_search;
    if (!page)
        return;
    for (const ComboButton::Ptr& b : {page->btnNone, page->btnBronze, page->btnSilver, page->btnGold})
        b->setEnabled(true);
    button.setEnabled(false);
    m_itmdSought.m_metaData.m_quality = quality;
    itmdSoughtChanged();
}

// Lays a list over the detailed form, one line per row of the chooser. The handlers keep the
// tile's address, so the tile must live as long as the panel; both are held by the same form.
void MarketPlace::openChooser(MarketRules::Chooser chooser, PictureTextWidget& tile) {
    const auto page = m_search;
    if (!page)
        return;
    const gui::Group::Ptr form = page->groupFormDetailed;
    auto panel = MyScrollablePanel::create({"100%", "100%"});
    panel->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    const std::weak_ptr<MyScrollablePanel> weakPanel = panel;
    gui::Widget::Ptr last;
    for (const MarketRules::ChooserRow& row : MarketRules::chooserRows(chooser)) {
        auto line = gui::Panel::create({"100%", 50});
        line->getRenderer()->setBackgroundColor({0, 0, 0, 0});
        gui::Label::Ptr label;
        // A row without an item type is the None choice: it has no picture, its label fills the
        // line, and clicking it blanks the tile.
        if (row.it) {
            auto visu = gui::Picture::create(PictureText::itemTexture(row.it));
            visu->setSize({gui::bindHeight(*visu), "100%"});
            visu->setPosition({gui::Layout("100%") - gui::bindWidth(*visu), 0});
            line->add(visu, "");
            label = outlinedLabel(tr(row.it->getTypeEnum()));
            label->setSize({gui::Layout("100%") - gui::bindWidth(*visu), "100%"});
        } else {
            label = outlinedLabel(tr("None"));
            label->setSize({"100%", "100%"});
        }
        label->setVerticalAlignment(gui::VerticalAlignment::Center);
        line->add(label, "labelChoice");
        // The first line has nothing above it and starts at 0; the next ones hang on the line
        // before, at 50, 100 and so on.
        line->setPosition({0, last ? gui::bindBottom(last) : gui::Layout(0)});
        // The form holds the panel and the tile, and the panel this handler: the panel is kept while it runs.
        line->onClick.connect([this, button = &tile, weakPanel, f = form.get(), chooser, row] {
            // The tile is updated here because itmdSoughtChanged refreshes only the two item type
            // tiles.
            button->setPictureText(row.it ? PictureText::fromItemTypeMetaData(ItemTypeMetaData(row.it))
                                          : PictureText());
            MarketRules::applyChoice(m_itmdSought.m_metaData, chooser, row);
            if (const auto p = weakPanel.lock())
                f->remove(p);
            itmdSoughtChanged();
        });
        panel->add(line, "");
        last = line;
    }
    page->overlay = panel;
    form->add(panel, "spChooser");
}

void MarketPlace::onAmountText(const gui::String& text) {
    const auto page = m_search;
    if (!page)
        return;
    const gui::Slider& slider = *page->slider;
    // The slider's range and value are read before anything is changed, and the rule answers with
    // a corrected text, a new slider value, both or neither. An absent part leaves its widget
    // untouched, which matters because the slider writes into this box and an edit of the box ends
    // up here again.
    const MarketRules::AmountFix fix = MarketRules::searchAmountRule(
        text, wholePart(slider.getMinimum()), wholePart(slider.getMaximum()), wholePart(slider.getValue()));
    if (fix.text)
        page->editBoxAmount->setText(*fix.text);
    if (fix.value)
        page->slider->setValue(static_cast<float>(*fix.value));
}

// Turns the chosen amount into parts of the offers in the book and hands them to the purchase of
// several offers. If the amount cannot be met, a toast says so and nothing is opened.
void MarketPlace::buySelected() {
    const auto page = m_search;
    if (!page)
        return;
    std::vector<MarketRules::Supply> supply;
    supply.reserve(m_saleOrders.size());
    // One entry per offer in the same order, so the index in each take points back into
    // m_saleOrders.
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
        // Keeps the offer's id, seller and unit price but replaces its number by the part taken.
        // If 8 are wanted from offers of 5 and 10 and the takes are 5 and 3, two records with 5
        // and 3 items result, each at its own price.
        records.push_back({offer.idOffer, offer.sellerId, ItemStack(offer.isSold.getITMD(), take.nb), offer.unitPrice});
    }
    openBuyMultipleOffers(records);
}

void MarketPlace::askPublicDemand() {
    m_scope->ask<bool>({.route = MarketService::kSetPublicDemand,
                        .send = [itmd = m_itmdSought] { return MarketService::setPublicDemand(itmd); },
                        .read = MarketRules::acceptedBody,
                        .done =
                            [this](bool&) {
                                // The announcement needs the host; without one it is skipped and
                                // the search is still renewed.
                                if (I_ClientHost* host = GameClient::get()->getApplication())
                                    host->broadcastAnnounce(tr("This item is now in the demand panel"));
                                // Searches for the item sought at this moment, which may differ
                                // from the one the demand was sent for, as the sending lambda has
                                // its own copy.
                                itmdSoughtChanged();
                            },
                        // A refusal is toasted, not announced; the search is asked again as after a demand taken.
                        .failed =
                            [this](const Reply::Body& body) {
                                // Other kinds of failure do not renew the search; the page stays
                                // as it was.
                                if (body.kind == Reply::Kind::Refusal)
                                    itmdSoughtChanged();
                            }});
}

void MarketPlace::openSearchOffer(std::uint64_t idOffer, const ItemTypeMetaData& itmd) {
    // The callback reopens the search page on the clicked offer's own metadata. It does not return
    // to the earlier search, which may have been for the type alone. It holds its own copy, since
    // the reference belongs to the caller.
    openOfferView(idOffer, [itmd](MarketPlace& market) { market.seeSpecificMarket(itmd); });
}
