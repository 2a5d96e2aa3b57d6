// The tutorial's panel across a change of land: the scenes' layers go with the land, the next land's load brings
// the panel back, with its frame on the HUD; and the panel steps aside while a window that asks for a choice is open.
#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gtest/gtest.h>
#include <gui/Container.hpp>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using A = TutorialAction;

bool onGui(const gui::Widget::Ptr& widget) {
    const auto all = GuiManager::get().getGui().getWidgets();
    return widget && std::count(all.begin(), all.end(), widget) == 1;
}

void closeHelpPages() {
    for (const gui::Widget::Ptr& w : GuiManager::get().getGui().getWidgets())
        if (auto page = std::dynamic_pointer_cast<HelpPanel>(w))
            page->onClose.emit(page.get());
}

// A land to open, the tutorial stopped and no layer on the GUI.
class TutorialScene : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no display (DISPLAY unset): run under xvfb-run";
        LanguageManager::loadLanguage("english");
        client.setBackground(land_support::sceneStartupRoutes());
        Settings::get().setFirstTimeGame(false);
        GuiManager::get().clear();
        Tutorial::get().resetForTests();
    }
    void TearDown() override {
        Tutorial::get().resetForTests();
        GuiManager::get().clear();
    }

    client_support::ScriptedClient client;
    land_support::LandFixture land{12, 12};
};

TEST_F(TutorialScene, TheNextLandShowsThePanelAgain) {
    const nlohmann::json save = land_support::savedDocument(land.land);

    land_support::SceneFixture home;
    home.open(save);
    Tutorial::get().restart();
    // Up to "Introduce yourself in the chat.".
    for (const A a :
         {A::DrillPlaced, A::ChestPlaced, A::InserterPlaced, A::ItemsMovedToCloudStorage, A::ItemsSold, A::ItemsBought})
        Tutorial::get().receiveAction(a);
    closeHelpPages();
    ASSERT_TRUE(onGui(Tutorial::get().getPanel()));

    // Another land: the application clears the layers, then the next scene loads.
    GuiManager::get().clear();
    land_support::SceneFixture visited(VisitParam{}, {4, -2});
    visited.open(save);
    EXPECT_TRUE(onGui(Tutorial::get().getPanel()));
    EXPECT_TRUE(Tutorial::get().getPanel()->isVisible());
    EXPECT_EQ(Tutorial::get().getPosition(), (TutorialPosition{3, 0}));
    // The chat button is framed again.
    const auto hud = GuiManager::get().getWidget<gui::Container>("groupSceneBase");
    ASSERT_NE(hud, nullptr);
    EXPECT_NE(hud->get("selectorChat"), nullptr);
}

TEST_F(TutorialScene, ThePanelHidesWhileAWindowHidesTheHudAndShowsAgainOnceItCloses) {
    land_support::SceneFixture home;
    home.open(land_support::savedDocument(land.land));
    Tutorial::get().restart();
    closeHelpPages();
    const auto frame = [] { GuiManager::get().getGui().updateTime(gui::Duration(sf::seconds(1.f / 60.f))); };
    frame();
    ASSERT_TRUE(Tutorial::get().getPanel()->isVisible());

    // A window placed where the panel lies: without stepping aside the panel would cover it.
    auto panel = std::make_shared<TitleScrollPanel>("A window");
    openWindow(panel, panel->onClose, {.size = gui::Layout2d{"85%", "85%"}});
    frame();
    EXPECT_FALSE(GuiManager::get().getWidget<gui::Container>("groupSceneBase")->isVisible());
    EXPECT_FALSE(Tutorial::get().getPanel()->isVisible());
    panel->onClose.emit(panel.get());
    frame();
    EXPECT_TRUE(Tutorial::get().getPanel()->isVisible());
    // A window that lets the land be seen keeps the panel.
    auto side = std::make_shared<TitleScrollPanel>("A side window");
    openWindow(side, side->onClose, {.size = gui::Layout2d{"30%", "30%"}, .modal = false, .seeOnly = false});
    frame();
    EXPECT_TRUE(Tutorial::get().getPanel()->isVisible());
}

} // namespace
