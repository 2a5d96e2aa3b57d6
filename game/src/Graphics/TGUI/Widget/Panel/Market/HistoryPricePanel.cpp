#include "Graphics/TGUI/Widget/Panel/Market/HistoryPricePanel.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/PriceExpl.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Utils/common.hpp"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <utility>

HistoryPricePanel::HistoryPricePanel(std::shared_ptr<const ItemType> itSelected, const char* typeName,
                                     bool initRenderer)
    : CloseablePanel(typeName, initRenderer),
      m_chart({0.f, 0.f}, {200.f, 200.f}, *GuiManager::get().getFontSFML(FontEnum::DEJA_VU), tr("Time"), tr("Price")),
      m_itSelected(std::move(itSelected)) {
    setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
    const gui::Layout m("2%");

    auto title = gui::Label::create(tr("Price chart"));
    title->setRenderer(GuiManager::get().getTheme().getRenderer("LabelOutline"));
    title->setTextSize(2 * gui::getGlobalTextSize());
    title->setOrigin(0.5f, 0.f);
    title->setPosition({"50%", m});
    add(title, "");

    auto help = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0, 0});
    help->setPosition({gui::bindRight(title) + m, m});
    help->setSize({gui::bindHeight(*help), gui::bindHeight(title)});
    help->onClick.connect([] {
        auto page = PriceExpl::create();
        openWindow(page, page->onClose, {.size = gui::Layout2d{"50%", "50%"}});
    });
    add(help, "");

    const gui::Layout top = gui::bindBottom(title) + m;
    const gui::Layout height = gui::Layout("100%") - (gui::bindBottom(title) + m * 2);

    m_itemTypeArea = MyScrollablePanel::create();
    m_itemTypeArea->setRenderer(GuiManager::get().getTheme().getRenderer("ScrollablePanel"));
    m_itemTypeArea->setOrigin(0.5f, 0.f);
    m_itemTypeArea->setPosition({"25%", top});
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

    setEnabled(false);
}

HistoryPricePanel::~HistoryPricePanel() = default;

HistoryPricePanel::Ptr HistoryPricePanel::create(std::shared_ptr<const ItemType> itSelected) {
    auto panel = std::make_shared<HistoryPricePanel>(std::move(itSelected));
    // Its chain is owned by the window, which only exists as a shared pointer from here.
    panel->requestHistory();
    return panel;
}

void HistoryPricePanel::setSize(const gui::Layout2d& size) {
    CloseablePanel::setSize(size);
    if (!m_sfmlCanvas)
        return;
    const gui::Vector2f canvas = m_sfmlCanvas->getSize();
    m_chart.SetDimension(MarketRules::chartDimension({canvas.x, canvas.y}));
    m_chart.GenerateVertices();
    redraw();
}

void HistoryPricePanel::setEnabled(bool enabled) {
    onClose.setEnabled(enabled);
    for (const gui::Widget::Ptr& child : getWidgets())
        child->setEnabled(enabled);
}

void HistoryPricePanel::redraw() {
    m_sfmlCanvas->clear(gui::Color(0, 0, 0, 0));
    m_sfmlCanvas->draw(m_chart);
    m_sfmlCanvas->display();
}

void HistoryPricePanel::requestHistory() {
    LinkedRequests lr;
    lr.setOwner(weak_from_this());
    lr.addAsyncTask(
        MarketService::getPriceHistory(), [this](const http::Response& r) { return handleHistory(r.text); }, 200);
    GameClient::get()->request(lr);
}

bool HistoryPricePanel::handleHistory(const std::string& text) {
    setEnabled(true);
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal) {
        LOG_ERROR(logger, "Error while fetching prices: {}", body.detail);
        onClose.emit(this);
        return false;
    }
    MarketRules::PriceHistory values;
    std::string fault;
    if (!Reply::guard(MarketService::kGetPriceHistory, [&] {
            try {
                values = MarketRules::readPriceHistory(Reply::expectObject(body));
            } catch (const Reply::Malformed& e) {
                fault = e.what();
                throw;
            }
        })) {
        LOG_ERROR(logger, "Error while fetching prices: {}", fault);
        onClose.emit(this);
        return false;
    }
    m_history = std::move(values.history);
    m_current = std::move(values.current);
    m_base = std::move(values.base);

    auto picker = ItemTypePicker::create(4);
    picker->setSize({"100%", "100%"});
    picker->onSelect.connect([this](const std::shared_ptr<const ItemType>& itemType) { drawChart(itemType); });
    m_itemTypeArea->add(picker, "");
    if (m_itSelected)
        picker->onSelect.emit(picker.get(), m_itSelected);
    return true;
}

void HistoryPricePanel::drawChart(const std::shared_ptr<const ItemType>& itemType) {
    if (!itemType)
        return;
    const MarketRules::PriceChart chart = MarketRules::priceChart({m_history, m_current, m_base}, itemType);
    m_chart.setDataSet(PlotDataSet(chart.points, sf::Color::Black, tr(itemType->getTypeEnum()) + " " + tr("price")));
    m_chart.SetupAxes(chart.xmin, chart.xmax, chart.ymin, chart.ymax, chart.xstep, chart.ystep, sf::Color::Black);
    m_chart.GenerateVertices();
    redraw();
    m_shown = chart;
}
