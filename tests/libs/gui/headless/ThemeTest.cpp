/*
 * Checks the theme file format from text to widget: how values are read, how errors are reported,
 * and what a reload does to widgets already using a section. Theme files are written to a
 * temporary folder, loaded, and then examined through the renderer data of their sections. That
 * data is shared: the theme, the widgets and the tests hold the same objects, so many checks
 * compare pointers as well as values. The last test calls the value parser directly, with no theme
 * around it.
 */
#include "TempFolder.hpp"
#include "gui/TestWidgets.hpp"

#include "gui/Deserializer.hpp"
#include "gui/Exception.hpp"
#include "gui/Panel.hpp"
#include "gui/Theme.hpp"

#include <gtest/gtest.h>

namespace {
using Type = gui::PropertyValue::Type;

// Returns a theme text with the font path set between two raw string literals. Being raw, they
// keep the backslashes in Caption, so the theme parser itself has to undo the escapes.
std::string everyKind(const std::string& fontPath) {
    return R"(// one of each kind
Panel {
    BackgroundColor = #102030;   // a comment after a value
    BorderColor = rgba(1, 2, 3, 4);
    Borders = (1, 2, 3, 4);
    Padding = 5;
    TextureBackground = "sheet.png" Part(0, 0, 8, 4) Middle(2, 1, 4, 2) NoSmooth;
    TextStyle = Bold | Underlined;
    Font = ")" +
           fontPath + R"(";
    Opacity = 0.5;
    Visible = true;
    Caption = "say \"hi\" \\ bye";
    RoundedBorderRadius = -1;
    /* a block
       comment */
    Scrollbar {
        ThumbColor = Cyan;
        TrackColor = None;
    }
}
Shared { ScrollbarWidth = 16; }
User.Section-2 { Link = &Shared; }
)";
}

TEST(Theme, ReadsEveryValueKind) {
    gui_test::TempFolder dir;
    // The theme names this image without a folder, so it is put next to the theme file. It must
    // also be at least 8 by 4 to hold the part taken from it.
    dir.png("sheet.png", 16, 8);
    const std::string path = dir.write("theme.txt", everyKind(QM_DEJAVU_SANS));
    gui::Theme theme(path);
    // Only top-level sections are listed; the nested Scrollbar is not among them. Dots and dashes
    // are allowed in a section name.
    EXPECT_EQ(theme.getSections(), (std::vector<gui::String>{"Panel", "Shared", "User.Section-2"}));
    auto panel = theme.getRenderer("Panel");
    EXPECT_EQ(panel->getProperty("BackgroundColor").getColor(), gui::Color(0x10, 0x20, 0x30));
    EXPECT_EQ(panel->getProperty("BorderColor").getColor(), gui::Color(1, 2, 3, 4));
    EXPECT_EQ(panel->getProperty("Borders").getOutline(), gui::Outline(1, 2, 3, 4));
    // A single number stands for all four sides.
    EXPECT_EQ(panel->getProperty("Padding").getOutline(), gui::Outline(5));
    const gui::Texture texture = panel->getProperty("TextureBackground").getTexture();
    EXPECT_EQ(texture.getImageSize(), gui::Vector2u(8, 4));
    EXPECT_EQ(texture.getMiddleRect(), gui::UIntRect(2, 1, 4, 2));
    EXPECT_FALSE(texture.isSmooth());
    // The names joined by | are combined into one number.
    EXPECT_EQ(static_cast<unsigned>(panel->getProperty("TextStyle").getTextStyle()), 5u);
    EXPECT_TRUE(panel->getProperty("Font").getFont().isSet());
    EXPECT_FLOAT_EQ(panel->getProperty("Opacity").getNumber(), 0.5f);
    // The type is checked, not just the value: an unquoted true must become a Bool and not a
    // string.
    EXPECT_EQ(panel->getProperty("Visible").getType(), Type::Bool);
    EXPECT_EQ(panel->getProperty("Caption").getString(), "say \"hi\" \\ bye");
    EXPECT_FLOAT_EQ(panel->getProperty("RoundedBorderRadius").getNumber(), -1);
    auto scrollbar = panel->getProperty("Scrollbar").getRenderer();
    // An ASSERT, because the next checks use the pointer.
    ASSERT_NE(scrollbar, nullptr);
    EXPECT_EQ(scrollbar->getProperty("ThumbColor").getColor(), gui::Color::Cyan);
    // None gives a colour that isn't set, so isSet() tells it apart from a real colour.
    EXPECT_FALSE(scrollbar->getProperty("TrackColor").getColor().isSet());
    // A reference with & leads to the very object of the other section, not to a copy, so later
    // changes to Shared are seen through Link too.
    EXPECT_EQ(theme.getRenderer("User.Section-2")->getProperty("Link").getRenderer(), theme.getRenderer("Shared"));
    EXPECT_EQ(theme.getRenderer("Panel"), panel); // the same object every time
}

