// The tile widget: theme colours, renderer defaults, the whole rectangle taking clicks, copies.
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"

#include <gui/RecordingRenderTarget.hpp>
#include <gui/RendererData.hpp>
#include <gui/Theme.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how the tile held by a PictureTextWidget gets its colours, size and clicks, and when tile
// data is copied. SetUp prepares a gui and keeps the theme's own section object, which the tests
// compare against or take out of the theme for a while. Tests start from tiles in loud colours
// such as red or blue, so a colour that was replaced, or wrongly left, shows in the comparison.
class PictureTextWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_gui.setSize({800, 600});
        // Drawing must not advance the gui's clock, so that time passes only where a test asks for
        // it.
        m_gui.setDrawingUpdatesTime(false);
        m_section = GuiManager::get().getTheme().getRenderer("PictureTextWidget");
    }

    // Background and border get the same colour, which neither the theme nor the renderer defaults
    // are expected to use.
    static PictureText coloured(gui::Color background) {
        PictureText tile;
        tile.setBackgroundColor(background);
        tile.setBorderColor(background);
        return tile;
    }

    gui::Gui m_gui;
    std::shared_ptr<gui::RendererData> m_section;
};

TEST_F(PictureTextWidgetTest, TileTakesTheThemeColoursAlsoAfterSetPictureText) {
    const gui::Color themeBackground = m_section->getProperty("BackgroundColor").getColor();
    const gui::Color themeBorder = m_section->getProperty("BorderColor").getColor();
    // An unset theme colour would make the comparisons below meaningless, so the test stops here
    // in that case.
    ASSERT_TRUE(themeBackground.isSet());
    auto widget = PictureTextWidget::create(coloured(gui::Color::Red));
    EXPECT_EQ(widget->getPictureText().getBackgroundColor(), themeBackground);
    EXPECT_EQ(widget->getPictureText().getBorderColor(), themeBorder);
    // This replaces the whole tile, so the theme colours have to be applied again over the blue
    // ones.
    widget->setPictureText(coloured(gui::Color::Blue));
    EXPECT_EQ(widget->getPictureText().getBackgroundColor(), themeBackground);
    EXPECT_EQ(widget->getPictureText().getBorderColor(), themeBorder);
    // Compares pointers, not values: until getRenderer() is called the widget uses the very
    // section object of the theme.
    EXPECT_EQ(widget->getSharedRenderer()->getData(), m_section);
}

TEST_F(PictureTextWidgetTest, OnlyPresentPropertiesChangeTheTile) {
    auto widget = PictureTextWidget::create(PictureText());
    // Writing to the tile directly goes round the renderer, so the red stays until some renderer
    // property overwrites it.
    widget->getPictureText().setBackgroundColor(gui::Color::Red);
    widget->getPictureText().setBorderColor(gui::Color::Red);
    widget->setRenderer(gui::RendererData::create());
    EXPECT_EQ(widget->getPictureText().getBorderColor(), gui::Color::Red);
    EXPECT_EQ(widget->getPictureText().getBackgroundColor(), gui::Color::Red);
    // The renderer answers with its built-in grey for a property its data lacks, while the tile
    // stays red: defaults are reported but not pushed into the tile.
    EXPECT_EQ(widget->getSharedRenderer()->getBackgroundColor(), gui::Color(180, 180, 180));
    EXPECT_EQ(widget->getSharedRenderer()->getBorderColor(), gui::Color(130, 130, 130));
    // Only the border is now present in the data, so only the border turns green.
    widget->getRenderer()->setBorderColor(gui::Color::Green);
    EXPECT_EQ(widget->getPictureText().getBorderColor(), gui::Color::Green);
    EXPECT_EQ(widget->getPictureText().getBackgroundColor(), gui::Color::Red);
}

