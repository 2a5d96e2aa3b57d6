// SFML copies of the GUI pictures, which need a GL context.
#include "gui/GuiTestSupport.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using gui_support::GlobalGuiState;

// Loads the pictures as the game does, essentials first, and checks that a listed picture has an
// unsmoothed SFML copy, of the same size as the GUI's picture where there is one. The global state
// is declared before the manager and so outlives it.
TEST(GuiResourcesDisplayTest, SfmlCopiesPerRow) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
    GAME_REQUIRE_RUN_FOLDER();
    GlobalGuiState state;
    GuiManager manager;
    manager.loadEssentials();
    // Starts after the essentials, so only records from loadTextures are searched.
    Logging::Capture capture;
    manager.loadTextures();

    bool logged = false;
    // rfind with position 0 tests for a prefix: the message must begin with this text, whatever
    // size follows.
    for (const auto& record : capture.records())
        logged = logged || (record.level == Logging::Level::Info && record.message.rfind("max size Texture: ", 0) == 0);
    EXPECT_TRUE(logged);

    struct Row {
        TextureGUIEnum textureEnum;
        bool gui;
        bool sfml;
    };
    const Row rows[] = {
        {TextureGUIEnum::ARROW, true, true},       {TextureGUIEnum::NO_RECIPE, false, true},
        {TextureGUIEnum::HOUSE_SIGN, false, true}, {TextureGUIEnum::FLAG, false, true},
        {TextureGUIEnum::SELECTOR, true, true},    {TextureGUIEnum::RED_CROSS, false, true},
        {TextureGUIEnum::ALL_ITMD, true, true},    {TextureGUIEnum::GOLD_STAR, true, true},
        {TextureGUIEnum::SILVER_STAR, true, true}, {TextureGUIEnum::BRONZE_STAR, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.textureEnum));
        const auto sfml = manager.getTextureSFML(row.textureEnum);
        EXPECT_GT(sfml->getSize().x, 0u);
        EXPECT_FALSE(sfml->isSmooth());
        if (row.gui) {
            EXPECT_EQ(gui::Vector2u(sfml->getSize()), manager.getTextureTGUI(row.textureEnum)->getImageSize());
        }
    }
    // The SFML copy of a nine-sliced picture is the whole image.
    EXPECT_EQ(manager.getTextureSFML(TextureGUIEnum::ARROW)->getSize(), sf::Vector2u(120, 120));
}

TEST(GuiResourcesDisplayDeathTest, GuiOnlyPictureHasNoSfmlCopy) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
    GAME_REQUIRE_RUN_FOLDER();
    // This style starts the test program afresh for each death check instead of continuing from a
    // bare fork, which matters in a process that may have threads running, as with a GL context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GlobalGuiState state;
    GuiManager manager;
    manager.loadEssentials();
    manager.loadTextures();
    // The pattern is a regular expression matched against the dying process's error output, hence
    // the escaped parentheses. LOCK is missing from the SFML map and FLAG from the GUI map, so
    // each getter is tested on its own map.
    EXPECT_DEATH(manager.getTextureSFML(TextureGUIEnum::LOCK), "m_mapTextureSFML.contains\\(textureEnum\\)");
    EXPECT_DEATH(manager.getTextureTGUI(TextureGUIEnum::FLAG), "m_mapTextureTGUI.contains\\(textureEnum\\)");
}

} // namespace