struct ErrorCase {
    const char* name;
    std::string text;
    std::string expected; // after "path:"
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class ThemeErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ThemeErrors, NameTheLineAndKeepThePreviousContent) {
    gui_test::TempFolder dir;
    // A valid theme is loaded first and its section kept, so the checks at the end can show that
    // the failed load touched neither the theme nor data already handed out.
    const std::string good = dir.write("good.txt", "Panel { BackgroundColor = red; }\n");
    gui::Theme theme(good);
    auto panel = theme.getRenderer("Panel");
    // Present so that the cases with a bad Part fail on the rectangle and not on a missing file.
    dir.png("img.png", 4, 4);
    const std::string bad = dir.write("bad.txt", GetParam().text);
    try {
        theme.load(bad);
        FAIL() << "no error";
    } catch (const gui::Exception& e) {
        // The message starts with the path of the file that failed; the extra character compared
        // is the colon after it.
        EXPECT_EQ(std::string(e.what()).substr(0, bad.size() + 1), bad + ":");
        EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
    }
    // Sections, path and values must all be the old ones, so a load may not apply anything until
    // the whole file has proved valid.
    EXPECT_EQ(theme.getSections(), std::vector<gui::String>{"Panel"});
    EXPECT_EQ(theme.getPath(), good);
    EXPECT_EQ(panel->getProperty("BackgroundColor").getColor(), gui::Color::Red);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ThemeErrors,
    testing::Values(
        ErrorCase{"badColour", "Panel {\n  BackgroundColor = #12345;\n}\n", "2: BackgroundColor"},
        ErrorCase{"missingSemicolon", "A {\n  Opacity = 1\n}\n", "2:"},
        ErrorCase{"duplicateSection", "A { }\n\nA { }\n", "3: duplicate section"},
        ErrorCase{"unknownReference", "A {\n\n  Scrollbar = &Nowhere;\n}\n", "3: unknown section"},
        ErrorCase{"missingTexture", "A {\n  TextureBackground = \"absent.png\";\n}", "2: TextureBackground"},
        ErrorCase{"badStyle", "A { TextStyle = Bold | Heavy; }", "1: TextStyle"},
        ErrorCase{"badNumber", "A { Opacity = 0.5x; }", "1: Opacity"},
        ErrorCase{"unclosedSection", "A {\n Opacity = 1;\n", "3: '}' expected"},
        ErrorCase{"badName", "A {\n 9lives = 1;\n}", "2: name expected"},
        ErrorCase{"partOutsideImage", "A {\n TextureBackground = \"img.png\" Part(0, 0, 99, 1);\n}",
                  "2: TextureBackground"},
        ErrorCase{"partBeyondAnyNumber",
                  "A {\n TextureBackground = \"img.png\" Part(0, 0, 4, 92233720368547758083);\n}",
                  "2: TextureBackground"},
        // A section holding itself would make every walk over nested renderers endless.
        ErrorCase{"sectionRefersToItself", "Label {\n  Renderer = &Label;\n}\n",
                  "1: section \"Label\" refers to itself"},
        ErrorCase{"sectionsReferToEachOther", "A { R = &B; }\nB {\n  S { T = &A; }\n}\n", "refers to itself"}));

