// The item windows' costs inside one click's frame, as ratios to a plain toolkit build measured in the same run.
//   build/bench/panels_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Every figure carries "per_B": its time per iteration over the baseline's (a group of 100 labels added to and
// removed from a 1280 x 720 root). Runs from the run folder (pictures, theme, fonts) with the project's item
// list. Both cases must stay well within a frame (16 ms at 60 frames a second).
// BM_CloudStorageUpdate shows a storage of 200 stacks in the cloud storage panel of a scene, as a reply does; it is
// registered under a display only (xvfb-run -a build/bench/panels_bench) and bound by twice BM_CloudStorageListAlone,
// the same stacks refreshed in a bare grid of the panel's grid size.
// The information window and the toolbox in a click's frame, under a display too: BM_InfoWindowChestSelect selects a
// gold chest of 48 stacks in a 1280 x 720 scene, runs the frame (which draws the land), deselects it and runs the
// next frame, each frame timed up to glFinish; "ms" is the time of that pair. BM_TwoFramesNothingSelected gives the
// land's own share of it, and "per_frames" is the pair over two frames with nothing selected (bound: 1.5). The
// frames are drawn by whatever renderer the display has (a software one under Xvfb, on the benchmark's cores), so
// their wall time follows the machine, not the window. BM_ToolboxSelect ("ms" per selection) selects six
// assembling machines in build mode.

#include "GuiBenchSetup.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/Settings.hpp"
#include "DataEntity/RecipeEnum.hpp"

#include <gui/Gui.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>

#ifdef QM_PANELS_BENCH_SCENE
#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Systems/CloudStoragePanel.hpp"
#include "Systems/Toolbox.hpp"

#include <SFML/Graphics/View.hpp>
#include <SFML/OpenGL.hpp>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <vector>

