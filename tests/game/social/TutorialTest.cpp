// The tutorial on the headless GUI root: its transitions, the help pages by position, the click-through panel, its
// single layer, and the highlight rules over stand-ins of the widgets it looks for by name.
#include "client/ScriptedClient.hpp"
#include "gui/GifDecodeLatch.hpp"
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Panel/SellTutoHelp/SellTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Selector.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/Inventory.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/TextStyle.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using client_support::reply;
using client_support::routeOf;
using A = TutorialAction;

// Every report in the order the tutorial awaits them.
const std::vector<A> awaited = {A::DrillPlaced, A::ChestPlaced, A::InserterPlaced, A::ItemsMovedToCloudStorage,
                                A::ItemsSold,   A::ItemsBought, A::ChatMessageSent};

Tutorial& tutorial() {
    return Tutorial::get();
}

gui::Gui& root() {
    return GuiManager::get().getGui();
}

// Cuts the fractions off, so the click lands on a whole pixel at or just before the given point.
void clickAt(gui::Vector2f point) {
    gui_support::click(root(), static_cast<int>(point.x), static_cast<int>(point.y));
}

// In root coordinates, whatever containers the widget is nested in, which is what a simulated
// click needs.
gui::Vector2f centreOf(const gui::Widget& widget) {
    return widget.getAbsolutePosition() + widget.getSize() / 2.f;
}

// A missing widget is recorded as a failure instead of being dereferenced. The ASSERT leaves this
// helper only, so the calling test goes on without the click.
void clickOn(const gui::Widget::Ptr& widget) {
    ASSERT_TRUE(widget);
    clickAt(centreOf(*widget));
}

// The tutorial is one shared object for the whole run, so it is reset both before and after each
// test. The latch is never released by a test in this suite, so a "Collect items" page opened here
// keeps decoding until TearDown.
class TutorialTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        LanguageManager::loadLanguage("english");
        client_support::loadCatalogue();
        resetHelpAnimationsForTests();
        tutorial().resetForTests();
        // The end of a tutorial run posts to this route, so an answer must be scripted before a
        // test gets that far.
        client.answer("/game/set_success", reply(200));
    }
    void TearDown() override {
        // The tutorial lets go of its panel while the GUI still holds it; the latch is then
        // released before the clearing drops the help pages.
        tutorial().resetForTests();
        latch.release();
        GuiManager::get().clear();
        resetHelpAnimationsForTests();
    }

    // Restarted, then the first `done` awaited reports.
    void reach(std::size_t done) {
        // Each accepted report moves one instruction on: 0 leaves {0, 0}, 2 gives {0, 2}, 3 gives
        // {1, 0}, 4 gives {1, 1}, 5 gives {2, 0}, 6 gives {3, 0}, and 7 ends the tutorial. `done`
        // must not exceed the size of `awaited`. Help pages opened on the way stay open.
        tutorial().restart();
        for (std::size_t i = 0; i < done; ++i)
            tutorial().receiveAction(awaited[i]);
    }

    // Counts over the client's whole request log, so a caller with several runs subtracts an
    // earlier count. The expected body is a JSON string, which is why it carries its own quotes.
    int successReports() const {
        const auto requests = client.requests();
        return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const http::Request& r) {
            return routeOf(r) == "/game/set_success" && r.body && *r.body == "\"Tutorial\"";
        }));
    }

    // The help pages on the root, bottom first, by class.
    std::vector<std::string> helpPages() const {
        std::vector<std::string> pages;
        // Pages aren't closed by later ones, so several can be listed. The root's order is also
        // the order in which they were opened in these tests, which lets Transitions compare whole
        // sequences.
        for (const gui::Widget::Ptr& w : root().getWidgets()) {
            if (std::dynamic_pointer_cast<StartTutoHelp>(w))
                pages.push_back("start");
            else if (std::dynamic_pointer_cast<MoveItemsTutoHelp>(w))
                pages.push_back("move");
            else if (std::dynamic_pointer_cast<SellTutoHelp>(w))
                pages.push_back("sell");
        }
        return pages;
    }

    // Compares pointers among the root's direct children: 1 means a single layer, 0 that the
    // widget was removed, and more that it was added twice.
    int entriesOf(const gui::Widget::Ptr& widget) const {
        const auto widgets = root().getWidgets();
        return static_cast<int>(std::count(widgets.begin(), widgets.end(), widget));
    }

    // Emits the signal instead of pressing the close button, because the button of "Collect items"
    // is disabled while its GIF is being decoded, and the latch holds that decoding.
    void closeHelpPages() {
        for (const gui::Widget::Ptr& w : root().getWidgets())
            if (auto page = std::dynamic_pointer_cast<HelpPanel>(w))
                page->onClose.emit(page.get());
    }

    gui_support::GlobalGuiState state;
    client_support::ScriptedClient client;
    gui_support::GifDecodeLatch latch;
};