TEST(Theme, UnreadableFileAndFailedLoadFallback) {
    std::vector<gui::String> warnings;
    gui::setWarningHandler([&](const gui::String& w) { warnings.push_back(w); });
    gui::Theme theme;
    try {
        theme.load("/nonexistent/classic.txt");
        FAIL();
    } catch (const gui::Exception& e) {
        // A file that can't be opened has no line to name, so the message is just the path.
        EXPECT_STREQ(e.what(), "Couldn't load /nonexistent/classic.txt");
    }
    // Never loaded: sections are made empty, with a warning, so start-up goes on.
    auto section = theme.getRenderer("LabelOutline");
    ASSERT_NE(section, nullptr);
    // The empty section is kept: asking again returns the same object and adds no second warning.
    EXPECT_EQ(theme.getRenderer("LabelOutline"), section);
    EXPECT_EQ(warnings.size(), 1u);
    // This call neither makes a section nor throws; a null pointer tells the caller it isn't
    // there.
    EXPECT_EQ(theme.getRendererNoThrow("Other"), nullptr);
    gui::setWarningHandler(nullptr);

    gui_test::TempFolder dir;
    // From here on a load has succeeded, and a missing section is an error instead of being made
    // empty. The message must name both the section and the theme file.
    theme.load(dir.write("t.txt", "Panel { }"));
    try {
        theme.getRenderer("MyScrollablePanel");
        FAIL();
    } catch (const gui::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("MyScrollablePanel"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find(dir.file("t.txt")), std::string::npos);
    }
}

TEST(Theme, ReloadReplacesPropertiesInPlaceAndUpdatesWidgets) {
    gui_test::TempFolder dir;
    gui::Theme theme(dir.write("a.txt", "Panel { BackgroundColor = red; Borders = 3; }\nKeep { Opacity = 0.2; }"));
    auto section = theme.getRenderer("Panel");
    auto panel = gui::Panel::create({100, 100});
    panel->setRenderer(section);
    // Borders of 3 on each side leave 100 - 6 = 94.
    EXPECT_EQ(panel->getInnerSize(), gui::Vector2f(94, 94));
    theme.load(dir.write("b.txt", "Panel { BackgroundColor = blue; }\nNew { }"));
    // The reload fills the existing object instead of replacing it. That is why the panel, which
    // got it before, follows the new file without another setRenderer().
    EXPECT_EQ(theme.getRenderer("Panel"), section);
    EXPECT_EQ(section->getProperty("BackgroundColor").getColor(), gui::Color::Blue);
    EXPECT_FALSE(section->getProperty("Borders").isSet()); // nothing of the old section remains
    // The borders went with the old content, and the panel has its full size again without being
    // told.
    EXPECT_EQ(panel->getInnerSize(), gui::Vector2f(100, 100));
    // Keep isn't in the second file and stays as it was: a reload replaces the sections the file
    // names and adds new ones, but removes none.
    EXPECT_FLOAT_EQ(theme.getRenderer("Keep")->getProperty("Opacity").getNumber(), 0.2f);
    EXPECT_NE(theme.getRendererNoThrow("New"), nullptr);
}

