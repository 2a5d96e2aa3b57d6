// The base scene's fixed-step loop, its loading tasks and its lifetime, on a scene clock moved by hand.

#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Utils/UPS.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

using land_support::SceneFixture;
using nlohmann::json;

// A land whose factory changes at every step.
const json& midWorkSave() {
    static const json save = [] {
        land_support::LandFixture f(land_support::midWorkMapSize, land_support::midWorkMapSize);
        land_support::buildMidWorkLand(f);
        return land_support::savedDocument(f.land);
    }();
    return save;
}

struct FixedStepCase {
    const char* name;
    struct Frame {
        sf::Time at; // clock reading at the frame
        bool paused;
        std::uint32_t steps;
        sf::Time lag;
    };
    std::vector<Frame> frames;
};

TEST(FixedStep, CarriesTheRemainderDropsPausedTimeAndRunsEveryDueStep) {
    const std::vector<FixedStepCase> cases{
        {"50 ms then 10 ms",
         {{sf::milliseconds(50), false, 2, sf::milliseconds(10)}, {sf::milliseconds(60), false, 1, {}}}},
        {"10 s paused, then resumed",
         {{sf::seconds(10), true, 0, {}}, {sf::seconds(10) + sf::milliseconds(5), false, 0, sf::milliseconds(5)}}},
        {"a 3 s opening", {{sf::seconds(3), false, 150, {}}}},
        {"19 ms frames",
         {{sf::milliseconds(19), false, 0, sf::milliseconds(19)},
          {sf::milliseconds(38), false, 1, sf::milliseconds(18)}}},
    };
    for (const FixedStepCase& c : cases) {
        SCOPED_TRACE(c.name);
        FixedStep fixed(timePerUpdate);
        for (const auto& frame : c.frames) {
            fixed.beginFrame(frame.at, frame.paused);
            EXPECT_EQ(fixed.takeDueSteps(frame.paused), frame.steps);
            EXPECT_EQ(fixed.getLag(), frame.lag);
            EXPECT_EQ(fixed.getPreviousTime(), frame.at);
        }
    }
}

TEST(SceneLoop, RunsEveryDueStepAndCarriesTheRemainder) {
    // The requests the scene sends as it loads stay unanswered.
    client_support::ScriptedClient client;
    SceneFixture f;
    f.open(midWorkSave());
    // The opening took 3 s since the construction: all of it runs in the first frame.
    f.frame(sf::seconds(3));
    EXPECT_EQ(f.scene->getFrameComputed(), 150u);
    EXPECT_EQ(f.scene->getTimeUPSRelative(), sf::seconds(3));
    f.frame(sf::milliseconds(50));
    EXPECT_EQ(f.scene->getFrameComputed(), 152u);
    EXPECT_EQ(f.scene->getFixedStep().getLag(), sf::milliseconds(10));
    f.frame(sf::milliseconds(10));
    EXPECT_EQ(f.scene->getFrameComputed(), 153u);
}

TEST(SceneLoop, PausedTimeIsDroppedAndOneStepRunsByHand) {
    // The requests the scene sends as it loads stay unanswered.
    client_support::ScriptedClient client;
    SceneFixture f;
    f.open(midWorkSave());
    f.scene->setPaused(true);
    f.frame(sf::seconds(10));
    EXPECT_EQ(f.scene->getFrameComputed(), 0u);
    // The step a key runs while paused.
    f.scene->updateUPS();
    EXPECT_EQ(f.scene->getFrameComputed(), 1u);
    f.scene->setPaused(false);
    f.frame(sf::milliseconds(5));
    EXPECT_EQ(f.scene->getFrameComputed(), 1u);
    f.frame(sf::milliseconds(15));
    EXPECT_EQ(f.scene->getFrameComputed(), 2u);
}

TEST(SceneLoop, ACriticalRequestStopsTheFactoryNotTheCounter) {
    // The requests the scene sends as it loads stay unanswered.
    client_support::ScriptedClient client;
    SceneFixture f;
    f.open(midWorkSave());
    const std::string before = f.scene->getJsonSave().dump();
    f.scene->setPendingCriticalRequest(true);
    f.frame(sf::seconds(1));
    EXPECT_EQ(f.scene->getFrameComputed(), 50u);
    EXPECT_EQ(f.scene->getTimeUPSRelative(), sf::seconds(1));
    EXPECT_EQ(f.scene->getJsonSave().dump(), before);
    f.scene->setPendingCriticalRequest(false);
    f.frame(sf::seconds(1));
    EXPECT_EQ(f.scene->getFrameComputed(), 100u);
    EXPECT_NE(f.scene->getJsonSave().dump(), before);
}