TEST_F(TutorialTest, Transitions) {
    // -1 restarts, -2 presses "Stop tutorial"; any other value is a report.
    constexpr int R = -1;
    // Steps are plain ints so that reports and these two commands fit in one list. This needs
    // every TutorialAction value to differ from -1 and -2.
    constexpr int S = -2;
    const auto act = [](A a) { return static_cast<int>(a); };
    // Eight steps: the restart, then the seven awaited reports.
    std::vector<int> fullRun{R};
    for (const A a : awaited)
        fullRun.push_back(act(a));
    // Takes both lists by value, so `fullRun` stays intact for the other cases, and `then(fullRun,
    // fullRun)` gives two runs of eight steps each.
    const auto then = [](std::vector<int> first, std::vector<int> more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    };
    // `at` is compared only while the tutorial runs. `closes` counts onClose, which a completed
    // run and a press on the stop button each raise once. `pages` is the history of opened pages,
    // including those closed before a stop.
    struct Case {
        const char* name;
        std::vector<int> steps;
        bool running;
        TutorialPosition at;
        int successes;
        int closes;
        std::vector<std::string> pages;
    };
    // A report that isn't awaited is dropped and not remembered. In "a chest before the drill does
    // not count", the first chest is ignored, the drill leads to {0, 1}, the inserter is ignored,
    // and the second chest leads to {0, 2}.
    const std::vector<Case> cases{
        {"a report while stopped", {act(A::DrillPlaced), act(A::ChatMessageSent)}, false, {0, 0}, 0, 0, {}},
        {"restart", {R}, true, {0, 0}, 0, 0, {"start"}},
        {"reports out of order are dropped",
         {R, act(A::ChestPlaced), act(A::ItemsSold), act(A::ChatMessageSent)},
         true,
         {0, 0},
         0,
         0,
         {"start"}},
        {"a chest before the drill does not count",
         {R, act(A::ChestPlaced), act(A::DrillPlaced), act(A::InserterPlaced), act(A::ChestPlaced)},
         true,
         {0, 2},
         0,
         0,
         {"start"}},
        {"the end of Produce opens Collect items",
         {R, act(A::DrillPlaced), act(A::ChestPlaced), act(A::InserterPlaced)},
         true,
         {1, 0},
         0,
         0,
         {"start", "move"}},
        {"a sale awaited opens Sell items",
         {R, act(A::DrillPlaced), act(A::ChestPlaced), act(A::InserterPlaced), act(A::ItemsMovedToCloudStorage)},
         true,
         {1, 1},
         0,
         0,
         {"start", "move", "sell"}},
        {"the end reports the success once and opens no page", fullRun, false, {4, 0}, 1, 1, {"start", "move", "sell"}},
        {"reports after the end change nothing",
         then(fullRun, {act(A::ChatMessageSent), act(A::DrillPlaced)}),
         false,
         {4, 0},
         1,
         1,
         {"start", "move", "sell"}},
        {"a restart after the end starts again at Produce",
         then(fullRun, {R}),
         true,
         {0, 0},
         1,
         1,
         {"start", "move", "sell", "start"}},
        {"a second full run reports again",
         then(fullRun, fullRun),
         false,
         {4, 0},
         2,
         2,
         {"start", "move", "sell", "start", "move", "sell"}},
        {"stop in the middle of Sell, then restart",
         {R, act(A::DrillPlaced), act(A::ChestPlaced), act(A::InserterPlaced), act(A::ItemsMovedToCloudStorage), S, R},
         true,
         {0, 0},
         0,
         1,
         {"start", "move", "sell", "start"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a stopped tutorial and an empty root, as the pages and panel of
        // the previous case would otherwise be counted again.
        tutorial().resetForTests();
        GuiManager::get().clear();
        // The client's log grows across the cases, so only the difference from this count belongs
        // to the current one.
        const int successesBefore = successReports();
        int closes = 0;
        // The counter lives for one case, so a handler is connected anew each time, before the
        // first step can raise the signal.
        tutorial().onClose.connect([&closes] { ++closes; });
        // The pages opened so far; the stop button needs them closed, as they hide the panel.
        std::vector<std::string> pages;
        for (const int step : c.steps) {
            if (step == R) {
                tutorial().restart();
            } else if (step == S) {
                // Records the pages before closing them. In the stop case "start", "move" and
                // "sell" are taken here, and the "start" opened by the restart is added after the
                // loop.
                const auto open = helpPages();
                pages.insert(pages.end(), open.begin(), open.end());
                closeHelpPages();
                clickOn(tutorial().getPanel()->get("closeBtn"));
            } else
                tutorial().receiveAction(static_cast<A>(step));
        }
        EXPECT_EQ(tutorial().isRunning(), c.running);
        if (c.running) {
            EXPECT_EQ(tutorial().getPosition(), c.at);
        }
        EXPECT_EQ(successReports() - successesBefore, c.successes);
        EXPECT_EQ(closes, c.closes);
        const auto open = helpPages();
        pages.insert(pages.end(), open.begin(), open.end());
        EXPECT_EQ(pages, c.pages);
        // A running tutorial shows its panel as one layer; a stopped one holds none and leaves none.
        EXPECT_EQ(static_cast<bool>(tutorial().getPanel()), c.running);
        // The guard is needed because a stopped tutorial has no panel to look for.
        if (c.running) {
            EXPECT_EQ(entriesOf(tutorial().getPanel()), 1);
        }
        for (const gui::Widget::Ptr& w : root().getWidgets())
            EXPECT_FALSE(std::dynamic_pointer_cast<Tutorial::ClickThroughPanel>(w) && !c.running)
                << "a stopped tutorial's panel stays on the root";
    }
}

TEST_F(TutorialTest, TheObserverSeesEveryReportRunningOrNot) {
    std::vector<A> seen;
    tutorial().setActionObserver([&seen](A a) { seen.push_back(a); });
    tutorial().receiveAction(A::ItemsSold);
    tutorial().restart();
    // Out of order right after a restart, so the tutorial drops it, yet the observer gets it:
    // reports are passed on before or regardless of the check of what is awaited.
    tutorial().receiveAction(A::ChatMessageSent);
    tutorial().receiveAction(A::DrillPlaced);
    EXPECT_EQ(seen, (std::vector<A>{A::ItemsSold, A::ChatMessageSent, A::DrillPlaced}));
    tutorial().setActionObserver({});
    // Without an observer the report still counts for the tutorial: the drill led to {0, 1} and
    // this chest leads to {0, 2}.
    tutorial().receiveAction(A::ChestPlaced);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(tutorial().getPosition(), (TutorialPosition{0, 2}));
}

TEST_F(TutorialTest, TheHelpButtonOpensThePageOfThePositionOnly) {
    // The first number is the count of reports given to reach(). A null name means that the help
    // button opens nothing at that position, as for the chest and inserter, the purchase and the
    // chat message.
    const std::vector<std::pair<std::size_t, const char*>> cases{
        {0, "start"}, {1, nullptr}, {2, nullptr}, {3, "move"}, {4, "sell"}, {5, nullptr}, {6, nullptr},
    };
    for (const auto& [done, page] : cases) {
        SCOPED_TRACE(done);
        tutorial().resetForTests();
        GuiManager::get().clear();
        reach(done);
        // reach() leaves the pages of earlier positions open, for example "start" and "move" after
        // three reports. They would hide the panel and its help button and mix with the page under
        // test.
        closeHelpPages();
        ASSERT_TRUE(helpPages().empty());
        ASSERT_TRUE(tutorial().getPanel()->isVisible());
        clickOn(tutorial().getPanel()->get("helpBtn"));
        if (page) {
            EXPECT_EQ(helpPages(), std::vector<std::string>{page});
            EXPECT_FALSE(tutorial().getPanel()->isVisible()) << "the page hides the panel";
            closeHelpPages();
            EXPECT_TRUE(tutorial().getPanel()->isVisible()) << "closing the page shows the panel again";
        } else {
            EXPECT_TRUE(helpPages().empty());
            EXPECT_TRUE(tutorial().getPanel()->isVisible());
        }
    }
}

TEST_F(TutorialTest, ThePanelLetsTheMouseThroughOutsideItsButtons) {
    // A button below the panel, wider than it, so that its middle lies under the panel's empty area.
    auto below = ComboButton::create("below");
    int clicks = 0;
    below->onClick.connect([&clicks] { ++clicks; });
    auto hud = gui::Group::create({"100%", "100%"});
    hud->add(below, "below");
    // Neither modal nor centred, so the group acts as the scene's own layer beneath the panel.
    openWindow(hud, {.centred = false, .layerId = "groupSceneBase", .modal = false, .blur = false, .seeOnly = false});
    reach(1);
    closeHelpPages();
    const auto panel = tutorial().getPanel();
    // The button below takes the panel's size. With a width of zero the click could not tell a
    // panel that lets the mouse through from one that isn't there.
    ASSERT_GT(panel->getSize().x, 0.f);
    below->setPosition(panel->getAbsolutePosition());
    below->setSize(panel->getSize());

    // The stop button's centre lies on the button, the point between the step title and the instructions on
    // nothing of the panel's that catches the mouse.
    const auto stepTitle = panel->get("labelStep");
    ASSERT_TRUE(stepTitle);
    // Nine tenths of the way across the panel, level with the step title: for a panel at x = 0
    // that is 400 wide, x is 200 + 160 = 360. If the title grows that far or catches the mouse,
    // the point must move.
    const gui::Vector2f empty{centreOf(*panel).x + panel->getSize().x * 0.4f, centreOf(*stepTitle).y};
    // isMouseOnWidget expects the parent's coordinates, so the panel's absolute position is taken
    // off and its position in the parent added.
    EXPECT_FALSE(panel->isMouseOnWidget(empty - panel->getAbsolutePosition() + panel->getPosition()));
    clickAt(empty);
    EXPECT_EQ(clicks, 1) << "the button below the panel got the click";
    EXPECT_TRUE(tutorial().isRunning());

    // The stop button catches it and stops the tutorial; the panel's layer goes.
    clickOn(panel->get("closeBtn"));
    // Still 1: the button below lies under the stop button as well, so a second click would mean
    // that the panel let this one through.
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(tutorial().isRunning());
    // The local `panel` keeps the widget alive after the tutorial has dropped it, so its absence
    // from the root can still be checked.
    EXPECT_EQ(entriesOf(panel), 0);
}

TEST_F(TutorialTest, ThePanelHitTestCoversExactlyItsTwoButtons) {
    reach(0);
    const auto panel = tutorial().getPanel();
    for (const char* name : {"closeBtn", "helpBtn"}) {
        SCOPED_TRACE(name);
        const auto button = panel->get(name);
        // In the parent's coordinates: the button's visible rectangle moved by the panel's place.
        const gui::Vector2f topLeft =
            button->getAbsolutePosition() - panel->getAbsolutePosition() + panel->getPosition();
        const gui::Vector2f size = button->getSize();
        // Probes the centre, then one pixel inside and outside two opposite corners. For a button
        // at (10, 200) of size 100 x 30, (11, 201) and (109, 229) must hit, while (9, 199) and
        // (111, 231) must miss.
        EXPECT_TRUE(panel->isMouseOnWidget(topLeft + size / 2.f));
        EXPECT_TRUE(panel->isMouseOnWidget(topLeft + gui::Vector2f(1, 1)));
        EXPECT_TRUE(panel->isMouseOnWidget(topLeft + size - gui::Vector2f(1, 1)));
        EXPECT_FALSE(panel->isMouseOnWidget(topLeft - gui::Vector2f(1, 1)));
        EXPECT_FALSE(panel->isMouseOnWidget(topLeft + size + gui::Vector2f(1, 1)));
    }
}

TEST_F(TutorialTest, ThePanelListsTheStepWithFinishedInstructionsStruckThrough) {
    // Two reports finish the drill and the chest, so the third instruction of "Produce" is the
    // current one.
    reach(2);
    const auto panel = tutorial().getPanel();
    struct Line {
        const char* name;
        std::string text;
        gui::TextStyles style;
    };
    // Finished instructions are numbered from 0 in their widget names, while the current one has a
    // fixed name. The prefixes belong to the label's text, so a change of indentation or arrow has
    // to be made here too.
    const Line lines[] = {
        {"labelTitle", tr("Tutorial"), gui::TextStyle::Regular},
        {"labelStep", tr("Produce"), gui::TextStyle::Underlined},
        {"labelDone0", "  - " + tr("Go to build mode and place a drill near resources."),
         gui::TextStyle::StrikeThrough},
        {"labelDone1", "  - " + tr("Place a chest right next to the drill."), gui::TextStyle::StrikeThrough},
        {"labelCurrent", " -> " + tr("Place an inserter between the drill and the chest."), gui::TextStyle::Regular},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.name);
        const auto label = panel->get<gui::Label>(line.name);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->getText().toStdString(), line.text);
        EXPECT_EQ(label->getSharedRenderer()->getTextStyle(), line.style);
    }
    EXPECT_FALSE(panel->get("labelDone2")) << "two instructions finished";
    // The current instruction wraps inside the panel, above the stop button.
    const auto current = panel->get<gui::Label>("labelCurrent");
    // The label may take up to 96 % of the panel's width, with one pixel of tolerance for
    // rounding.
    EXPECT_LE(current->getSize().x, 0.96f * panel->getSize().x + 1.f);
    EXPECT_GT(panel->get("closeBtn")->getPosition().y, current->getPosition().y);
}