namespace {

double baselineSeconds = 0.0;

void perBaseline(benchmark::State& state) {
    state.counters["per_B"] = benchmark::Counter(baselineSeconds, benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}

// The manager's root, set to 1280 x 720 in main.
gui::Gui& root() {
    return GuiManager::get().getGui();
}

void hundredLabels() {
    auto group = gui::Group::create();
    for (int i = 0; i < 100; ++i) {
        auto label = gui::Label::create("label");
        label->setPosition({0, static_cast<float>(20 * i)});
        group->add(label);
    }
    root().add(group);
    root().remove(group);
}

void BM_Baseline(benchmark::State& state) {
    for (auto _ : state)
        hundredLabels();
    perBaseline(state);
}

// The median of five timed rounds, before the cases run.
void measureBaseline() {
    std::array<double, 5> rounds{};
    for (double& round : rounds) {
        constexpr int n = 200;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            hundredLabels();
        round = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / n;
    }
    std::sort(rounds.begin(), rounds.end());
    baselineSeconds = rounds[2];
}

// A picker of 4 a row, 400 pixels wide, built and every category unfolded as its rows' clicks do.
void BM_ItemTypePickerUnfoldAll(benchmark::State& state) {
    std::size_t tiles = 0;
    for (auto _ : state) {
        auto picker = ItemTypePicker::create(4);
        picker->setSize({400, 0});
        root().add(picker);
        for (const auto& category : picker->getWidgets()) {
            const auto row = std::dynamic_pointer_cast<gui::Panel>(
                std::dynamic_pointer_cast<gui::Group>(category)->getWidgets().front());
            row->onClick.emit(row.get(), gui::Vector2f(0, 0));
        }
        benchmark::DoNotOptimize(picker->getSize());
        tiles = 0;
        for (const auto& category : picker->getWidgets())
            tiles += std::dynamic_pointer_cast<gui::Group>(
                         std::dynamic_pointer_cast<gui::Group>(category)->getWidgets().back())
                         ->getWidgets()
                         .size();
        root().remove(picker);
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    perBaseline(state);
}

// An item creator built and laid out at 80 % of the root, as its openers show it.
void BM_ItemCreatorBuild(benchmark::State& state) {
    for (auto _ : state) {
        auto creator = ItemCreator::create();
        creator->setOrigin(0.5f, 0.5f);
        creator->setPosition({"50%", "50%"});
        creator->setSize({"80%", "80%"});
        root().add(creator);
        benchmark::DoNotOptimize(creator->getSize());
        root().remove(creator);
    }
    perBaseline(state);
}

// The recipe picker over every listed assembling recipe, built and laid out at 80 % of the root as the toolbox
// opens it.
void BM_RecipePickerAll(benchmark::State& state) {
    std::vector<std::shared_ptr<const Recipe>> recipes;
    for (const RecipeEnum r : allRecipes)
        recipes.push_back(DataLoader::getRecipe(r));
    for (auto _ : state) {
        auto picker = RecipePicker<Recipe>::create(recipes);
        picker->setOrigin(0.5f, 0.5f);
        picker->setPosition({"50%", "50%"});
        picker->setSize({"80%", "80%"});
        root().add(picker);
        benchmark::DoNotOptimize(picker->getTiles().back()->getPosition());
        root().remove(picker);
    }
    state.counters["recipes"] = static_cast<double>(recipes.size());
    perBaseline(state);
}

// 200 stacks of every item kind in turn, one in ten reserved and one in ten available in an hour.
CloudStorage storageOf200() {
    nlohmann::json stacks = nlohmann::json::array();
    std::vector<std::shared_ptr<const ItemType>> types;
    for (const auto& [id, type] : DataLoader::getItemTypes())
        types.push_back(type);
    for (std::size_t i = 0; i < 200; ++i) {
        const nlohmann::json status = i % 10 == 3   ? nlohmann::json{{"ReservedBy", i}}
                                      : i % 10 == 7 ? nlohmann::json{{"AvailableAt", {{"us", 3'600'000'000}}}}
                                                    : nlohmann::json{{"AvailableAt", {{"us", 0}}}};
        stacks.push_back(
            {{"is", ItemStack(types[i % types.size()], static_cast<std::uint32_t>(1 + i % 90))}, {"status", status}});
    }
    return nlohmann::json{{"nb_slot", 250}, {"stacks", stacks}}.get<CloudStorage>();
}

// The grid of the panel at 85 % of the root: 96 % of its inside, minus the title, is about 1043 x 420.
void BM_CloudStorageListAlone(benchmark::State& state) {
    const CloudStorage storage = storageOf200();
    auto list = CloudStorageList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE, {1043, 420});
    list->setInnerPadding(0.003f);
    root().add(list);
    const sf::Time now = sf::seconds(1);
    for (auto _ : state) {
        list->setServerTime(now);
        list->resynchro(list->easyConvert(storage, now));
    }
    state.counters["tiles"] = static_cast<double>(list->getListDisplayed().size());
    root().remove(list);
    perBaseline(state);
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemTypePickerUnfoldAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ItemCreatorBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecipePickerAll)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_CloudStorageListAlone)->Unit(benchmark::kMicrosecond);

#ifdef QM_PANELS_BENCH_SCENE
// Opens the land in the scene without the first game's welcome window, which the first scene of the process would
// show and no later one would close: a window left over in the GUI makes every layer change of the next cases dearer.
void openLand(land_support::SceneFixture& f, land_support::LandFixture& land) {
    Settings::get().setFirstTimeGame(false);
    f.open(land_support::savedDocument(land.land));
}

// The panel of a scene on an empty 16 x 10 land, opened as the HUD's button does; its fetch stays unanswered.
void BM_CloudStorageUpdate(benchmark::State& state) {
    client_support::ScriptedClient client;
    client.setBackground(land_support::sceneStartupRoutes());
    land_support::SceneFixture f{VisitParam{}, {3, -2}, land_support::SelectionWindows::Program};
    land_support::LandFixture land(16, 10);
    openLand(f, land);
    f.scene->resizedEventHandler({1280, 720});
    GuiManager::get().getGui().setSize({1280, 720});
    f.scene->launchCloudStorage();
    const auto panel = f.scene->getCloudStoragePanel();
    const CloudStorage storage = storageOf200();
    const sf::Time now = sf::seconds(1);
    for (auto _ : state)
        panel->updateListItems(storage, now);
    state.counters["tiles"] = static_cast<double>(panel->getItems()->getListDisplayed().size());
    state.counters["grid_w"] = panel->getItems()->getSize().x;
    perBaseline(state);
    panel->onClose.emit(panel.get());
}

// n stacks of every item kind in turn, of 1 to 7 items.
std::vector<ItemStack> someStacks(std::size_t n) {
    std::vector<std::shared_ptr<const ItemType>> types;
    for (const auto& [id, type] : DataLoader::getItemTypes())
        types.push_back(type);
    std::vector<ItemStack> out;
    for (std::size_t i = 0; i < n; ++i)
        out.emplace_back(types[i % types.size()], static_cast<std::uint32_t>(1 + i % 7));
    return out;
}

// A gold chest of 48 stacks on a 16 x 10 land, at 1280 x 720.
struct ChestScene {
    ChestScene() {
        client.setBackground(land_support::sceneStartupRoutes());
        land_support::LandFixture land(16, 10);
        ItemTypeMetaData goldChest = land_support::item("CHEST");
        goldChest.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
        auto& inv = land.reg().get<C_ItemContainer>(land.placeItem(goldChest, {2, 2})).m_inv;
        for (const ItemStack& s : someStacks(48))
            inv.addItem(s);
        openLand(f, land);
        f.scene->resizedEventHandler({1280, 720});
        f.scene->setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 1280.f, 720.f)));
        chest = f.scene->getTileMap().getEntityAt({2, 2});
    }

    client_support::ScriptedClient client;
    land_support::SceneFixture f{VisitParam{}, {3, -2}, land_support::SelectionWindows::Program};
    ecs::entity chest = ecs::null;
};

const sf::Time frameTime = sf::seconds(1.f / 60.f);

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A frame up to the end of its drawing: without glFinish a frame's drawing is paid by whichever later call waits
// for the renderer (a texture made by the next selection, for one).
void finishedFrame(ChestScene& s) {
    s.f.frame(frameTime);
    glFinish();
}

void selectChestPair(ChestScene& s) {
    s.f.scene->selectEntity(s.chest);
    finishedFrame(s);
    s.f.scene->deselectEntity();
    finishedFrame(s);
}

// Select, frame, deselect, frame: the click's work with the land's drawing. "per_frames": that pair over two
// frames with nothing selected, interleaved in rounds so that both see the same load (the median of seven).
void BM_InfoWindowChestSelect(benchmark::State& state) {
    ChestScene s;
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        selectChestPair(s);
        totalMs += millisecondsSince(start);
    }
    state.counters["ms"] = totalMs / static_cast<double>(state.iterations());
    std::array<double, 7> ratios{};
    for (double& ratio : ratios) {
        constexpr int n = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            selectChestPair(s);
        const auto middle = std::chrono::steady_clock::now();
        for (int i = 0; i < 2 * n; ++i)
            finishedFrame(s);
        const auto end = std::chrono::steady_clock::now();
        ratio = std::chrono::duration<double>(middle - start) / (end - middle);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["per_frames"] = ratios[3];
    state.counters["stacks"] = static_cast<double>(
        s.f.scene->getRegistry().get<C_ItemContainer>(s.chest).m_inv.getItemsWithConstraint().size());
    perBaseline(state);
}

// The same two frames with nothing selected.
void BM_TwoFramesNothingSelected(benchmark::State& state) {
    ChestScene s;
    for (auto _ : state) {
        finishedFrame(s);
        finishedFrame(s);
    }
    perBaseline(state);
}

// Six assembling machines selected at once in build mode: the toolbox's bar rebuilt and laid out, as a click there
// does.
void BM_ToolboxSelect(benchmark::State& state) {
    client_support::ScriptedClient client;
    client.setBackground(land_support::sceneStartupRoutes());
    land_support::LandFixture land(48, 10);
    for (int i = 0; i < 6; ++i)
        land.place(PresetEntity::BUILDING_ASS, {7 * i, 0});
    land_support::SceneFixture f{VisitParam{}, {3, -2}, land_support::SelectionWindows::Program};
    openLand(f, land);
    f.scene->resizedEventHandler({1280, 720});
    std::vector<ecs::entity> machines;
    for (const ecs::entity e : f.scene->getRegistry().view<C_RecipeProcessing>())
        machines.push_back(e);
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f.scene->getToolbox().selectEntities(machines, true);
        f.scene->getToolbox().updatePos(true);
        totalMs += millisecondsSince(start);
    }
    f.scene->getToolbox().deselect();
    state.counters["ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["machines"] = static_cast<double>(machines.size());
    perBaseline(state);
}
#endif

} // namespace

int main(int argc, char** argv) {
#ifdef QM_PANELS_BENCH_SCENE
    if (std::getenv("DISPLAY") != nullptr) {
        benchmark::RegisterBenchmark("BM_CloudStorageUpdate", BM_CloudStorageUpdate)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_InfoWindowChestSelect", BM_InfoWindowChestSelect)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_TwoFramesNothingSelected", BM_TwoFramesNothingSelected)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ToolboxSelect", BM_ToolboxSelect)->Unit(benchmark::kMicrosecond);
    }
#endif
    return runGuiBench(argc, argv, [] {
        GuiManager::get().getGui().setSize({1280, 720});
        GuiManager::get().getGui().setDrawingUpdatesTime(false);
        measureBaseline();
    });
}
