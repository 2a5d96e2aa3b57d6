/*
 * Checks the selection rules of gui::Tabs: what add, select, remove and a mouse press do to the
 * selected tab, and when onTabSelect fires. The first two tests call the widget directly; the last
 * one sends clicks through a Gui and needs a real font, since tab widths follow from the text.
 */
#include "gui/TestWidgets.hpp"

#include "gui/Global.hpp"
#include "gui/Tabs.hpp"

#include <gtest/gtest.h>

namespace {
TEST(TabsRules, AddedSelectedEndWithTheLastAndReselectIsSilent) {
    auto tabs = gui::Tabs::create();
    std::vector<std::string> selected;
    tabs->add("Money");
    tabs->add("Level");
    tabs->add("Lands");
    EXPECT_EQ(tabs->getSelected(), "Lands");
    // Connected after the adds, so the selections they made are not recorded.
    tabs->onTabSelect.connect([&](const gui::String& s) { selected.push_back(s.toStdString()); });
    EXPECT_TRUE(tabs->select(0));
    // Selecting the current tab again succeeds but emits nothing, which is why "Money" is listed
    // once.
    EXPECT_TRUE(tabs->select(0));
    EXPECT_TRUE(tabs->select("Level"));
    EXPECT_EQ(selected, (std::vector<std::string>{"Money", "Level"}));
}

TEST(TabsRules, RefusedSelectionsDeselect) {
    struct Case {
        const char* name;
        std::function<bool(gui::Tabs&)> act;
    };
    const std::vector<Case> cases{{"outOfRange", [](gui::Tabs& t) { return t.select(7); }},
                                  {"unknownText", [](gui::Tabs& t) { return t.select("Nope"); }},
                                  {"disabledTab",
                                   [](gui::Tabs& t) {
                                       t.setTabEnabled(0, false);
                                       return t.select(0);
                                   }},
                                  {"disabledWidget", [](gui::Tabs& t) {
                                       t.setEnabled(false);
                                       return t.select(0);
                                   }}};
    for (const auto& c : cases) {
        // Each case gets fresh tabs, as some of them disable things. Adding "b" leaves it
        // selected, so an index of -1 proves that the refused call cleared the selection.
        auto tabs = gui::Tabs::create();
        tabs->add("a");
        tabs->add("b");
        EXPECT_FALSE(c.act(*tabs)) << c.name;
        EXPECT_EQ(tabs->getSelectedIndex(), -1) << c.name;
        EXPECT_EQ(tabs->getSelected(), "") << c.name;
    }
}

TEST(TabsRules, PressSelectsTheTabUnderThePointerAndRemoveKeepsIndices) {
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    gui::Gui gui;
    gui.setSize({400, 100});
    auto tabs = gui::Tabs::create();
    tabs->add("First");
    // Passing false adds the tab without selecting it, so the later change to "Second" can only
    // come from the click.
    tabs->add("Second", false);
    gui.add(tabs);
    const gui::Font font = gui::Font::getGlobalFont();
    const float firstWidth = gui::Text::getLineWidth("First", font, gui::getGlobalTextSize()) + 12;
    EXPECT_NEAR(tabs->getSize().x, firstWidth + gui::Text::getLineWidth("Second", font, gui::getGlobalTextSize()) + 12,
                1e-3);
    // Three pixels past the first tab's width lands inside the second.
    gui_support::click(gui, static_cast<int>(firstWidth) + 3, 5);
    EXPECT_EQ(tabs->getSelected(), "Second");
    tabs->remove(0);
    // The selection follows the tab, not its number: "Second" moves from index 1 to 0.
    EXPECT_EQ(tabs->getSelectedIndex(), 0);
    EXPECT_EQ(tabs->getSelected(), "Second");
    gui::Font::setGlobalFont(gui::Font());
}
} // namespace
