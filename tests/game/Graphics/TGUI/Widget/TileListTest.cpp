// The tile list template over a toy element: geometry, hit test, click and double-click scripts per
// selection mode, refreshes, the pulse and the edge arrows.
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Graphics/TGUI/Widget/ListPictureTextWidget.hpp"

#include <gui/RecordingRenderTarget.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

// An element: tiles of one group count as the same item.
struct Toy {
    // The identity of the item: both comparison hooks of the list look at this alone.
    int group;
    // The place the tile had when it was built. It tells tiles of one group apart in the log and
    // stays with the tile when others are removed.
    int id;
};

// Makes the template concrete for the tests. The selection hooks write into a log owned by the
// caller, where the fixture's signal handlers write as well, so one vector shows the order of
// hooks and signals.
class ToyList : public ListPictureTextWidget<Toy> {
public:
    ToyList(ListExtensionSide side, unsigned n, ListSelectionType type, std::vector<std::string>& log)
        : ListPictureTextWidget<Toy>(side, n, type, "ToyList", true), m_log(log) {}
    // Returns null, so a ToyList cannot be used where widgets get copied.
    gui::Widget::Ptr clone() const override { return nullptr; }

    // Opens the protected click memory to the tests, which check that it stays short and is
    // emptied by a double click.
    std::size_t rememberedClicks() const { return m_listSavePosClick.size(); }

    // Builds unselected, unhighlighted tiles with ids counted from 0: the groups {7, 7, 8} give
    // (7, 0), (7, 1) and (8, 2).
    static std::vector<Displayed> tiles(const std::vector<int>& groups) {
        std::vector<Displayed> out;
        for (std::size_t i = 0; i < groups.size(); ++i)
            out.push_back({Toy{groups[i], static_cast<int>(i)}, false, false, PictureText()});
        return out;
    }

protected:
    bool canKeepSelected(const Toy& lhs, const Toy& rhs) const override { return lhs.group == rhs.group; }
    bool isSameAs(const Toy& lhs, const Toy& rhs) const override { return lhs.group == rhs.group; }
    // Hooks log the id, while the index signal logs the position; the two differ once a tile has
    // been removed.
    void onSelected(Displayed& d) override { m_log.push_back("sel " + std::to_string(d.data.id)); }
    void onUnselected(Displayed& d) override { m_log.push_back("unsel " + std::to_string(d.data.id)); }

private:
    std::vector<std::string>& m_log;
};

// Theme section "MyScrollablePanel": border 1 and padding 4, so the inner area is the size less 10.
constexpr float outline = 5;

// Places one list at (20, 30) in the gui and turns content positions into screen points, so that
// the tests click where a user would. Every hook and signal of the list ends up in m_log in the
// order it happened. Tests that need separate clicks call wait() between them, since time does not
// pass on its own here.
class TileListTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_gui.setSize({1200, 800});
        m_gui.setDrawingUpdatesTime(false);
    }

    std::shared_ptr<ToyList> makeList(ListExtensionSide side, unsigned n, ListSelectionType type, gui::Vector2f size,
                                      const std::vector<int>& groups) {
        // Built with make_shared because the hook log has to be passed to the constructor.
        auto list = std::make_shared<ToyList>(side, n, type, m_log);
        list->setPosition({20, 30});
        list->setSize(size);
        m_gui.add(list);
        list->resynchro(ToyList::tiles(groups));
        // Connected after the first resynchro, so filling the list cannot put signal entries into
        // the log.
        list->onSelectIndex.connect([this](std::uint64_t i) { m_log.push_back("index " + std::to_string(i)); });
        list->onSelectionChanged.connect([this] { m_log.push_back("changed"); });
        return list;
    }

    // The screen point of a content position.
    gui::Vector2i screen(const ToyList& list, gui::Vector2f content) const {
        // Adds the list's position and the 5 pixels of border and padding, then takes off the
        // scroll. Unscrolled, content (40, 10) becomes (20 + 5 + 40, 30 + 5 + 10) = (65, 45).
        const gui::Vector2f p = list.getPosition() + gui::Vector2f(outline, outline) + content -
                                gui::Vector2f(static_cast<float>(list.getHorizontalScrollbarValue()),
                                              static_cast<float>(list.getVerticalScrollbarValue()));
        // Rounds down on purpose: a plain cast would move negative values towards zero and so to
        // the next pixel.
        return {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
    }

    void clickTile(const ToyList& list, std::size_t index, gui::Vector2f offset = {5, 5}) {
        // Reads the tile's position at the time of the call, so after a removal the same index
        // aims at the tile that moved up. The index must be in range, as it is not checked.
        const gui::Vector2f at = gui::Vector2f(list.getListDisplayed()[index].picText.getPosition()) + offset;
        const gui::Vector2i p = screen(list, at);
        gui_support::click(m_gui, p.x, p.y);
    }

    // Long enough for the next click not to count as the second half of a double click.
    void wait() { m_gui.updateTime(std::chrono::milliseconds(600)); }

    gui::Gui m_gui;
    std::vector<std::string> m_log;
};

