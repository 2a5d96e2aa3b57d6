#pragma once

// The price history: the item-type chooser on the left, the chart of the chosen type's value over time on the
// right, against its base value. One request, sent by create, brings the values of every item type; choosing
// another type redraws from them.
//
// Contract:
// - Locked from create until the reply, onClose included: neither the close button nor Escape closes it. The
//   request goes through the window's scope (made in create): a closed or released window handles nothing. Its
//   help page opens through the scope and closes with it.
// - A refused or unusable reply closes it (onClose), with its log line and no toast. Reply members naming no item
//   type, or holding no number, are skipped.
// - Every setSize refits the chart to its canvas, at least 100 × 100 pixels. The opener sizes, centres and layers
//   it and removes its layer on onClose. The chart needs a GL context. Main thread.

#include "Graphics/SFML/Chart.hpp"
#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/WindowScope.hpp"

#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"

#include <gui/CanvasSFML.hpp>
#include <gui/Layout.hpp>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ItemType;

class HistoryPricePanel : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<HistoryPricePanel>;

    explicit HistoryPricePanel(std::shared_ptr<const ItemType> itSelected, const char* typeName = "HistoryPricePanel",
                               bool initRenderer = true);
    ~HistoryPricePanel() override;
    static Ptr create(std::shared_ptr<const ItemType> itSelected);

    using gui::Widget::setSize;
    // Sizes the panel and refits the chart.
    void setSize(const gui::Layout2d& size) override;
    // onClose and every direct child; the panel's own state stays.
    void setEnabled(bool enabled) override;

    // Read-only views for tests.
    const Chart& getChart() const { return m_chart; }
    // The chart last drawn for a type, none before the first.
    const std::optional<MarketRules::PriceChart>& getShownChart() const { return m_shown; }
    const gui::CanvasSFML::Ptr& getCanvas() const { return m_sfmlCanvas; }
    const MyScrollablePanel::Ptr& getItemTypeArea() const { return m_itemTypeArea; }

private:
    void requestHistory();
    void showHistory(MarketRules::PriceHistory& values);
    void drawChart(const std::shared_ptr<const ItemType>& itemType);
    void redraw();

    gui::CanvasSFML::Ptr m_sfmlCanvas;
    Chart m_chart;
    std::unordered_map<std::shared_ptr<const ItemType>, std::vector<float>> m_history;
    std::unordered_map<std::shared_ptr<const ItemType>, float> m_current;
    std::unordered_map<std::shared_ptr<const ItemType>, float> m_base;
    std::shared_ptr<const ItemType> m_itSelected;
    MyScrollablePanel::Ptr m_itemTypeArea;
    std::optional<MarketRules::PriceChart> m_shown;
    std::unique_ptr<WindowScope> m_scope;
};
