/*
 * Checks that the sections of a theme file reach the widgets that use them without raising a
 * warning, and that a property of the wrong kind raises one and falls back to the default. Colours
 * are mostly checked by drawing a widget into a recording target and reading the first rectangle.
 * The warning handler, global font and default theme are set through static calls, so the tests
 * put them back at the end. The handler also refers to a local vector and must not outlive it.
 */
#include "gui/TestWidgets.hpp"

#include "gui/ChildWindow.hpp"
#include "gui/EditBox.hpp"
#include "gui/Exception.hpp"
#include "gui/Label.hpp"
#include "gui/ProgressBar.hpp"
#include "gui/RecordingRenderTarget.hpp"
#include "gui/ScrollablePanel.hpp"
#include "gui/Slider.hpp"
#include "gui/Tabs.hpp"
#include "gui/Theme.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

namespace {
// A game-style tile widget reading two colours through its own accessor.
class TileRenderer : public gui::WidgetRenderer {
public:
    // The second argument is used when the property isn't set.
    gui::Color getBackgroundColor() const { return getColor("BackgroundColor", {180, 180, 180}); }
    gui::Color getBorderColor() const { return getColor("BorderColor", {130, 130, 130}); }
};

class Tile : public gui::Widget {
public:
    Tile() : gui::Widget("PictureTextWidget", false) { useRenderer(std::make_unique<TileRenderer>(), true); }
    Ptr clone() const override { return std::make_shared<Tile>(); }
    // Draws from the stored colour and doesn't ask the renderer, so a new colour shows only after
    // rendererChanged() has copied it.
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override {
        target.drawFilledRect(states, getSize(), background);
    }
    gui::Color background{180, 180, 180};

protected:
    // Properties not handled here must go on to the base class, or it would miss their changes.
    // The cast relies on the constructor having installed a TileRenderer.
    void rendererChanged(const gui::String& property) override {
        if (property == "BackgroundColor")
            background = static_cast<const TileRenderer*>(getSharedRenderer())->getBackgroundColor();
        else
            gui::Widget::rendererChanged(property);
    }
};

// Draws the widget in a temporary Gui and returns the colour of the first filled or rounded
// rectangle recorded, or a default Color if there is none. What a widget paints first therefore
// decides the result.
gui::Color firstColor(gui::Widget& widget) {
    gui::Gui gui;
    gui.setSize({800, 600});
    // Holds the widget while it is added and removed. shared_from_this() needs a widget already
    // owned by a shared_ptr, which create() and make_shared provide.
    auto keep = widget.shared_from_this();
    gui.add(keep);
    gui::RecordingRenderTarget target;
    gui.draw(target);
    gui.remove(keep);
    for (const auto& p : target.getPrimitives())
        if (p.kind == gui::RecordingRenderTarget::Kind::FilledRect ||
            p.kind == gui::RecordingRenderTarget::Kind::RoundedRectangle)
            return p.color;
    return {};
}

TEST(ThemeSections, EveryGameSectionAppliesToItsWidgetWithoutWarning) {
    std::vector<gui::String> warnings;
    gui::setWarningHandler([&](const gui::String& w) { warnings.push_back(w); });
    gui::Font::setGlobalFont(gui::Font(QM_DEJAVU_SANS));
    auto theme = std::make_shared<gui::Theme>(
        (build_paths::sourceDir() / "tests/libs/gui/fixtures/theme_sections.txt").string());
    // Has to come before the widgets are made: from the edit box on, they get no setRenderer()
    // call and take their look from the default theme.
    gui::Theme::setDefault(theme);

    for (const char* section : {"LabelOutline", "LabelBlack", "LabelAnnounce", "LabelError"}) {
        auto label = gui::Label::create("Text");
        label->setRenderer(theme->getRenderer(section));
        // The expected colour is read from the section itself, so the fixture's colours can change
        // without touching this check.
        EXPECT_EQ(label->getLines().at(0).at(0).getColor(),
                  theme->getRenderer(section)->getProperty("TextColor").getColor())
            << section;
    }
    for (const char* section :
         {"Panel", "PanelTuto", "PanelDark", "PanelDarkRound", "PanelRound", "PanelVeryRound", "PanelLightRound"}) {
        auto panel = gui::Panel::create({100, 100});
        panel->setRenderer(theme->getRenderer(section));
        EXPECT_EQ(firstColor(*panel), theme->getRenderer(section)->getProperty("BackgroundColor").getColor())
            << section;
    }
    for (const char* section :
         {"ScrollablePanel", "ScrollablePanelBorder", "ScrollablePanelBorderLight", "MyScrollablePanel"}) {
        auto panel = gui::ScrollablePanel::create({100, 100});
        panel->setRenderer(theme->getRenderer(section));
        // Only the left and right borders narrow the inner width; a panel 100 wide with 2 on each
        // side would leave 96.
        const gui::Borders borders = theme->getRenderer(section)->getProperty("Borders").getOutline();
        EXPECT_FLOAT_EQ(panel->getInnerSize().x, 100 - borders.getLeft() - borders.getRight()) << section;
    }
    EXPECT_EQ(firstColor(*gui::EditBox::create()), gui::Color::White);
    auto slider = gui::Slider::create();
    EXPECT_EQ(firstColor(*slider), gui::Color(0x60, 0x60, 0x60)); // TrackColor
    auto bar = gui::ProgressBar::create();
    EXPECT_EQ(bar->getSharedRenderer()->getTextColorFilled(), gui::Color::White);
    EXPECT_EQ(firstColor(*bar), gui::ProgressBarRenderer().getBackgroundColor()); // not set: built-in
    auto tabs = gui::Tabs::create();
    tabs->add("One");
    EXPECT_EQ(firstColor(*tabs), gui::Color(0x00, 0x70, 0xc0)); // the selected tab
    auto window = gui::ChildWindow::create("Title");
    window->setSize(200, 100);
    EXPECT_FLOAT_EQ(window->getTitleBarHeight(), 24);
    auto tile = std::make_shared<Tile>();
    tile->setSize(10, 10);
    EXPECT_EQ(firstColor(*tile), gui::Color(0xb4, 0xb4, 0xb4));

    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    gui::Theme::setDefault(nullptr);
    gui::Font::setGlobalFont(gui::Font());
    gui::setWarningHandler(nullptr);
}
} // namespace

namespace {
TEST(ThemeSections, PropertyOfTheWrongKindWarnsAndUsesTheDefault) {
    std::vector<gui::String> warnings;
    gui::setWarningHandler([&](const gui::String& w) { warnings.push_back(w); });
    auto panel = gui::Panel::create({100, 100});
    // A number is accepted here although the property is a colour; the default comes back when the
    // typed getter reads it.
    panel->getRenderer()->setProperty("BackgroundColor", 12);
    EXPECT_EQ(panel->getSharedRenderer()->getBackgroundColor(), gui::Color(245, 245, 245));
    // An ASSERT, because back() on an empty vector is undefined and the test must stop first.
    ASSERT_FALSE(warnings.empty());
    // The warning has to name both the property and the widget type, so that a wrong line in a
    // theme can be found.
    EXPECT_NE(warnings.back().find("BackgroundColor"), gui::String::npos);
    EXPECT_NE(warnings.back().find("Panel"), gui::String::npos);
    gui::setWarningHandler(nullptr);
}
} // namespace