// One layout to check: the inputs come first, then the side of a tile, the gap, the position of
// one probed tile and the size of the whole content.
struct GeometryCase {
    const char* name;
    ListExtensionSide side;
    unsigned n;
    // A fraction of the inner side that the tiles share, not pixels: 0.03 of 500 gives a gap of
    // 15.
    float padding;
    gui::Vector2f size;
    std::size_t count;
    float tile;
    float gap;
    std::size_t probe;
    gui::Vector2f probePosition;
    gui::Vector2f content;
};

// gtest_discover_tests puts the printed case into the CTest name: its name, not the bytes of a pointer.
void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the list fixture with one geometry case per test.
class TileListGeometryTest : public TileListTest, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(TileListGeometryTest, TilesAndGapsFillTheInnerSide) {
    const GeometryCase& c = GetParam();
    auto list = makeList(c.side, c.n, ListSelectionType::NONE, c.size, std::vector<int>(c.count, 0));
    // Set after the tiles are in place, so the list has to lay them out again on this call.
    list->setInnerPadding(c.padding);
    EXPECT_NEAR(list->getSizeItemRect(), c.tile, 1e-3);
    EXPECT_NEAR(list->getGap(), c.gap, 1e-3);
    // The empty case has no tile to probe, but its tile side, gap and content size are still
    // checked.
    if (c.count > 0) {
        const PictureText& tile = list->getListDisplayed()[c.probe].picText;
        EXPECT_NEAR(tile.getPosition().x, c.probePosition.x, 1e-3);
        EXPECT_NEAR(tile.getPosition().y, c.probePosition.y, 1e-3);
        EXPECT_NEAR(tile.getSize().x, c.tile, 1e-3);
    }
    EXPECT_NEAR(list->getContentSize().x, c.content.x, 1e-3);
    EXPECT_NEAR(list->getContentSize().y, c.content.y, 1e-3);
}

using Side = ListExtensionSide;
// The inner side is the outer one less 10, and the tile side is what the gaps leave: (500 - 9 *
// 15) / 10 = 36.5. Tile 12 of ten per row stands in row 1, column 2, so at x = 2 * 51.5 = 103 and
// y = 51.5. With side RIGHT the tiles fill columns first: tile 4 of three per column is in column
// 1, row 1. A single short row makes the content only as wide as its tiles.
INSTANTIATE_TEST_SUITE_P(
    , TileListGeometryTest,
    ::testing::Values(
        GeometryCase{"bottom_ten_per_row",
                     Side::BOTTOM,
                     10,
                     0.03f,
                     {510, 300},
                     23,
                     36.5f,
                     15,
                     12,
                     {103, 51.5f},
                     {500, 3 * 36.5f + 2 * 15}},
        GeometryCase{"bottom_one_short_row",
                     Side::BOTTOM,
                     10,
                     0.03f,
                     {510, 300},
                     4,
                     36.5f,
                     15,
                     3,
                     {154.5f, 0},
                     {4 * 36.5f + 3 * 15, 36.5f}},
        GeometryCase{"right_three_per_column",
                     Side::RIGHT,
                     3,
                     0.1f,
                     {410, 110},
                     7,
                     80.f / 3,
                     10,
                     4,
                     {80.f / 3 + 10, 80.f / 3 + 10},
                     {100, 100}},
        GeometryCase{"no_gap", Side::BOTTOM, 4, 0, {210, 300}, 6, 50, 0, 5, {50, 50}, {200, 100}},
        GeometryCase{"one_per_row", Side::BOTTOM, 1, 0.03f, {110, 300}, 3, 100, 3, 2, {0, 206}, {100, 306}},
        GeometryCase{"empty", Side::BOTTOM, 4, 0.03f, {210, 300}, 0, (200 - 18) / 4.f, 6, 0, {0, 0}, {0, 0}}));

