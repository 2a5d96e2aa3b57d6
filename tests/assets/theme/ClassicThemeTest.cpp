// The shipped theme loads with the toolkit and gives every section the program asks for.
#include "gui/Theme.hpp"
#include "textfit/Contrast.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Read from the source tree, so these tests don't depend on the assembled run folder.
const std::string kTheme = (build_paths::sourceDir() / "data/themes/classic.txt").string();

TEST(ThemeToolkitTest, EveryNamedSectionLoadsThroughTheThrowingLookup) {
    gui::Theme theme(kTheme.c_str());
    for (const char* section : {"LabelOutline",
                                "LabelBlack",
                                "LabelAnnounce",
                                "LabelError",
                                "Panel",
                                "PanelTuto",
                                "PanelDark",
                                "PanelDarkRound",
                                "PanelRound",
                                "PanelVeryRound",
                                "PanelLightRound",
                                "EditBox",
                                "Slider",
                                "ProgressBar",
                                "PictureTextWidget",
                                "Tabs",
                                "ChildWindow",
                                "ScrollablePanel",
                                "ScrollablePanelBorder",
                                "ScrollablePanelBorderLight",
                                "MyScrollablePanel"}) {
        // Declared outside the macro so that the value assigned inside EXPECT_NO_THROW can still
        // be tested afterwards.
        std::shared_ptr<gui::RendererData> data;
        EXPECT_NO_THROW(data = theme.getRenderer(section)) << section;
        // ASSERT stops here on null, since the next line dereferences the pointer. A section that
        // exists but sets no property fails there.
        ASSERT_NE(data, nullptr) << section;
        EXPECT_FALSE(data->propertyValuePairs().empty()) << section;
    }
}

// Pins exact numbers, so a change to one of these values in the theme has to be made here too.
TEST(ThemeToolkitTest, ValuesTheProgramOverwritesAreThere) {
    gui::Theme theme(kTheme.c_str());
    EXPECT_FLOAT_EQ(theme.getRenderer("LabelOutline")->getProperty("TextOutlineThickness").getNumber(), 1.f);
    for (const char* scroll :
         {"ScrollablePanel", "ScrollablePanelBorder", "ScrollablePanelBorderLight", "MyScrollablePanel"})
        EXPECT_FLOAT_EQ(theme.getRenderer(scroll)->getProperty("ScrollbarWidth").getNumber(), 16.f) << scroll;
    EXPECT_FLOAT_EQ(theme.getRenderer("PanelVeryRound")->getProperty("RoundedBorderRadius").getNumber(), 24.f);
}

// Each text colour of an edit box against each background it is drawn on, at the 4.5 : 1 of body text.
TEST(ThemeToolkitTest, EditBoxTextsReadOnEachOfTheBoxsBackgrounds) {
    gui::Theme theme(kTheme.c_str());
    const auto box = theme.getRenderer("EditBox");
    // Looks a property up by name and converts it to an SFML colour, so the table below can hold
    // plain names.
    const auto colour = [&](const char* property) { return sf::Color(box->getProperty(property).getColor()); };
    struct Pair {
        const char* text;
        const char* background;
    };
    // Normal and default text are each paired with the plain, hover and focused backgrounds.
    // Disabled and selected text are paired only with their own background, giving eight pairs. A
    // new background needs a pair for each text colour drawn on it.
    for (const Pair& p :
         {Pair{"TextColor", "BackgroundColor"}, Pair{"TextColor", "BackgroundColorHover"},
          Pair{"TextColor", "BackgroundColorFocused"}, Pair{"DefaultTextColor", "BackgroundColor"},
          Pair{"DefaultTextColor", "BackgroundColorHover"}, Pair{"DefaultTextColor", "BackgroundColorFocused"},
          Pair{"TextColorDisabled", "BackgroundColorDisabled"},
          Pair{"SelectedTextColor", "SelectedTextBackgroundColor"}})
        EXPECT_GE(textfit_support::contrast(colour(p.text), colour(p.background)), 4.5)
            << p.text << " on " << p.background;
}

// The lookup that doesn't throw reports a missing section as null, so callers must test for it.
// Button is the counterexample: it shows that the lookup does find sections, and that the two
// nulls aren't the result of a theme that failed to load.
TEST(ThemeToolkitTest, TypeNamesWithoutASectionAreNotAnError) {
    gui::Theme theme(kTheme.c_str());
    EXPECT_EQ(theme.getRendererNoThrow("Encyclopedia"), nullptr);
    EXPECT_EQ(theme.getRendererNoThrow("MarketPlace"), nullptr);
    EXPECT_NE(theme.getRendererNoThrow("Button"), nullptr);
}

} // namespace
