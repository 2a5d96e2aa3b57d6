// The market's page of all offers, as a ratio to parsing its reply alone, measured in the same run.
//   xvfb-run -a build/bench/market_window_bench [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]
// Every figure carries "per_B": its time per iteration over the baseline's (the 40-offer reply classified and read).
// BM_AllOffersPage40 shows page 0 of a market window over a scene: the money step, then the reply of 40 offers read
// and laid out as tiles with its marking; "ms" is one page (the bound is half a 60 Hz frame, 8 ms, in the optimised
// build). Needs a display, as the window's chart measures its glyphs.

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketPlace.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Network/GameClient.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Utils/BuildPaths.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double g_baselineNs = 0.0;

void reportPerB(benchmark::State& state) {
    state.counters["per_B"] = benchmark::Counter(g_baselineNs * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                                          benchmark::Counter::kInvert);
}

// 40 offers of seven items, as the Merchant's first page.
const std::string& offersBody() {
    static const std::string body = [] {
        const char* items[] = {"COAL", "IRON_PLATE", "LOG", "STONE", "GEAR", "BELT", "CHEST"};
        nlohmann::json offers = nlohmann::json::array();
        for (int i = 0; i < 40; ++i)
            offers.push_back(
                {{"id", 100 + i},
                 {"is_sold",
                  {{"item_type_meta_data", {{"item_enum", items[i % 7]}, {"meta_data", nlohmann::json::array()}}},
                   {"nb", 10 + i}}},
                 {"unit_price", 5 + 3 * i}});
        return nlohmann::json{{"nb_total", 45}, {"server_time", {{"us", 1}}}, {"offers", offers}}.dump();
    }();
    return body;
}

void parseOnce() {
    MarketRules::AllOffers page;
    const Reply::Body body = Reply::classify(offersBody());
    Reply::guard(MarketService::kGetAllOffers, [&] { page = MarketRules::readAllOffers(Reply::expectObject(body)); });
    benchmark::DoNotOptimize(page.offers.data());
}

void BM_Baseline(benchmark::State& state) {
    for (auto _ : state)
        parseOnce();
    reportPerB(state);
}
BENCHMARK(BM_Baseline)->Unit(benchmark::kMicrosecond);

void measureBaseline() {
    std::vector<double> rounds;
    for (int r = 0; r < 5; ++r) {
        constexpr int n = 2000;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i)
            parseOnce();
        rounds.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / n);
    }
    std::sort(rounds.begin(), rounds.end());
    g_baselineNs = rounds[2];
}

void BM_AllOffersPage40(benchmark::State& state) {
    client_support::ScriptedClient client;
    client.setBackground(land_support::sceneStartupRoutes());
    client.answer(MarketService::kGetMoney, client_support::reply(200, R"({"money": 1500})"));
    client.answer(MarketService::kGetAllOffers, client_support::reply(200, offersBody()));
    land_support::LandFixture land(16, 10);
    land_support::SceneFixture f;
    f.open(land_support::savedDocument(land.land));
    f.scene->resizedEventHandler({1280, 720});
    auto market = MarketPlace::create(std::ref(*f.scene));
    openWindow(market, market->onClose, {.size = gui::Layout2d{"95%", "95%"}, .layerId = "marketPlace"});
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        market->seeAllMarket(0);
        // The money step, then the offers' reply.
        GameClient::get()->handleReplies();
        GameClient::get()->handleReplies();
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    state.counters["ms"] = totalMs / static_cast<double>(state.iterations());
    state.counters["tiles"] = static_cast<double>(market->getGroupContent()->getWidgets().size() == 6 ? 40 : 0);
    reportPerB(state);
    GuiManager::get().clear();
}
BENCHMARK(BM_AllOffersPage40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (std::getenv("DISPLAY") == nullptr) {
        std::cerr << "market_window_bench needs a display: run it under xvfb-run\n";
        return 1;
    }
    std::filesystem::current_path(build_paths::binaryDir() / "run");
    land_support::displayTestApplication();
    client_support::loadCatalogue();
    LanguageManager::loadLanguage("english");
    measureBaseline();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