TEST_F(TileListTest, HitTestGuards) {
    auto list = makeList(Side::BOTTOM, 4, ListSelectionType::MULTIPLE, {210, 300}, std::vector<int>(6, 0));
    list->setInnerPadding(0);
    // Tiles of 50, no gap: 4 per row, 6 tiles.
    struct Probe {
        gui::Vector2f pos;
        std::optional<std::size_t> index;
    };
    // The index is row * 4 + column: (60, 60) is row 1, column 1, so 5. (110, 60) would be 6, one
    // past the last tile. (200, 0) is column 4 and must not wrap to tile 4 of the next row. -0.5
    // must not be cut to 0, which would hit the first row.
    const Probe probes[] = {{{0, 0}, 0},
                            {{49.9f, 49.9f}, 0},
                            {{50, 0}, 1},
                            {{199, 0}, 3},
                            {{0, 50}, 4},
                            {{60, 60}, 5},
                            {{110, 60}, std::nullopt}, // empty part
                            {{0, 100}, std::nullopt},
                            {{-1, 10}, std::nullopt},
                            {{10, -0.5f}, std::nullopt},
                            {{200, 0}, std::nullopt},
                            {{250, 10}, std::nullopt}};
    for (const Probe& p : probes)
        EXPECT_EQ(list->indexAt(p.pos), p.index) << p.pos.x << ", " << p.pos.y;

    // A list that was never sized hits nothing.
    auto unsized = std::make_shared<ToyList>(Side::BOTTOM, 4, ListSelectionType::MULTIPLE, m_log);
    // Without a size the tile side is 0, so a hit test that divided by it would have no usable
    // result; the tiles all lie at the origin.
    unsized->resynchro(ToyList::tiles({0, 0}));
    EXPECT_EQ(unsized->getSizeItemRect(), 0.f);
    EXPECT_EQ(unsized->indexAt({0, 0}), std::nullopt);
    EXPECT_EQ(unsized->getListDisplayed()[1].picText.getPosition(), sf::Vector2f(0, 0));
}

TEST_F(TileListTest, ClickInTheGapSelectsTheTileBeforeIt) {
    auto list = makeList(Side::BOTTOM, 10, ListSelectionType::MULTIPLE, {510, 300}, std::vector<int>(23, 0));
    // Tiles are 36.5 wide and repeat every 51.5, so x = 40 falls between tiles 0 and 1 and counts
    // for tile 0.
    const gui::Vector2i inGap = screen(*list, {40, 10});
    gui_support::click(m_gui, inGap.x, inGap.y);
    wait();
    // Row 2, column 3 would be index 23, while the last of the 23 tiles is 22, so this click must
    // leave no entry.
    const gui::Vector2i pastLast = screen(*list, {3 * 51.5f + 10, 2 * 51.5f + 10});
    gui_support::click(m_gui, pastLast.x, pastLast.y);
    EXPECT_EQ(m_log, (std::vector<std::string>{"index 0", "sel 0", "changed"}));
}