TEST_F(PictureTextWidgetTest, ThemeWithoutTheSectionLeavesTheTileItsColours) {
    gui::Theme& theme = GuiManager::get().getTheme();
    theme.removeRenderer("PictureTextWidget");
    auto widget = PictureTextWidget::create(coloured(gui::Color::Red));
    widget->setPictureText(coloured(gui::Color::Blue));
    // The same section object goes back before the checks, because the theme is shared and SetUp
    // of the other tests reads this section from it.
    theme.addRenderer("PictureTextWidget", m_section);
    EXPECT_EQ(widget->getPictureText().getBackgroundColor(), gui::Color::Blue);
    EXPECT_EQ(widget->getPictureText().getBorderColor(), gui::Color::Blue);
}

TEST_F(PictureTextWidgetTest, OwnRendererLeavesTheThemeSectionAlone) {
    auto widget = PictureTextWidget::create(PictureText());
    // Held by value, so it still has the old colour if the section were changed below.
    const gui::PropertyValue before = m_section->getProperty("BackgroundColor");
    // getRenderer() detaches the widget from the shared data first; getSharedRenderer() here would
    // recolour every user of the section.
    widget->getRenderer()->setBackgroundColor(gui::Color::Magenta);
    EXPECT_EQ(widget->getPictureText().getBackgroundColor(), gui::Color::Magenta);
    EXPECT_EQ(m_section->getProperty("BackgroundColor"), before);
}

TEST_F(PictureTextWidgetTest, WholeRectangleTakesClicksRoundedCornersIncluded) {
    auto widget = PictureTextWidget::create(PictureText());
    widget->setSize({60, 60});
    widget->setPosition({100, 100});
    m_gui.add(widget);
    std::vector<gui::Vector2f> clicks;
    // Positions arrive relative to the widget: a click at (159, 159) on a widget placed at (100,
    // 100) is reported as (59, 59).
    widget->onClick.connect([&](gui::Vector2f pos) { clicks.push_back(pos); });
    gui_support::click(m_gui, 100, 100); // the top-left corner, outside the rounded shape
    gui_support::click(m_gui, 159, 159);
    gui_support::click(m_gui, 160, 130); // right edge excluded
    gui_support::click(m_gui, 130, 160); // bottom edge excluded
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0], gui::Vector2f(0, 0));
    EXPECT_EQ(clicks[1], gui::Vector2f(59, 59));
}

TEST_F(PictureTextWidgetTest, SizeReachesTheTileAndDrawingStartsAtTheWidget) {
    PictureText tile;
    tile.addText(0, "name", gui::Text(), PictureText::POS_CENTER, std::nullopt);
    // The widget takes a copy of the tile, which is why the later setText on the local one leaves
    // the widget's text empty.
    auto widget = PictureTextWidget::create(tile);
    widget->setSize({80, 40});
    widget->setPosition({10, 20});
    m_gui.add(widget);
    EXPECT_EQ(widget->getPictureText().getSize(), sf::Vector2f(80, 40));
    tile.setText(0, "changed later");
    EXPECT_EQ(std::get<PictureText::Text>(widget->getPictureText().getLayers()[0]).m_text.getString(), "");
    gui::RecordingRenderTarget target;
    m_gui.draw(target);
    // front() on an empty list would be undefined, hence the assertion rather than an expectation.
    ASSERT_FALSE(target.getPrimitives().empty());
    EXPECT_EQ(target.getPrimitives().front().kind, gui::RecordingRenderTarget::Kind::RoundedRectangle);
    EXPECT_EQ(target.getPrimitives().front().bounds, gui::FloatRect(10, 20, 80, 40));
}

TEST_F(PictureTextWidgetTest, CloneCopiesTheTileOnly) {
    PictureText tile;
    tile.addText(0, "name", gui::Text(), PictureText::POS_CENTER, std::nullopt);
    auto widget = PictureTextWidget::create(tile);
    widget->setSize({50, 50});
    // clone() returns the base pointer; the cast gives null if the copy were of another widget
    // type.
    auto copy = std::dynamic_pointer_cast<PictureTextWidget>(widget->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidgetType(), "PictureTextWidget");
    EXPECT_EQ(copy->getPictureText().getLayerIndexById("name"), 0u);
    // Removing a layer from the copy must leave the original's single layer in place, so the two
    // share no layer list.
    copy->getPictureText().removeLayer("name");
    EXPECT_EQ(widget->getPictureText().getNbLayer(), 1u);
}

} // namespace
