// GUI resources of the real run folder: the two loading steps, their failures and the getters.
#include "gui/GuiTestSupport.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "Utils/Logging.hpp"

#include <gui/Sprite.hpp>

#include <SFML/Graphics/Image.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

using gui_support::GlobalGuiState;
using gui_support::RunFolderCopy;

// Loads the GUI's fonts, textures, sprite sheets and theme through a GuiManager and compares what
// the getters return with literal expected values. Where both loading steps run, loadEssentials
// comes first and loadTextures second. The failure tests work on a RunFolderCopy from which they
// remove or replace files, then look at the text of the thrown runtime_error or at the captured
// log. A missing font or picture ends a step with an exception, while a missing or broken theme is
// only logged.
class GuiResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        m_manager.getGui().setSize({1280, 720});
    }
    // Declared before m_manager, so it is constructed first and destroyed last. Swapping the two
    // members would let the manager outlive this state.
    GlobalGuiState m_state;
    GuiManager m_manager;
};

// Runs one loading step and turns a std::runtime_error into its text, so that cases can be
// compared as strings. A step that throws nothing reaches the last return. Exceptions of other
// types are not caught and fail the test by themselves.
std::string loadError(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST_F(GuiResourcesTest, EssentialsThenTexturesGiveEveryGuiCopy) {
    m_manager.loadEssentials();
    EXPECT_TRUE(m_manager.getTextureTGUI(TextureGUIEnum::LOADING_BG)->isSet());
    EXPECT_EQ(m_manager.getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING)->getTileSizeSheet(), sf::Vector2i(6, 7));
    EXPECT_TRUE(m_manager.getFontTGUI(FontEnum::DEJA_VU)->isSet());
    EXPECT_TRUE(m_manager.getFontTGUI(FontEnum::KOMIGO)->isSet());
    // sf::Font has no equality operator, so this compares handles: the two enums must lead to
    // separate font objects.
    EXPECT_NE(m_manager.getFontSFML(FontEnum::DEJA_VU_NO_SMOOTH), m_manager.getFontSFML(FontEnum::DEJA_VU));
    EXPECT_EQ(gui::Font::getGlobalFont(), *m_manager.getFontTGUI(FontEnum::DEJA_VU));
    EXPECT_EQ(m_manager.getGui().getFont(), *m_manager.getFontTGUI(FontEnum::DEJA_VU));
    // Fetched between the two steps, because loadTextures replaces this entry and the earlier
    // handle could not be obtained afterwards.
    const auto loadingBefore = m_manager.getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING);

    m_manager.loadTextures(false);
    struct Row {
        TextureGUIEnum textureEnum;
        const char* path;
        gui::UIntRect middle; // empty: the whole image
    };
    const Row rows[] = {
        {TextureGUIEnum::ARROW, "data/ui/arrow.png", {20, 0, 51, 120}},
        {TextureGUIEnum::LOCK, "data/ui/lock.png", {}},
        {TextureGUIEnum::BUTTON_BG, "data/ui/bg_button.png", {5, 5, 188, 188}},
        {TextureGUIEnum::SELECTOR, "data/ui/selector.png", {30, 30, 40, 40}},
        {TextureGUIEnum::SHOPPING_CART_WORLD, "data/ui/shopping_cart.png", {}},
        {TextureGUIEnum::GO_BACK_HOME, "data/ui/back_home.png", {}},
        {TextureGUIEnum::OFF_DEM, "data/ui/filter.png", {}},
        {TextureGUIEnum::FILTER, "data/ui/filter.png", {}},
        {TextureGUIEnum::TWITTER, "data/ui/twitter.png", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        const auto texture = m_manager.getTextureTGUI(row.textureEnum);
        // TGUI uses the file name given at loading as the texture's id, so this ties each enum to
        // its file.
        EXPECT_EQ(texture->getId(), row.path);
        EXPECT_TRUE(texture->isSmooth());
        // A default UIntRect has width 0, which marks the rows without nine-slicing. ARROW, with a
        // width of 51, takes the other branch.
        if (row.middle.width == 0)
            EXPECT_FALSE(texture->isNineSliced());
        else
            EXPECT_EQ(texture->getMiddleRect(), row.middle);
    }
    // Two textures of one file.
    EXPECT_NE(m_manager.getTextureTGUI(TextureGUIEnum::OFF_DEM), m_manager.getTextureTGUI(TextureGUIEnum::FILTER));

    struct Animation {
        SpriteSheetTGUIEnum ssEnum;
        sf::Vector2i grid;
        // One second divided by the number of cells, cut to whole microseconds: 5 x 8 = 40 cells
        // give 25000, 11 x 11 = 121 give 8264 and 6 x 7 = 42 give 23809. A row with another grid
        // needs its time worked out again.
        sf::Int64 timeEachUs;
    };
    const Animation animations[] = {
        {SpriteSheetTGUIEnum::TRASH, {5, 8}, 25000},    {SpriteSheetTGUIEnum::ROTATE_ANIM, {11, 11}, 8264},
        {SpriteSheetTGUIEnum::OK_ANIM, {3, 13}, 25641}, {SpriteSheetTGUIEnum::SWAP_ANIM, {8, 6}, 20833},
        {SpriteSheetTGUIEnum::LOADING, {6, 7}, 23809},
    };
    for (const Animation& a : animations) {
        const auto sheet = m_manager.getSpriteSheetTGUI(a.ssEnum);
        EXPECT_EQ(sheet->getTileSizeSheet(), a.grid);
        EXPECT_EQ(sheet->getTimeEachSheet().asMicroseconds(), a.timeEachUs);
        EXPECT_FALSE(sheet->isBouncing());
        // The highest zero-based index of the grid, 5 x 8 - 1 = 39 for TRASH, must still be
        // accepted.
        EXPECT_NO_THROW(sheet->getTexture(static_cast<unsigned int>(a.grid.x * a.grid.y - 1)));
    }
    // A fresh copy of the loading animation; the icon built earlier keeps the first one.
    EXPECT_NE(m_manager.getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING), loadingBefore);
    // The count is the product of the grid checked next, 11 x 11 = 121.
    EXPECT_EQ(m_manager.getTextureItemsTGUI().getNbSheet(), 121u);
    EXPECT_EQ(m_manager.getTextureItemsTGUI().getSizeSheet(), gui::Vector2u(11, 11));
}

