/*
 * Opens a 20 by 20 land with one chest in a 1280 x 720 window and brings the shared settings, GUI
 * and tutorial to a known state for tests of the settings panel. A test then builds the panel with
 * openPanel, reaches its controls by widget name through named, and looks at what was saved
 * through settingsFile. Settings, GuiManager and Tutorial outlive each test, so TearDown clears
 * the hooks, layers and tutorial state that would otherwise reach the next one.
 */
#pragma once

// The settings panel over a land's scene in a window the test opens, as the HUD opens it. Its tests and the text
// check start from it.

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "Core/Application.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Tutorial/Tutorial.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

namespace settings_test {

class SettingsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest still runs TearDown after a skip, so TearDown touches only shared objects and
        // not fixture, which is empty then.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        LanguageManager::loadLanguage("english");
        GuiManager::get().clear();
        client.setBackground(land_support::sceneStartupRoutes());
        client.answer("/map/save_map", client_support::reply(200));
        window.create(sf::VideoMode(1280, 720), "settings", sf::Style::Titlebar);
        fixture.emplace(window);
        GuiManager::get().getGui().setSize({1280, 720});
        Settings::get().setFirstTimeGame(false);
        land_support::LandFixture land(20, 20);
        land.place(PresetEntity::CHEST, {3, 3});
        fixture->open(land_support::savedDocument(land.land));
        fixture->scene->resizedEventHandler({1280, 720});
        // The lambda holds this while Settings outlives the fixture, so TearDown must replace it.
        Settings::get().setLanguageChangedNotifier([this] { ++languageNotices; });
        Tutorial::get().resetForTests();
    }
    void TearDown() override {
        Settings::get().setLanguageChangedNotifier({});
        SettingsPanel::setExportClock({});
        Tutorial::get().resetForTests();
        GuiManager::get().clear();
        // The window member dies with the fixture, so the GUI is given another window first.
        GuiManager::get().setRenderWindow(land_support::testWindow());
    }

    // As the HUD opens it: the settings are written on close.
    SettingsPanel::Ptr openPanel() {
        auto panel = SettingsPanel::create(*fixture->scene, land_support::testApplication());
        openWindow(panel, panel->onClose,
                   {.size = gui::Layout2d{"70%", "70%"}, .beforeClose = [] { Settings::get().saveSettings(); }});
        return panel;
    }

    // A missing widget fails the test with its name but does not stop it: the caller gets the null
    // pointer back.
    template <class W> static std::shared_ptr<W> named(const SettingsPanel& panel, const char* name) {
        auto w = panel.get<W>(name);
        EXPECT_TRUE(w) << name;
        return w;
    }
    std::filesystem::path settingsFile() const {
        return land_support::testApplication().getCacheDirectory() / "settings.json";
    }

    client_support::ScriptedClient client;
    sf::RenderWindow window;
    // Built only once SetUp has created the window, hence optional; declared after window, so it
    // is destroyed while the window still exists.
    std::optional<land_support::SceneFixture> fixture;
    int languageNotices = 0;
};

} // namespace settings_test
