// The price history through its reply and its opener: locked until the reply, the chart of the chosen type with its
// points and axes, bad members skipped, refused or unusable replies closing it, and the chart refitted whenever the
// window is sized.
#include "TradeFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/HistoryPricePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/PriceExpl.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

namespace {

using namespace market_test;

// Drives the price history window through a scripted client: a test queues or holds the reply of
// the price route, opens the panel with openHistory, and lets the queue settle before looking at
// the result. The panel asks for its prices as it opens, so the reply has to be scripted first.
// The tests then read back the numbers of the shown chart, the drawn texts, the captured log
// records and the count of closings, which the fixture raises from the panel's close signal.
const std::string kHistory = MarketService::kGetPriceHistory;

// Builds a usable reply with some bad members mixed in. The past prices of IRON_PLATE climb by
// half of base: 5, 10 and so on up to 45 for nine values and base 10.
json historyBody(std::size_t values = 9, float base = 10.f) {
    json past = json::array();
    for (std::size_t k = 0; k < values; ++k)
        past.push_back(static_cast<float>(k + 1) * base / 2.f);
    return {{"sever_time", {{"us", 5}}},
            {"current_item_values", {{"IRON_PLATE", 12}, {"COAL", 4}, {"NO_SUCH_ITEM", 1}}},
            {"base_values", {{"IRON_PLATE", base}, {"COAL", 5}, {"GEAR", "ten"}}},
            {"history_item_values", {{"IRON_PLATE", past}, {"GEAR", {1, {2}}}}}};
}

class PriceHistory : public TradeScene {
protected:
    // As the automatic-sale page opens it.
    HistoryPricePanel::Ptr openHistory(std::shared_ptr<const ItemType> type,
                                       gui::Layout2d size = gui::Layout2d{"80%", "80%"}) {
        auto panel = HistoryPricePanel::create(std::move(type));
        // Connected before the window opens, so that a close caused by the reply, handled during
        // settle(), is counted too.
        panel->onClose.connect([this] { ++closes; });
        openWindow(panel, panel->onClose, {.size = size});
        settle();
        return panel;
    }
    // The chart's width as its legend, placed at its right edge, shows it.
    static float chartWidth(const HistoryPricePanel& panel) {
        // Relies on the legend being the last text but one. With a single text or none the
        // subtraction wraps to a huge index, and at() throws instead of reading outside the list.
        const sf::Text& legend = panel.getChart().getTexts().at(panel.getChart().getTexts().size() - 2);
        return legend.getPosition().x + legend.getLocalBounds().width + 5.f;
    }