TEST_F(TutorialTest, ARestartWhileShownKeepsOneLayerAndAClearedGuiGetsThePanelBack) {
    auto other = gui::Group::create({100, 100});
    // Three reports bring the tutorial to {1, 0}, so the restart below has to go back a whole
    // step, not just an instruction.
    reach(3);
    const auto panel = tutorial().getPanel();
    tutorial().restart();
    EXPECT_EQ(tutorial().getPanel(), panel) << "refilled in place";
    EXPECT_EQ(entriesOf(panel), 1);
    EXPECT_EQ(tutorial().getPosition(), (TutorialPosition{0, 0}));

    // A scene change clears the GUI; the next awaited report opens a new panel at its place, on top.
    GuiManager::get().clear();
    // After the restart the drill is awaited, so this report is dropped. A dropped report must not
    // rebuild the panel either.
    tutorial().receiveAction(A::ChestPlaced);
    EXPECT_EQ(entriesOf(panel), 0) << "not awaited: nothing rebuilt";
    tutorial().receiveAction(A::DrillPlaced);
    const auto back = tutorial().getPanel();
    ASSERT_TRUE(back);
    // A reliable check, because `panel` still holds the old widget and its address can't be reused
    // for the new one.
    EXPECT_NE(back, panel);
    EXPECT_EQ(entriesOf(back), 1);
    EXPECT_FLOAT_EQ(back->getPosition().x, 0.f);
    // The panel sits at the left edge, 13 % down the root: at a height of 1000 that is y = 130.
    EXPECT_FLOAT_EQ(back->getPosition().y, 0.13f * root().getSize().y);
    openWindow(other, {});
    // The root lists its widgets bottom first, so a smaller index means further below.
    const auto widgets = root().getWidgets();
    const auto at = std::find(widgets.begin(), widgets.end(), back);
    const auto otherAt = std::find(widgets.begin(), widgets.end(), other);
    EXPECT_LT(otherAt, at) << "a later window opens below the panel";

    // Stopping removes the new panel's layer only once: the dropped panel's handler is gone.
    clickOn(back->get("closeBtn"));
    EXPECT_EQ(entriesOf(back), 0);
    EXPECT_EQ(entriesOf(other), 1);
}