TEST(Theme, SharedWritesReachEveryUserPrivateWritesStayLocal) {
    auto theme = std::make_shared<gui::Theme>();
    theme->addRenderer("Panel", gui::RendererData::create({{"BackgroundColor", gui::Color::Red}}));
    // Has to be set before the panels are made, as they take their section from the default theme.
    gui::Theme::setDefault(theme);
    auto a = gui::Panel::create();
    auto b = gui::Panel::create();
    // Writing through getSharedRenderer() changes the section itself, so the other panel sees it.
    a->getSharedRenderer()->setBorders({4});
    EXPECT_EQ(b->getSharedRenderer()->getBorders(), gui::Borders(4));
    // getRenderer() first gives the panel a private copy of its data. The write stays with b,
    // while the borders set earlier were copied along.
    b->getRenderer()->setBackgroundColor(gui::Color::Green);
    EXPECT_EQ(a->getSharedRenderer()->getBackgroundColor(), gui::Color::Red);
    EXPECT_EQ(b->getSharedRenderer()->getBorders(), gui::Borders(4)); // the private copy kept the values
    // written into the section after loading: widgets created later see it
    theme->getRenderer("Panel")->setProperty("Padding", gui::Padding(7));
    // The offset is the border of 4 plus the padding of 7, both written into the section.
    EXPECT_EQ(gui::Panel::create()->getChildWidgetsOffset(), gui::Vector2f(11, 11));
    // a type name without a section gets the built-in look
    auto other = std::make_shared<gui::Panel>("MarketPlace");
    // The section is looked up by the type name given to the constructor, not by the class, so the
    // red of the Panel section doesn't apply here.
    EXPECT_EQ(other->getSharedRenderer()->getBackgroundColor(), gui::Color(245, 245, 245));
    gui::Theme::setDefault(nullptr);
    // Setting a null default doesn't leave the program without one; getDefault() still returns a
    // theme.
    EXPECT_NE(gui::Theme::getDefault(), nullptr);
}

TEST(Deserializer, ColourNotations) {
    struct Case {
        const char* text;
        std::optional<gui::Color> expected;
    };
    // Short hex forms double each digit, so #abc is aa bb cc, and other digit counts such as two
    // are refused. Letter case and spaces around the value or its numbers don't matter. An rgb()
    // needs three numbers, and 300 is refused instead of being cut to 255.
    const std::vector<Case> cases{{"#abc", gui::Color(0xaa, 0xbb, 0xcc)},
                                  {"#abcd", gui::Color(0xaa, 0xbb, 0xcc, 0xdd)},
                                  {"#A0B0C0", gui::Color(0xa0, 0xb0, 0xc0)},
                                  {"#a0b0c0d0", gui::Color(0xa0, 0xb0, 0xc0, 0xd0)},
                                  {" rgb(1, 2,3) ", gui::Color(1, 2, 3)},
                                  {"RGBA(1,2,3,4)", gui::Color(1, 2, 3, 4)},
                                  {"YeLLow", gui::Color::Yellow},
                                  {"transparent", gui::Color::Transparent},
                                  {"#12", std::nullopt},
                                  {"#ggg", std::nullopt},
                                  {"rgb(1,2)", std::nullopt},
                                  {"rgb(1,2,300)", std::nullopt},
                                  {"orange", std::nullopt},
                                  {"", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(gui::Deserializer::parseColor(c.text), c.expected) << c.text;
    // The same bad text gives an empty optional from parseColor() but an exception from
    // deserialize().
    EXPECT_THROW(gui::Deserializer::deserialize(Type::Color, "orange"), gui::Exception);
    EXPECT_EQ(gui::Deserializer::deserialize(Type::Outline, "(1, 2)").getOutline(), gui::Outline(1, 2));
    // The kind of value is told from the property's name alone. For ScrollbarWidth the name
    // doesn't settle it, and None is returned.
    EXPECT_EQ(gui::Deserializer::typeForProperty("SelectedTextBackgroundColor"), Type::Color);
    EXPECT_EQ(gui::Deserializer::typeForProperty("TextureThumbHover"), Type::Texture);
    EXPECT_EQ(gui::Deserializer::typeForProperty("DefaultTextStyle"), Type::TextStyle);
    EXPECT_EQ(gui::Deserializer::typeForProperty("ScrollbarWidth"), Type::None);
}
} // namespace
