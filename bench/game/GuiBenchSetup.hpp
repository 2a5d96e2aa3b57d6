#pragma once

// The start of the headless GUI benches: the run folder as working directory, the project's item list as the
// catalogue, the English texts (an untranslated id would log a warning per tile), the manager's resources without
// SFML copies and the global font.

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Font.hpp>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

// Throws what a missing file gives.
inline void setUpGuiBench() {
    std::filesystem::current_path(build_paths::binaryDir() / "run");
    std::ifstream items(build_paths::sourceDir() / "server/data/item_types.json");
    DataLoader::loadAll(nlohmann::json::parse(items));
    LanguageManager::loadLanguage("English");
    GuiManager& manager = GuiManager::get();
    manager.loadEssentials();
    manager.loadTextures(false);
    gui::Font::setGlobalFont(*manager.getFontTGUI(FontEnum::DEJA_VU));
}

// The bench's main: the set-up, then prepare (the baseline's measure), then the registered cases; 1 when the run
// folder is not assembled.
inline int runGuiBench(int argc, char** argv, const std::function<void()>& prepare) {
    benchmark::Initialize(&argc, argv);
    try {
        setUpGuiBench();
    } catch (const std::exception& e) {
        std::cerr << e.what() << " (build the assets target first)\n";
        return 1;
    }
    prepare();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