// One user action on a tile. Double clicks twice at points 1 and 2 pixels apart on the two axes,
// DoubleApart twice at points 3 pixels apart, which is too far for a double click.
struct ScriptStep {
    enum class Kind { Click, Double, DoubleApart } kind;
    std::size_t tile;
};

// A series of actions in one selection mode, with the complete log it must produce and the final
// selection of each tile.
struct ScriptCase {
    const char* name;
    ListSelectionType type;
    std::vector<ScriptStep> steps;
    std::vector<std::string> log;
    std::vector<bool> selected;
};

void PrintTo(const ScriptCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the list fixture with one click script per test.
class TileListScriptTest : public TileListTest, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(TileListScriptTest, ClicksAndDoubleClicksPerMode) {
    const ScriptCase& c = GetParam();
    // Tiles 0, 1, 2, 4 and 5 are the same item; tile 3 another.
    auto list = makeList(Side::BOTTOM, 3, c.type, {310, 400}, {7, 7, 7, 8, 7, 7});
    for (const ScriptStep& step : c.steps) {
        switch (step.kind) {
            case ScriptStep::Kind::Click:
                clickTile(*list, step.tile);
                break;
            case ScriptStep::Kind::Double:
                clickTile(*list, step.tile);
                clickTile(*list, step.tile, {6, 7});
                break;
            // No time passes between these two clicks, so the distance alone keeps them from being
            // a double click.
            case ScriptStep::Kind::DoubleApart:
                clickTile(*list, step.tile);
                clickTile(*list, step.tile, {5, 8});
                break;
        }
        // Separates the steps, so that two Click steps on one tile stay two single clicks.
        wait();
    }
    // Compares the whole log, so an extra, missing or reordered call fails as well as a wrong one.
    EXPECT_EQ(m_log, c.log);
    std::vector<bool> selected;
    for (const auto& d : list->getListDisplayed())
        selected.push_back(d.selected);
    EXPECT_EQ(selected, c.selected);
}

using K = ScriptStep::Kind;
// UNIQUE calls the hook before the index signal, MULTIPLE the other way round. A double click
// first runs as two plain clicks, selecting and unselecting the tile, and then acts itself. In
// UNIQUE mode that adds only one more "changed". In MULTIPLE mode it selects all tiles of the same
// group: with 2 already selected, tiles 0, 1, 4 and 5 get the hook, 2 gets no second call, and 3
// is another item.
INSTANTIATE_TEST_SUITE_P(
    , TileListScriptTest,
    ::testing::Values(ScriptCase{"none_emits_nothing",
                                 ListSelectionType::NONE,
                                 {{K::Click, 0}, {K::Double, 1}},
                                 {},
                                 {false, false, false, false, false, false}},
                      ScriptCase{"unique_moves_and_clears",
                                 ListSelectionType::UNIQUE,
                                 {{K::Click, 0}, {K::Click, 1}, {K::Click, 1}},
                                 {"sel 0", "index 0", "changed", "unsel 0", "sel 1", "index 1", "changed", "unsel 1",
                                  "changed"},
                                 {false, false, false, false, false, false}},
                      ScriptCase{"unique_double_changes_nothing_more",
                                 ListSelectionType::UNIQUE,
                                 {{K::Double, 0}},
                                 {"sel 0", "index 0", "changed", "unsel 0", "changed", "changed"},
                                 {false, false, false, false, false, false}},
                      ScriptCase{"multiple_flips",
                                 ListSelectionType::MULTIPLE,
                                 {{K::Click, 0}, {K::Click, 2}, {K::Click, 0}},
                                 {"index 0", "sel 0", "changed", "index 2", "sel 2", "changed", "unsel 0", "changed"},
                                 {false, false, true, false, false, false}},
                      ScriptCase{"multiple_double_selects_the_same_item",
                                 ListSelectionType::MULTIPLE,
                                 {{K::Click, 2}, {K::Double, 1}},
                                 {"index 2", "sel 2", "changed", "index 1", "sel 1", "changed", "unsel 1", "changed",
                                  "sel 0", "sel 1", "sel 4", "sel 5", "changed"},
                                 {true, true, true, false, true, true}},
                      ScriptCase{"three_pixels_apart_is_two_clicks",
                                 ListSelectionType::MULTIPLE,
                                 {{K::DoubleApart, 1}},
                                 {"index 1", "sel 1", "changed", "unsel 1", "changed"},
                                 {false, false, false, false, false, false}}));

TEST_F(TileListTest, OnlyTheLastTwoClicksAreRemembered) {
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::MULTIPLE, {310, 400}, {7, 7, 7});
    // Ten clicks, each too late to pair with the one before, show that the memory does not grow
    // with use. The even number also leaves tile 0 unselected.
    for (int i = 0; i < 10; ++i) {
        clickTile(*list, 0);
        wait();
    }
    EXPECT_EQ(list->rememberedClicks(), 2u);
    clickTile(*list, 2);
    clickTile(*list, 2);
    // A recognised double click empties the memory, so a third quick click cannot pair with the
    // second one.
    EXPECT_EQ(list->rememberedClicks(), 0u);
    for (const auto& d : list->getListDisplayed())
        EXPECT_TRUE(d.selected);
}