// Stand-ins of the widgets the highlights look for, on the root as their windows put them.
struct StandIns {
    // Opens three full-size layers with the names under which the tutorial looks for its targets.
    // Build it before reach(), so that the rules find their widgets as soon as a position switches
    // them on. The market is left out, as some positions are tested without it.
    StandIns() {
        hud = gui::Group::create({"100%", "100%"});
        for (const char* name : {"btnBuildMode", "btnMarket", "btnChat"})
            hud->add(ComboButton::create(name), name);
        openWindow(hud,
                   {.centred = false, .layerId = "groupSceneBase", .modal = false, .blur = false, .seeOnly = false});

        buildMode = gui::Group::create({"100%", "100%"});
        grid = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::UNIQUE, {400, 400});
        // Puts one of each item in `tiles` into the grid. The indices expected in
        // HighlightsByPosition rely on the grid showing them in that same order.
        Inventory items;
        for (const char* id : tiles)
            items.addItem(ItemStack(DataLoader::getItemType(id), 1));
        grid->resynchro(grid->easyConvertWithConstraint(items, false));
        // The chest's grid below has the same name. The two differ only by the containers that
        // hold them, so a lookup by this name alone would be ambiguous.
        buildMode->add(grid, "itemContainer");
        openWindow(buildMode,
                   {.centred = false, .layerId = "groupBuildMode", .modal = false, .blur = false, .seeOnly = false});

