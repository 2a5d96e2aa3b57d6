/*
 * Shows the price history of an item type as a chart, with an item picker on the left and the
 * chart on the right. create() attaches the scope and requests the history once; showHistory()
 * keeps the reply and adds the picker, whose selection drives drawChart(). Every later selection
 * is drawn from the stored data without a new request. The chart is drawn into an off-screen
 * canvas, so a change of data or of size has to rebuild its vertices and then go through redraw().
 */
#include "Graphics/TGUI/Widget/Panel/Market/HistoryPricePanel.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/PriceExpl.hpp"
#include "Graphics/TGUI/Widget/WidgetMakers.hpp"
#include "Item/ItemType.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <utility>

// The selected type may be null, in which case the chart stays empty until the user picks one. The
// chart's 200 by 200 size is provisional: setSize() replaces it with one derived from the canvas.
HistoryPricePanel::HistoryPricePanel(std::shared_ptr<const ItemType> itSelected, const char* typeName,
                                     bool initRenderer)
    : CloseablePanel(typeName, initRenderer),
      m_chart({0.f, 0.f}, {200.f, 200.f}, *GuiManager::get().getFontSFML(FontEnum::DEJA_VU), tr("Time"), tr("Price")),
      m_itSelected(std::move(itSelected)) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    const gui::Layout m("2%");

    auto title = makers::outlinedLabel(tr("Price chart"));
    title->setTextSize(2 * gui::getGlobalTextSize());
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m});
    add(title, "");

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0, 0});
    help->setPosition({gui::bindRight(title) + m, m});
    help->setSize({gui::bindHeight(*help), gui::bindHeight(title)});
    // m_scope is still null while this is connected; it is read at the click, after create() has
    // set it.
    help->onClick.connect([this] { m_scope->open(PriceExpl::create(), WindowKind::SmallHelpPage); });
    add(help, "btnHelp");

    const gui::Layout top = gui::bindBottom(title) + m;
    // Leaves one margin between the title and the content and one below the content, since the
    // content starts at the title's bottom plus one margin.
    const gui::Layout height = gui::Layout("100%") - (gui::bindBottom(title) + m * 2);

    m_itemTypeArea = MyScrollablePanel::create();
    m_itemTypeArea->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    m_itemTypeArea->setOrigin(0.5f, 0.f);
    m_itemTypeArea->setPosition({"25%", top});
    // Centred at 25% with a width of 45%, the picker area covers 2.5% to 47.5%; the canvas,
    // centred at 75%, covers 52.5% to 97.5%, which leaves the middle to the separator.
    m_itemTypeArea->setSize({"45%", height});
    add(m_itemTypeArea, "");

    auto separator = gui::SeparatorLine::create();
    separator->setOrigin(0.5f, 0.f);
    separator->setPosition({"50%", top});
    separator->setSize({2, height});
    add(separator, "");

    m_sfmlCanvas = gui::CanvasSFML::create({"45%", height});
    m_sfmlCanvas->setOrigin(0.5f, 0.f);
    m_sfmlCanvas->setPosition({"75%", top});
    add(m_sfmlCanvas, "");
}

HistoryPricePanel::~HistoryPricePanel() = default;

HistoryPricePanel::Ptr HistoryPricePanel::create(std::shared_ptr<const ItemType> itSelected) {
    auto panel = std::make_shared<HistoryPricePanel>(std::move(itSelected));
    // Busy disables onClose with the children (setEnabled).
    panel->m_scope = std::make_unique<WindowScope>(panel, panel->onClose);
    // Comes after the scope is set, because the request goes through it.
    panel->requestHistory();
    return panel;
}

// The base class resizes first: the canvas size is relative to the panel, so reading it earlier
// would give the old one.
void HistoryPricePanel::setSize(const gui::Layout2d& size) {
    CloseablePanel::setSize(size);
    // The canvas is the last widget the constructor makes; until it exists there is nothing to
    // redraw.
    if (!m_sfmlCanvas)
        return;
    const gui::Vector2f canvas = m_sfmlCanvas->getSize();
    m_chart.SetDimension(MarketRules::chartDimension({canvas.x, canvas.y}));
    // The vertices depend on the dimension, so they are rebuilt before the canvas is drawn again.
    m_chart.GenerateVertices();
    redraw();
}

void HistoryPricePanel::setEnabled(bool enabled) {
    onClose.setEnabled(enabled);
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

void HistoryPricePanel::redraw() {
    // Cleared to full transparency, so the previous chart is gone and the panel shows through.
    // Nothing appears until display() is called.
    m_sfmlCanvas->clear(gui::Color(0, 0, 0, 0));
    m_sfmlCanvas->draw(m_chart);
    m_sfmlCanvas->display();
}

void HistoryPricePanel::requestHistory() {
    m_scope->ask<MarketRules::PriceHistory>(
        {.route = MarketService::kGetPriceHistory,
         .send = [] { return MarketService::getPriceHistory(); },
         .read = [](const Reply::Body& body) { return MarketRules::readPriceHistory(Reply::expectObject(body)); },
         .done = [this](MarketRules::PriceHistory& values) { showHistory(values); },
         .failure = WindowScope::Failure::LogOnly,
         // Once idle, so that onClose is enabled again.
         .failed =
             [this](const Reply::Body& body) {
                 LOG_ERROR(logger, "Error while fetching prices: {}", body.detail);
                 onClose.emit(this);
             }});
}

// The three data sets are moved into members before the picker is added, because a selection makes
// drawChart() read them at once. The reply object is left emptied.
void HistoryPricePanel::showHistory(MarketRules::PriceHistory& values) {
    m_history = std::move(values.history);
    m_current = std::move(values.current);
    m_base = std::move(values.base);

    auto picker = ItemTypePicker::create(4);
    picker->setSize({"100%", "100%"});
    picker->onSelect.connect([this](const std::shared_ptr<const ItemType>& itemType) { drawChart(itemType); });
    m_itemTypeArea->add(picker, "itemTypePicker");
    // Emits the picker's own signal, so the initial type takes the same path as a click. This has
    // to follow the connect above, or the chart would not be drawn.
    if (m_itSelected)
        picker->onSelect.emit(picker.get(), m_itSelected);
}

// Computes points and axis bounds from the stored prices; a null type leaves the current chart as
// it is.
void HistoryPricePanel::drawChart(const std::shared_ptr<const ItemType>& itemType) {
    if (!itemType)
        return;
    const MarketRules::PriceChart chart = MarketRules::priceChart({m_history, m_current, m_base}, itemType);
    m_chart.setDataSet(PlotDataSet(chart.points, sf::Color::Black, tr(itemType->getTypeEnum()) + " " + tr("price")));
    m_chart.SetupAxes(chart.xmin, chart.xmax, chart.ymin, chart.ymax, chart.xstep, chart.ystep, sf::Color::Black);
    // Data set and axes are both in place before the vertices are generated, so that the drawing
    // matches the new bounds.
    m_chart.GenerateVertices();
    redraw();
    m_shown = chart;
}