// A list whose owner removes the clicked tile (a refund list, the items of a sale): a double click removes the tile
// clicked and leaves the one that took its place; clicks apart in time or place each remove one.
TEST_F(TileListTest, AListWhoseClickRemovesItsTileTakesADoubleClickAsOneClick) {
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::UNIQUE, {310, 400}, {1, 2, 3, 4, 5});
    // In this mode the second click of a pair is swallowed instead of being handled as a click of
    // its own.
    list->setDoubleClickAsOneClick(true);
    // Captures a plain pointer: a shared one stored in the list's own signal would keep the list
    // alive for ever. The handler removes a tile while the list is still dealing with the click,
    // which the list has to bear.
    list->onSelectIndex.connect([l = list.get()](std::uint64_t i) { l->removeDisplayed(i); });
    const auto ids = [&list] {
        std::vector<int> out;
        for (const auto& d : list->getListDisplayed())
            out.push_back(d.data.id);
        return out;
    };
    clickTile(*list, 0);
    // Tile id 1 has already moved into the place of the removed id 0, so this second click lands
    // on it and would remove it too if it counted.
    clickTile(*list, 0, {6, 7});
    EXPECT_EQ(ids(), (std::vector<int>{1, 2, 3, 4})) << "a double click";
    wait();
    clickTile(*list, 0);
    // Apart in time, both clicks count: ids 1 and 2 go and {3, 4} remain.
    wait();
    clickTile(*list, 0);
    EXPECT_EQ(ids(), (std::vector<int>{3, 4})) << "two clicks apart in time";
    wait();
    clickTile(*list, 0);
    // Soon after the first but 3 pixels lower, so it counts again and takes the last tile.
    clickTile(*list, 0, {5, 8});
    EXPECT_EQ(ids(), std::vector<int>{}) << "two clicks three pixels apart";
}

TEST_F(TileListTest, DragOverTheListScrollsAndSelectsNothing) {
    // 30 tiles at three per row make ten rows, far more than the inner height of 190, so there is
    // room to scroll.
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::MULTIPLE, {310, 200}, std::vector<int>(30, 7));
    const gui::Vector2i from = screen(*list, {50, 150});
    m_gui.handleEvent(gui_support::mouseButton(true, from.x, from.y));
    // Moving up by 60 with the button held pulls the content along, which raises the scroll value
    // by the same 60.
    m_gui.handleEvent(gui_support::mouseMove(from.x, from.y - 60));
    m_gui.handleEvent(gui_support::mouseButton(false, from.x, from.y - 60));
    EXPECT_EQ(list->getVerticalScrollbarValue(), 60u);
    // The release ends a drag and must not be taken as a click on the tile beneath it.
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(list->isVerticalScrollbarShown());
    // Clicks land on the scrolled content.
    clickTile(*list, 3);
    EXPECT_EQ(m_log, (std::vector<std::string>{"index 3", "sel 3", "changed"}));
}