TEST_F(GuiResourcesTest, NineSlicedPicturesKeepTheirBordersWhenStretched) {
    m_manager.loadEssentials();
    m_manager.loadTextures(false);
    gui::Sprite sprite(*m_manager.getTextureTGUI(TextureGUIEnum::SELECTOR));
    sprite.setSize({400, 90});
    // The corner brackets keep their 30 pixels: stretched four times they would reach x = 120.
    EXPECT_FALSE(sprite.isTransparentPixel({5, 10}));
    EXPECT_FALSE(sprite.isTransparentPixel({395, 10}));
    EXPECT_FALSE(sprite.isTransparentPixel({28, 4}));
    // x = 28 lies within the 30-pixel corner and x = 40 just past it. Plain scaling by four would
    // show source column 10 at x = 40, still within the bracket's columns, so this pair tells the
    // two ways of stretching apart.
    EXPECT_TRUE(sprite.isTransparentPixel({40, 4}));
    EXPECT_TRUE(sprite.isTransparentPixel({200, 45}));
}

TEST_F(GuiResourcesTest, ThemeIsTheDefaultOne) {
    m_manager.loadEssentials();
    // Compares addresses: the manager's own theme object has to be the default, not a copy of it,
    // so that widgets created without a theme of their own follow it.
    EXPECT_EQ(gui::Theme::getDefault().get(), &m_manager.getTheme());
    // One property of one section stands for the file's content, since the object above could be
    // the default without its file having been read.
    EXPECT_EQ(m_manager.getTheme().getRenderer("LabelAnnounce")->getProperty("TextStyle").getTextStyle(),
              gui::TextStyles(gui::TextStyle::Bold));
}

