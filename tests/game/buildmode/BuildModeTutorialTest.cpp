// What build mode tells the tutorial when a preview is built: each drill kind a drill, a chest a chest, other
// buildings nothing; the reports move a running tutorial on.
#include "BuildModeSceneFixture.hpp"

#include "Graphics/GuiManager.hpp"
#include "Tutorial/Tutorial.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace buildmode_test;

// Runs the tutorial beside the scene and records each action it is told of, in order.
class BuildModeTutorial : public BuildModeScene {
protected:
    void SetUp() override {
        BuildModeScene::SetUp();
        open(land);
        Tutorial::get().resetForTests();
        Tutorial::get().setActionObserver([this](TutorialAction a) { reports.push_back(a); });
    }
    void TearDown() override {
        // The observer captures this fixture, and the base teardown can still quit build mode, so
        // the tutorial is reset before it.
        Tutorial::get().resetForTests();
        BuildModeScene::TearDown();
    }

    land_support::LandFixture land{32, 32};
    std::vector<TutorialAction> reports;
};

TEST_F(BuildModeTutorial, BuildingAPreviewReportsItsKind) {
    struct Case {
        const char* item;
        std::optional<TutorialAction> report;
        sf::Vector2i tile;
    };
    // The cases share one land and their buildings stay on it, so the tiles are far enough apart
    // for each preview to be placeable.
    const std::vector<Case> cases{
        {"MINERAL_DRILL", TutorialAction::DrillPlaced, {6, 6}},
        {"VEGETAL_DRILL", TutorialAction::DrillPlaced, {14, 6}},
        {"TERRAIN_DRILL", TutorialAction::DrillPlaced, {22, 6}},
        {"CHEST", TutorialAction::ChestPlaced, {6, 16}},
        {"FURNACE", std::nullopt, {16, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // The tutorial awaits a drill.
        Tutorial::get().restart();
        // Cleared after the restart, so the comparison sees just what this case reports.
        reports.clear();
        // The reply to a take is the storage afterwards: of the 2 items entered with, 1 is left.
        client.answer(routeTake, client_support::reply(200, storageBody({{c.item, 1}})));
        enter({{c.item, 2}});
        choose(c.item);
        bm().updatePreviewEntity(centreOf(c.tile));
        ASSERT_TRUE(bm().getValidateButton()->isEnabled());
        bm().tryValidatePreviewEntity();
        replies();
        std::vector<TutorialAction> expected;
        if (c.report)
            expected.push_back(*c.report);
        EXPECT_EQ(reports, expected);
        const bool drill = c.report == TutorialAction::DrillPlaced;
        // A chest is reported too, yet the position stays at {0, 0} because the awaited action is
        // a drill.
        EXPECT_EQ(Tutorial::get().getPosition(), (TutorialPosition{0, drill ? 1u : 0u}))
            << "only a drill completes the first instruction";
        // The remaining item may leave a new preview on the land, so the mode is left before the
        // next case enters it again.
        f.scene->quitBuildMode();
        GuiManager::get().clear();
    }
}

} // namespace