TEST_F(TileListTest, RefreshKeepsSelectionsByIndex) {
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::MULTIPLE, {310, 400}, {1, 2, 3});
    clickTile(*list, 0);
    wait();
    clickTile(*list, 2);
    list->setHighlighted(1);
    // Drops the entries of the two clicks, so that only those of the refresh remain.
    m_log.clear();
    list->resynchro(ToyList::tiles({1, 2, 3}));
    // Restoring a selection runs the selected hook again on the new tiles, but sends no "changed",
    // as nothing changed for the user.
    EXPECT_EQ(m_log, (std::vector<std::string>{"sel 0", "sel 2"}));
    EXPECT_TRUE(list->getListDisplayed()[0].selected);
    // Highlights are not carried over by a refresh, unlike selections.
    EXPECT_FALSE(list->getListDisplayed()[1].highlighted);
    m_log.clear();
    // A stack inserted before: the selections are dropped where another item now stands.
    list->resynchro(ToyList::tiles({9, 1, 3, 2}));
    // Only index 2 holds the same group, 3, before and after. Index 0 went from group 1 to 9 and
    // loses its selection without an unselected call, although group 1 is still in the list at
    // index 1.
    EXPECT_EQ(m_log, (std::vector<std::string>{"sel 2"}));
    EXPECT_FALSE(list->getListDisplayed()[0].selected);
    EXPECT_TRUE(list->getListDisplayed()[2].selected);
    EXPECT_EQ(list->getListDisplayed()[3].picText.getBackgroundColor(), gui::Color(180, 180, 180));
    m_log.clear();
    list->deselectNoCallbacks();
    // The per-tile hook still runs; what is left out is the "changed" signal.
    EXPECT_EQ(m_log, (std::vector<std::string>{"unsel 2"}));
    for (const auto& d : list->getListDisplayed())
        EXPECT_FALSE(d.selected);
}

TEST_F(TileListTest, RefreshInNoneModeKeepsNothing) {
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::NONE, {310, 400}, {1, 2});
    auto tiles = ToyList::tiles({1, 2});
    // The flags come in with the tiles themselves, as clicks select nothing in this mode. The next
    // refresh brings unflagged tiles and must not copy the old flags onto them.
    tiles[0].selected = true;
    tiles[1].highlighted = true;
    list->resynchro(tiles);
    list->resynchro(ToyList::tiles({1, 2}));
    EXPECT_FALSE(list->getListDisplayed()[0].selected);
    EXPECT_FALSE(list->getListDisplayed()[1].highlighted);
    EXPECT_TRUE(m_log.empty());
}

TEST_F(TileListTest, RemoveAndHighlightIgnoreIndicesOutOfRange) {
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::MULTIPLE, {310, 400}, {1, 2, 3, 4});
    // 4 is the first index past the end of four tiles, the nearest value that has to be ignored.
    list->removeDisplayed(4);
    list->setHighlighted(4);
    EXPECT_EQ(list->getListDisplayed().size(), 4u);
    list->removeDisplayed(0);
    ASSERT_EQ(list->getListDisplayed().size(), 3u);
    EXPECT_EQ(list->getListDisplayed()[0].data.id, 1);
    // The remaining tiles are laid out again: the former second tile now stands at the origin. The
    // removal itself calls no hook and no signal.
    EXPECT_EQ(list->getListDisplayed()[0].picText.getPosition(), sf::Vector2f(0, 0));
    EXPECT_TRUE(m_log.empty());
}