TEST_F(GuiResourcesTest, FirstMissingFileStopsTheLoadingInOrder) {
    GAME_REQUIRE_NO_CACHED_PICTURES();
    struct Case {
        std::vector<std::string> missing;
        bool essentials; // failing in loadEssentials, else in loadTextures
        const char* message;
    };
    // Rows with two missing files pin the loading order, because the message must name the one
    // that is read first. With Komigo.ttf and loading_bg.png both gone, the error names the font,
    // so fonts come before the background picture. Changing the order of the loading changes the
    // expected messages.
    const Case cases[] = {
        {{"data/fonts/DejaVuSans.ttf"}, true, "Couldn't load data/fonts/DejaVuSans.ttf"},
        {{"data/fonts/Komigo.ttf", "data/ui/loading_bg.png"}, true, "Couldn't load data/fonts/Komigo.ttf"},
        {{"data/ui/loading_bg.png", "data/ui/loading.png"}, true, "Couldn't load data/ui/loading_bg.png"},
        {{"data/ui/loading.png"}, true, "Couldn't load data/ui/loading.png"},
        {{"data/ui/lock.png", "data/ui/twitter.png"}, false, "Couldn't load data/ui/lock.png"},
        {{"data/ui/double_arrow.png", "data/ui/lock.png"}, false, "Couldn't load data/ui/double_arrow.png"},
        {{"data/ui/ss_trash.png"}, false, "Couldn't load data/ui/ss_trash.png"},
        {{"data/item/items.png"}, false, "Couldn't load data/item/items.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // State, copy and manager are built anew for each case, so a file removed for one case is
        // back for the next. They are destroyed in reverse order, the manager first. The fixture's
        // m_manager takes no part here.
        GlobalGuiState state;
        RunFolderCopy copy;
        for (const std::string& file : c.missing)
            copy.remove(file);
        GuiManager manager;
        if (c.essentials) {
            EXPECT_EQ(loadError([&] { manager.loadEssentials(); }), c.message);
        } else {
            // An assertion, not an expectation: unless the essentials load as expected, the
            // message of the second step would prove nothing.
            ASSERT_EQ(loadError([&] { manager.loadEssentials(); }), "");
            EXPECT_EQ(loadError([&] { manager.loadTextures(false); }), c.message);
        }
    }
}

TEST_F(GuiResourcesTest, LoadedBeforeAFailureStaysLoaded) {
    GAME_REQUIRE_NO_CACHED_PICTURES();
    RunFolderCopy copy;
    copy.remove("data/ui/lock.png");
    m_manager.loadEssentials();
    // The second step stops at lock.png, after arrow.png. Nothing stored up to then is taken back,
    // so the getters still deliver pictures from both steps.
    EXPECT_THROW(m_manager.loadTextures(false), std::runtime_error);
    EXPECT_TRUE(m_manager.getTextureTGUI(TextureGUIEnum::ARROW)->isSet());
    EXPECT_TRUE(m_manager.getTextureTGUI(TextureGUIEnum::LOADING_BG)->isSet());
}

TEST_F(GuiResourcesTest, ImageSmallerThanItsMiddleRectangleIsRefused) {
    GAME_REQUIRE_NO_CACHED_PICTURES();
    RunFolderCopy copy;
    copy.remove("data/ui/bg_button.png");
    sf::Image small;
    // BUTTON_BG's middle rectangle {5, 5, 188, 188} reaches to 5 + 188 = 193 in both directions,
    // which a 100 x 100 picture cannot hold.
    small.create(100, 100, sf::Color::Blue);
    ASSERT_TRUE(small.saveToFile("data/ui/bg_button.png"));
    m_manager.loadEssentials();
    const std::string message = loadError([&] { m_manager.loadTextures(false); });
    // Only the file name is required, which leaves the rest of the wording open. The whole message
    // is printed on failure.
    EXPECT_NE(message.find("bg_button.png"), std::string::npos) << message;
}

TEST_F(GuiResourcesTest, MissingThemeIsLoggedAndStartUpGoesOn) {
    RunFolderCopy copy;
    copy.remove("data/themes/classic.txt");
    // Has to exist before loadEssentials, because the theme error is logged during that call and
    // not thrown.
    Logging::Capture capture;
    m_manager.loadEssentials();
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "Can't load theme: Couldn't load data/themes/classic.txt"));
    // Scaling and a toast are tried after the failed theme, since both must still work without its
    // file.
    m_manager.applyScaleForDpi(192);
    m_manager.broadcastError("still shown");
    const auto children = m_manager.getGui().getWidgets();
    ASSERT_EQ(children.size(), 1u);
    const auto group = m_manager.getWidget<gui::Group>("groupToasts");
    // Fatal, because group is dereferenced right after.
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getWidgets().size(), 2u);
    // The typed get also returns null for a widget of another class, so this checks the icon's
    // type as well as its name.
    EXPECT_NE(group->get<SpriteSheetWidget>("iconLoading"), nullptr);
    EXPECT_NE(group->get("labelToast"), nullptr);
}