    int closes = 0;
    Logging::Capture capture;
};

TEST_F(PriceHistory, EscapeWhileTheRequestIsPendingDoesNothing) {
    client.hold(kHistory);
    const auto panel = openHistory("IRON_PLATE"_it);
    ASSERT_EQ(sentCount(kHistory), 1u);
    pressEscape(*panel);
    ASSERT_NE(panel->get("btnClose"), nullptr);
    click(*panel->get("btnClose"));
    EXPECT_TRUE(isLayer(panel));
    EXPECT_EQ(closes, 0);
    // Completes the held request by hand, picking the latest one sent to the route; up to here
    // both ways of closing had to be ignored.
    client.complete(indicesOf(kHistory).back(), 200, historyBody().dump());
    settle();
    EXPECT_TRUE(panel->onClose.isEnabled());
    pressEscape(*panel);
    EXPECT_FALSE(isLayer(panel));
    EXPECT_EQ(closes, 1);
}

TEST_F(PriceHistory, TheFirstTypeIsChartedAtOnceAndOthersOnChoice) {
    answer(kHistory, historyBody().dump());
    const auto panel = openHistory("IRON_PLATE"_it);
    ASSERT_TRUE(panel->getShownChart());
    const MarketRules::PriceChart& iron = *panel->getShownChart();
    ASSERT_EQ(iron.points.size(), 10u);
    // The nine past values take x 0 to 8, and the current value 12 follows at x 9.
    EXPECT_EQ(iron.points.back(), sf::Vector2f(9.f, 12.f));
    EXPECT_FLOAT_EQ(iron.xmax, 10.f);
    EXPECT_FLOAT_EQ(iron.xstep, 10.f);
    EXPECT_FLOAT_EQ(iron.ymin, 2.f);
    EXPECT_FLOAT_EQ(iron.ymax, 55.f);
    // A tenth of the axis: (55 - 2) / 10.
    EXPECT_FLOAT_EQ(iron.ystep, 5.3f);
    // The curve and the legend are drawn.
    EXPECT_FALSE(panel->getChart().getDataSetsVertexArrays().empty());
    const auto& texts = panel->getChart().getTexts();
    EXPECT_EQ(texts.at(texts.size() - 2).getString().toAnsiString(), tr("IRON_PLATE") + " " + tr("price"));

    const auto picker = panel->getItemTypeArea()->get<ItemTypePicker>("itemTypePicker");
    ASSERT_NE(picker, nullptr);
    // A type the reply did not list: a flat axis at 0, without a crash.
    picker->onSelect.emit(picker.get(), "PANTS"_it);
    ASSERT_TRUE(panel->getShownChart());
    EXPECT_EQ(panel->getShownChart()->points, (std::vector<sf::Vector2f>{{0.f, 0.f}}));
    EXPECT_FLOAT_EQ(panel->getShownChart()->ymax, 0.f);
    // The bad members were skipped with a Warning each.
    std::size_t warnings = 0;
    // Matching the route in the message keeps warnings about anything else out of the count.
    for (const Logging::Record& record : capture.records())
        warnings += record.level == Logging::Level::Warning && record.message.find(kHistory) != std::string::npos;
    EXPECT_EQ(warnings, 2u);
}

TEST_F(PriceHistory, OpenedWithoutATypeShowsTheChooserAndNoData) {
    answer(kHistory, historyBody().dump());
    const auto panel = openHistory(nullptr);
    ASSERT_EQ(panel->getItemTypeArea()->getWidgets().size(), 1u);
    EXPECT_FALSE(panel->getShownChart());
    // Either nothing was drawn or the first curve has no vertices; both count as no data.
    EXPECT_TRUE(panel->getChart().getDataSetsVertexArrays().empty() ||
                panel->getChart().getDataSetsVertexArrays().front().getVertexCount() == 0);
}

TEST_F(PriceHistory, RefusedOrUnusableRepliesCloseTheWindowWithTheirLogLine) {
    struct Case {
        std::string body;
        std::string log;
    };
    // Still a JSON object, but with one table gone; the last case is valid JSON that is no object
    // at all.
    json noBase = historyBody();
    noBase.erase("base_values");
    const Case cases[] = {
        {R"({"error": "Not logged in"})", "Error while fetching prices: Not logged in"},
        {noBase.dump(), "Error while fetching prices: "},
        {"[1]", "Error while fetching prices: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The fixture lives through the whole loop, so the windows and the count of the previous
        // case are dropped first.
        GuiManager::get().clear();
        closes = 0;
        answer(kHistory, c.body);
        const auto panel = openHistory("IRON_PLATE"_it);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(isLayer(panel));
        // The failure is logged, while the host receives no error message.
        EXPECT_TRUE(client.host().errors().empty());
        bool logged = false;
        for (const Logging::Record& record : capture.records())
            logged = logged || (record.level == Logging::Level::Error && record.message.rfind(c.log, 0) == 0);
        EXPECT_TRUE(logged) << c.log;
    }
}

TEST_F(PriceHistory, SizingTheWindowRefitsTheChartAtLeastAHundredPixels) {
    answer(kHistory, historyBody().dump());
    auto panel = openHistory("IRON_PLATE"_it);
    // The opener's size reached the override: the chart follows the canvas, not its first 200 pixels.
    const float canvas = panel->getCanvas()->getSize().x;
    ASSERT_GT(canvas, 200.f);
    EXPECT_NEAR(chartWidth(*panel), canvas, 1.f);

    panel->setSize({60, 60});
    // Makes sure the canvas really is narrower than the lower bound, without which the next check
    // would say nothing about it.
    ASSERT_LT(panel->getCanvas()->getSize().x, 100.f);
    EXPECT_NEAR(chartWidth(*panel), 100.f, 1.f);
}

TEST_F(PriceHistory, TheHelpButtonOpensThePriceExplanation) {
    answer(kHistory, historyBody().dump());
    const auto panel = openHistory(nullptr);
    ASSERT_NE(panel->get("btnHelp"), nullptr);
    click(*panel->get("btnHelp"));
    const auto help = topLayerOf<PriceExpl>();
    ASSERT_NE(help, nullptr);
    // Closes the explanation through its own signal; the history underneath has to stay open.
    help->onClose.emit(help.get());
    EXPECT_FALSE(isLayer(help));
    EXPECT_TRUE(isLayer(panel));
}

} // namespace