TEST_F(TileListTest, HighlightPulsesAndSelectionWins) {
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::MULTIPLE, {310, 400}, {1, 2, 3});
    list->setHighlighted(0);
    // Highlights add up: tile 0 stays highlighted, as its yellow border below shows.
    list->setHighlighted(1);
    clickTile(*list, 1);
    const auto border = [&](std::size_t i) { return list->getListDisplayed()[i].picText.getBorderColor(); };
    // A zero step refreshes the border colours without moving the pulse from its start, where the
    // yellow is opaque.
    list->updateTime(gui::Duration());
    EXPECT_EQ(border(0), gui::Color(255, 255, 0, 255));
    // Tile 1 is both highlighted and selected, and the green of the selection takes precedence.
    EXPECT_EQ(border(1), gui::Color(0, 255, 0, 255));
    EXPECT_EQ(border(2), gui::Color(130, 130, 130, 255));
    // The pulse takes two thirds of pi seconds, about 2.09 s, so this half brings the alpha from
    // 255 to 0 and the next one brings it back.
    list->updateTime(std::chrono::microseconds(1047198)); // π/3 s
    EXPECT_EQ(border(0).getAlpha(), 0);
    list->updateTime(std::chrono::microseconds(1047198));
    // Leaves room for one step, since whole microseconds do not hit the peak exactly.
    EXPECT_GE(border(0).getAlpha(), 254);
    list->unhighlight();
    // The border colours are rewritten during an update, so one is needed after unhighlight(),
    // even of zero length.
    list->updateTime(gui::Duration());
    EXPECT_EQ(border(0), gui::Color(130, 130, 130, 255));
}

TEST_F(TileListTest, OwnBackgroundLeavesTheSharedSectionAlone) {
    auto section = GuiManager::get().getTheme().getRenderer("MyScrollablePanel");
    const gui::PropertyValue before = section->getProperty("BackgroundColor");
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::NONE, {310, 400}, {1});
    // The list sets its own grey on private renderer data; the shared section must keep its value,
    // or other panels using it would change colour too.
    EXPECT_EQ(list->getSharedRenderer()->getBackgroundColor(), gui::Color(90, 90, 90));
    EXPECT_EQ(section->getProperty("BackgroundColor"), before);
    // The remaining properties still come from the section, so detaching copied them and did not
    // start from nothing.
    EXPECT_EQ(list->getSharedRenderer()->getBorders(), section->getProperty("Borders").getOutline());
}

// A scroll position and the arrows expected there. Lists growing downwards use up and down, those
// growing to the right use left and right.
struct ArrowCase {
    const char* name;
    ListExtensionSide side;
    float scroll; // fraction of the maximum value
    bool left, right, up, down;
};