        auto infoWindow = gui::Group::create({"100%", "100%"});
        bubble = gui::Group::create({300, 300});
        chestGrid = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::UNIQUE, {200, 200});
        Inventory chest;
        // A single stack of five makes a single tile, so the chest's highlight can only be index
        // 0.
        chest.addItem(ItemStack(DataLoader::getItemType("IRON_PLATE"), 5));
        chestGrid->resynchro(chestGrid->easyConvertWithConstraint(chest, false));
        bubble->add(chestGrid, "itemContainer");
        bubble->add(ComboButton::create("to cloud"), "btnChestToCloud");
        infoWindow->add(bubble, "widgetInBubble");
        openWindow(infoWindow,
                   {.centred = false, .layerId = "groupInfoWindow", .modal = false, .blur = false, .seeOnly = false});
    }

    // Adds the window with the two buttons framed while a sale is awaited. Call it before reach(),
    // so that the market is already open when that position comes.
    void openMarket() {
        market = gui::Panel::create({800, 600});
        auto tabs = gui::Group::create({"100%", 60});
        tabs->add(ComboButton::create("Auto market"), "btnAutoMarket");
        tabs->add(ComboButton::create("Auto sale"), "btnAutoSale");
        market->add(tabs, "tabs");
        openWindow(market, {.layerId = "marketPlace", .seeOnly = false});
    }

    // Reads the flags from the list's displayed items, so it serves the build grid and the chest
    // grid alike. An empty result means that nothing is lit.
    std::vector<std::size_t> highlighted(const InventoryList& list) const {
        std::vector<std::size_t> indices;
        const auto& displayed = list.getListDisplayed();
        for (std::size_t i = 0; i < displayed.size(); ++i)
            if (displayed[i].highlighted)
                indices.push_back(i);
        return indices;
    }

    // Each selector on the root: its name, its holder's name and its target's name.
    std::vector<std::string> frames() const {
        std::vector<std::string> found;
        // A std::function because the lambda calls itself by name, which a plain `auto` lambda
        // could not do.
        const std::function<void(const gui::Container&)> walk = [&](const gui::Container& c) {
            for (const gui::Widget::Ptr& w : c.getWidgets()) {
                if (std::dynamic_pointer_cast<Selector>(w))
                    found.push_back(w->getWidgetName().toStdString() + " in " + c.getWidgetName().toStdString());
                // Not an `else`: a selector that is itself a container is both recorded and
                // searched.
                if (auto inner = std::dynamic_pointer_cast<gui::Container>(w))
                    walk(*inner);
            }
        };
        walk(*root().getContainer());
        // Sorted so that the result doesn't depend on the order of the layers. The expected lists
        // must therefore be in alphabetical order as well.
        std::sort(found.begin(), found.end());
        return found;
    }

    // The drills sit at 1, 4 and 6, the chest at 2 and the inserter at 3. The iron plate and the
    // belt belong to no instruction, so they show that other tiles stay unlit. Changing the order
    // changes the expected indices.
    static constexpr const char* tiles[] = {"IRON_PLATE",    "MINERAL_DRILL", "CHEST",        "INSERTER",
                                            "TERRAIN_DRILL", "BELT",          "VEGETAL_DRILL"};
    gui::Group::Ptr hud;
    gui::Group::Ptr buildMode;
    InventoryList::Ptr grid;
    gui::Group::Ptr bubble;
    InventoryList::Ptr chestGrid;
    gui::Panel::Ptr market;
};