TEST(SceneLoop, WithTheWorldMapShownTheFactoryStepsAndNothingOfTheLandIsAnimated) {
    // The requests the scene sends as it loads stay unanswered.
    client_support::ScriptedClient client;
    SceneFixture f;
    f.open(midWorkSave());
    // Smoke to watch: a destroyed chest.
    ecs::entity chest = ecs::null;
    for (const ecs::entity e : f.scene->getRegistry().view<C_ItemContainer>())
        chest = e;
    ASSERT_NE(chest, ecs::null);
    f.scene->destroyEntity(chest);
    ASSERT_FALSE(f.scene->getSmokeParticles().getParticles().empty());
    const sf::Time smokeLeft = f.scene->getSmokeParticles().getParticles().front().remainingTime;
    const std::string before = f.scene->getJsonSave().dump();

    f.worldMap.setEnabled(true, f.scene.get());
    f.frame(sf::milliseconds(500));
    EXPECT_EQ(f.scene->getFrameComputed(), 25u);
    EXPECT_NE(f.scene->getJsonSave().dump(), before);
    EXPECT_EQ(f.scene->getSmokeParticles().getParticles().front().remainingTime, smokeLeft);
    EXPECT_EQ(f.groundAnimations, 0);
    // Only the world map and the GUI are drawn.
    EXPECT_EQ(f.groundDraws, 0);

    f.worldMap.setEnabled(false, nullptr);
    f.frame(sf::milliseconds(500));
    EXPECT_EQ(f.scene->getFrameComputed(), 50u);
    EXPECT_EQ(f.groundAnimations, 1);
    EXPECT_EQ(f.groundDraws, 1);
    EXPECT_LT(f.scene->getSmokeParticles().getParticles().front().remainingTime, smokeLeft);
}

TEST(SceneBase, IsVisitingWithAPseudoOrAPrice) {
    struct Case {
        VisitParam visit;
        bool visiting;
    };
    const std::vector<Case> cases{{{std::nullopt, 1500}, true},
                                  {{std::string("owner"), std::nullopt}, true},
                                  {{std::string("owner"), 1500}, true},
                                  {{}, false}};
    for (const Case& c : cases) {
        SceneFixture f(c.visit);
        EXPECT_EQ(f.scene->isVisiting(), c.visiting);
    }
}

// Runs each task's fn, as the loading screen does; false when one stopped without finishing.
bool runTasks(StableVector<LoadingTask>& tasks, std::vector<std::string>& messages) {
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].fn(tasks[i]);
        messages.push_back(tasks[i].message);
        if (!tasks[i].fnFinished)
            return false;
    }
    return true;
}

TEST(SceneBase, LoadingTasksBuildTheLandFromTheirOwnCopyOfTheSave) {
    // The requests the scene sends as it loads stay unanswered.
    client_support::ScriptedClient client;
    SceneFixture f;
    StableVector<LoadingTask> tasks;
    {
        json save = midWorkSave();
        f.scene->initLoading(tasks, save, {5'000'000'123ULL, Inventory()});
        save = json::object(); // the tasks kept their own copy
    }
    f.scene->setDebugMode(true);
    std::vector<std::string> messages;
    ASSERT_TRUE(runTasks(tasks, messages));
    EXPECT_EQ(messages, (std::vector<std::string>{"Scene main loading", "Loading save file", "Load settings"}));
    // The stored settings (the defaults) apply.
    EXPECT_FALSE(f.scene->isDebugMode());
    EXPECT_FALSE(f.scene->isDetailedMode());
    EXPECT_EQ(f.scene->getJsonSave().dump(), midWorkSave().dump());
    EXPECT_EQ(f.scene->getCooWorldMap(), sf::Vector2i(3, -2));
}

TEST(SceneBase, IsReleasedBeforeItsTasksRanOrBeforeLoad) {
    StableVector<LoadingTask> tasks;
    {
        SceneFixture f;
        f.scene->initLoading(tasks, midWorkSave(), {0, Inventory()});
    }
    // The scene is gone: its tasks only finish.
    std::vector<std::string> messages;
    EXPECT_TRUE(runTasks(tasks, messages));
    EXPECT_EQ(messages.size(), 3u);

    SceneFixture never;
    never.scene.reset();
    EXPECT_EQ(never.scene, nullptr);
}

} // namespace