void PrintTo(const ArrowCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the list fixture with one scroll position per test.
class TileListArrowsTest : public TileListTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(TileListArrowsTest, ArrowsShowWhereMoreTilesLie) {
    const ArrowCase& c = GetParam();
    const bool bottom = c.side == Side::BOTTOM;
    // The two sizes mirror each other, so that both directions have ten lines of tiles and are too
    // short for them.
    auto list = makeList(c.side, 3, ListSelectionType::NONE, bottom ? gui::Vector2f{310, 200} : gui::Vector2f{200, 310},
                         std::vector<int>(30, 1));
    if (bottom)
        list->setVerticalScrollbarValue(static_cast<unsigned>(c.scroll * list->getVerticalScrollbarMaxValue()));
    else
        list->setHorizontalScrollbarValue(static_cast<unsigned>(c.scroll * list->getHorizontalScrollbarMaxValue()));
    gui::RecordingRenderTarget target;
    // The target needs the same area as the gui, here given by hand.
    target.setGuiArea({1200, 800});
    m_gui.draw(target);
    // Arrows are recognised by their texture, so other sprites cannot be counted as arrows.
    const std::string arrowId = GuiManager::get().getTextureTGUI(TextureGUIEnum::BACK_ARROW)->getId().toStdString();
    std::vector<gui::FloatRect> arrows;
    for (const auto& p : target.getPrimitives())
        if (p.kind == gui::RecordingRenderTarget::Kind::Sprite && p.textureId == arrowId)
            arrows.push_back(p.bounds);
    // Inside the border of 1: w x h is the size less 2.
    const float x0 = 21, y0 = 31, w = list->getSize().x - 2, h = list->getSize().y - 2;
    // Filled in the order left, right, up, down, because the loop below compares by index with the
    // drawing order.
    std::vector<gui::FloatRect> expected;
    // An arrow lies against its edge and is centred along it. With a 200 x 310 list the area
    // inside the border is 198 x 308, so the left arrow starts at y = 31 + 154 - 7.5 = 177.5.
    if (c.left)
        expected.push_back({x0, y0 + h / 2 - 7.5f, 30, 15});
    if (c.right)
        expected.push_back({x0 + w - 30, y0 + h / 2 - 7.5f, 30, 15});
    if (c.up)
        expected.push_back({x0 + w / 2 - 7.5f, y0, 15, 30});
    if (c.down)
        expected.push_back({x0 + w / 2 - 7.5f, y0 + h - 30, 15, 30});
    // Equal counts are needed before the loop indexes both lists.
    ASSERT_EQ(arrows.size(), expected.size());
    for (std::size_t i = 0; i < arrows.size(); ++i) {
        EXPECT_NEAR(arrows[i].left, expected[i].left, 1e-3) << i;
        EXPECT_NEAR(arrows[i].top, expected[i].top, 1e-3) << i;
        EXPECT_NEAR(arrows[i].width, expected[i].width, 1e-3) << i;
        EXPECT_NEAR(arrows[i].height, expected[i].height, 1e-3) << i;
    }
}

// At either end of the range only the arrow pointing back into the list shows; in between both do.
INSTANTIATE_TEST_SUITE_P(, TileListArrowsTest,
                         ::testing::Values(ArrowCase{"top", Side::BOTTOM, 0, false, false, false, true},
                                           ArrowCase{"half_way", Side::BOTTOM, 0.5f, false, false, true, true},
                                           ArrowCase{"bottom", Side::BOTTOM, 1, false, false, true, false},
                                           ArrowCase{"left_end", Side::RIGHT, 0, false, true, false, false},
                                           ArrowCase{"middle", Side::RIGHT, 0.5f, true, true, false, false},
                                           ArrowCase{"right_end", Side::RIGHT, 1, true, false, false, false}));

TEST_F(TileListTest, TilesAreDrawnClippedAndScrolled) {
    auto list = makeList(Side::BOTTOM, 3, ListSelectionType::NONE, {310, 200}, std::vector<int>(30, 1));
    list->setVerticalScrollbarValue(40);
    gui::RecordingRenderTarget target;
    target.setGuiArea({1200, 800});
    m_gui.draw(target);
    std::vector<gui::RecordingRenderTarget::Primitive> tiles;
    for (const auto& p : target.getPrimitives())
        if (p.kind == gui::RecordingRenderTarget::Kind::RoundedRectangle)
            tiles.push_back(p);
    // All 30 tiles are sent to the target, those out of sight too; the clip rectangle does the
    // hiding.
    ASSERT_EQ(tiles.size(), 30u);
    // With 40 scrolled off, the first tile starts at 30 + 5 - 40 = -5, above the list's own top.
    EXPECT_NEAR(tiles[0].bounds.top, 30 + outline - 40, 1e-3);
    EXPECT_NEAR(tiles[0].bounds.left, 20 + outline, 1e-3);
    // The clip is the inner area: the list's position plus 5, and its size less 10 on both axes.
    EXPECT_EQ(tiles[0].clip, gui::FloatRect(25, 35, 300, 190));
}

using TileListDeathTest = TileListTest;

TEST_F(TileListDeathTest, ZeroTilesPerSideIsAProgrammingError) {
    // This style runs the test binary afresh for the dying statement instead of only forking,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<std::string> log;
    // The statement must end the process and print the named condition; dying for another reason
    // would not match the text.
    EXPECT_DEATH(ToyList(Side::BOTTOM, 0, ListSelectionType::NONE, log), "nbItemPerExtensionSide > 0");
}

} // namespace