TEST_F(TutorialTest, HighlightsByPosition) {
    using Frames = std::vector<std::string>;
    using Tiles = std::vector<std::size_t>;
    // `done` is the count given to reach(). `frames` lists each selector with the container that
    // holds it, and the two tile lists are the lit indices in the build grid and in the chest's
    // grid.
    struct Case {
        const char* name;
        std::size_t done;
        bool marketOpen;
        Frames frames;
        Tiles buildTiles;
        Tiles chestTiles;
    };
    const std::vector<Case> cases{
        {"drills", 0, false, {"selectorBuildMode in groupSceneBase"}, {1, 4, 6}, {}},
        {"chests", 1, false, {"selectorBuildMode in groupSceneBase"}, {2}, {}},
        {"inserters", 2, false, {"selectorBuildMode in groupSceneBase"}, {3}, {}},
        {"chest to cloud", 3, false, {"selectorBtnMoveItem in widgetInBubble"}, {}, {0}},
        {"sale, market closed", 4, false, {"selectorMarketPlace in groupSceneBase"}, {}, {0}},
        {"sale, market open",
         4,
         true,
         {"selectorAutoMarket in tabs", "selectorAutoSale in tabs", "selectorMarketPlace in groupSceneBase"},
         {},
         {0}},
        {"purchase", 5, true, {"selectorMarketPlace in groupSceneBase"}, {}, {0}},
        {"chat", 6, false, {"selectorChat in groupSceneBase"}, {}, {0}},
        {"after the end", 7, true, {}, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tutorial().resetForTests();
        GuiManager::get().clear();
        // Built anew after the clearing, as the previous case's widgets have left the root and may
        // still carry highlights.
        StandIns w;
        if (c.marketOpen)
            w.openMarket();
        // The earlier positions' frames go on the way; reports and window refreshes frame nothing twice.
        reach(c.done);
        // Two refreshes in a row must change nothing. A frame added twice would appear twice in
        // frames() and fail the comparison. In the last case the tutorial has ended, and the
        // refreshes must not bring a frame back.
        tutorial().updatePanel();
        tutorial().updatePanel();
        EXPECT_EQ(w.frames(), c.frames);
        EXPECT_EQ(w.highlighted(*w.grid), c.buildTiles);
        // The chest's tile stays highlighted once lit, as its rule leaves it.
        EXPECT_EQ(w.highlighted(*w.chestGrid), c.chestTiles);
    }
}

TEST_F(TutorialTest, FramesFollowTheirTargetsAndGoWithTheirRule) {
    StandIns w;
    // Six reports lead to the chat step, whose message is the last report awaited. The next one
    // therefore ends the tutorial, and the frame has to go with it.
    reach(6);
    ASSERT_TRUE(GuiManager::get().getWidget<Selector>("selectorChat"));
    tutorial().receiveAction(A::ChatMessageSent);
    EXPECT_FALSE(GuiManager::get().getWidget<Selector>("selectorChat")) << "the frame goes after the message";

    // Windows missing: the rules do nothing, and a HUD without its button gets a frame on nothing.
    GuiManager::get().clear();
    auto bareHud = gui::Group::create({"100%", "100%"});
    openWindow(bareHud,
               {.centred = false, .layerId = "groupSceneBase", .modal = false, .blur = false, .seeOnly = false});
    reach(0);
    ASSERT_TRUE(bareHud->get("selectorBuildMode"));
    // The frame is the group's only child: it is created although "btnBuildMode" is missing, and
    // nothing else is added in the button's place.
    EXPECT_EQ(bareHud->getWidgets().size(), 1u);
}

TEST_F(TutorialTest, AStoppedTutorialWithoutPanelTouchesNoWidget) {
    StandIns w;
    // Tile 0 is the iron plate, which no rule lights. If it is still lit after the refresh, the
    // highlights weren't recomputed.
    w.grid->setHighlighted(0);
    // Bears the name the tutorial gives its own frame on the build button, so a refresh that
    // tidied up the frames of inactive rules would remove or replace it.
    auto stale = Selector::create();
    w.hud->add(stale, "selectorBuildMode");
    tutorial().updatePanel();
    EXPECT_EQ(w.highlighted(*w.grid), std::vector<std::size_t>{0});
    EXPECT_EQ(w.hud->get("selectorBuildMode"), stale);
    EXPECT_FALSE(tutorial().getPanel());
}

// Tests the rule function by itself, without a GUI. The `on` lists must follow the order of
// `allHighlightRules`, since the result is collected in that order. The last two cases repeat
// positions that have rules while running, to show that a stopped tutorial has none.
TEST(TutorialRules, RulesOnByPosition) {
    using R = HighlightRule;
    struct Case {
        bool running;
        TutorialPosition at;
        std::vector<R> on;
    };
    const std::vector<Case> cases{
        {true, {0, 0}, {R::BuildModeButton, R::BuildableItems}},
        {true, {0, 1}, {R::BuildModeButton, R::BuildableItems}},
        {true, {0, 2}, {R::BuildModeButton, R::BuildableItems}},
        {true, {1, 0}, {R::ChestToCloud}},
        {true, {1, 1}, {R::MarketButton, R::AutomaticSale}},
        {true, {2, 0}, {R::MarketButton}},
        {true, {3, 0}, {R::ChatButton}},
        {false, {0, 0}, {}},
        {false, {1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.running) + " " + std::to_string(c.at.step) + "," + std::to_string(c.at.subStep));
        std::vector<R> on;
        for (const R rule : allHighlightRules)
            if (isRuleOn(rule, c.running, c.at))
                on.push_back(rule);
        EXPECT_EQ(on, c.on);
    }
}

TEST(TutorialRules, TilesToHighlightBySubStep) {
    // There is no fixture here to load the item catalogue, and getItemType needs it.
    client_support::loadCatalogue();
    std::vector<ItemStack> tiles;
    for (const char* id :
         {"IRON_PLATE", "MINERAL_DRILL", "CHEST", "INSERTER", "TERRAIN_DRILL", "BELT", "VEGETAL_DRILL", "CHEST"})
        tiles.emplace_back(DataLoader::getItemType(id), 1);
    // The second chest, at index 7, shows that every matching tile is lit and not just the first.
    // Sub-step 3 lies past the last instruction of "Produce" and lights nothing.
    const std::vector<std::pair<std::size_t, std::vector<std::size_t>>> cases{
        {0, {1, 4, 6}},
        {1, {2, 7}},
        {2, {3}},
        {3, {}},
    };
    for (const auto& [subStep, expected] : cases) {
        SCOPED_TRACE(subStep);
        EXPECT_EQ(tilesToHighlight(tiles, subStep), expected);
    }
    EXPECT_TRUE(tilesToHighlight({}, 0).empty());
}

TEST(TutorialRules, HelpPagesByPosition) {
    // Only the first instruction of "Produce" has a page, while both of step 1 have their own. {4,
    // 0} is the position after the last step and must give None rather than run past a table.
    const std::vector<std::pair<TutorialPosition, TutorialHelpPage>> cases{
        {{0, 0}, TutorialHelpPage::Start},     {{0, 1}, TutorialHelpPage::None}, {{0, 2}, TutorialHelpPage::None},
        {{1, 0}, TutorialHelpPage::MoveItems}, {{1, 1}, TutorialHelpPage::Sell}, {{2, 0}, TutorialHelpPage::None},
        {{3, 0}, TutorialHelpPage::None},      {{4, 0}, TutorialHelpPage::None},
    };
    for (const auto& [at, page] : cases)
        EXPECT_EQ(helpPageAt(at), page) << at.step << "," << at.subStep;
}

} // namespace