TEST_F(GuiResourcesTest, BrokenThemeNamesFileAndLine) {
    RunFolderCopy copy;
    copy.remove("data/themes/classic.txt");
    std::ofstream("data/themes/classic.txt") << "Panel {\n    Borders = (1, 2;\n}\n";
    Logging::Capture capture;
    m_manager.loadEssentials();
    bool found = false;
    // rfind with position 0 can match only at the start, so it tests for a prefix. File and line
    // are fixed, while the parser's own words after them are left open.
    for (const auto& record : capture.records())
        if (record.level == Logging::Level::Error &&
            record.message.rfind("Can't load theme: data/themes/classic.txt:2", 0) == 0)
            found = true;
    EXPECT_TRUE(found);
}

using GuiResourcesDeathTest = GuiResourcesTest;

// GoogleTest runs suites whose name ends in DeathTest before the others, which is what the alias
// of the fixture is for.
TEST_F(GuiResourcesDeathTest, GettersAssertTheirResourceWasLoaded) {
    // In this style each EXPECT_DEATH starts the test program again and runs this test up to its
    // statement, so both loading steps are repeated in every child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    m_manager.loadEssentials();
    m_manager.loadTextures(false);
    // The pattern is a regular expression searched in the dying process's error output, hence the
    // escaped parentheses. NO_RECIPE has no entry even after both steps.
    EXPECT_DEATH(m_manager.getTextureTGUI(TextureGUIEnum::NO_RECIPE), "m_mapTextureTGUI.contains\\(textureEnum\\)");
    // LOCK was loaded as a TGUI texture but is absent from the SFML map: having one form of a
    // picture does not imply the other.
    EXPECT_DEATH(m_manager.getTextureSFML(TextureGUIEnum::LOCK), "m_mapTextureSFML.contains\\(textureEnum\\)");
    // No loading step has run on this manager, so even DEJA_VU, which loadEssentials provides, is
    // missing.
    GuiManager empty;
    EXPECT_DEATH(empty.getFontSFML(FontEnum::DEJA_VU), "m_mapFontSFML.contains\\(fontEnum\\)");
    EXPECT_DEATH(empty.getFontTGUI(FontEnum::KOMIGO), "m_mapFontTGUI.contains\\(fontEnum\\)");
    EXPECT_DEATH(empty.getSpriteSheetTGUI(SpriteSheetTGUIEnum::TRASH), "m_mapSpriteSheetTGUI.contains\\(ssEnum\\)");
    EXPECT_DEATH(empty.getTextureItemsTGUI(), "m_textureSheetItemsTGUI");
}

} // namespace
