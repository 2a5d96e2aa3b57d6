#pragma once

// Helpers of the GUI tests: the run folder check, the process-wide GUI settings a test changes,
// and the shared manager loaded once (without SFML copies, so no display is needed).

#include "Graphics/GuiManager.hpp"
#include "Utils/common.hpp"

#include <gui/Exception.hpp>
#include <gui/Font.hpp>
#include <gui/Global.hpp>
#include <gui/Theme.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace gui_support {

inline bool runFolderReady() {
    return std::filesystem::exists("data/ui/lock.png") && std::filesystem::exists("data/themes/classic.txt");
}

#define GAME_REQUIRE_RUN_FOLDER()                                                                                      \
    do {                                                                                                               \
        if (!::gui_support::runFolderReady())                                                                          \
            GTEST_SKIP() << "run folder not assembled: build the assets target";                                       \
    } while (false)

// Restores the default theme, global font, global text size and warning hook on destruction.
class GlobalGuiState {
public:
    // The shared manager is built first, so that its theme is the one restored.
    GlobalGuiState()
        : m_theme((GuiManager::get(), gui::Theme::getDefault())), m_font(gui::Font::getGlobalFont()),
          m_fallbacks(gui::Font::getFallbackFonts()), m_textSize(gui::getGlobalTextSize()) {}
    ~GlobalGuiState() {
        gui::Theme::setDefault(m_theme);
        gui::Font::setGlobalFont(m_font);
        gui::Font::setFallbackFonts(m_fallbacks);
        gui::setGlobalTextSize(m_textSize);
        gui::setWarningHandler([](const gui::String& message) { LOG_WARNING(logger, "{}", message.toStdString()); });
    }
    GlobalGuiState(const GlobalGuiState&) = delete;
    GlobalGuiState& operator=(const GlobalGuiState&) = delete;

private:
    std::shared_ptr<gui::Theme> m_theme;
    gui::Font m_font;
    std::vector<gui::Font> m_fallbacks;
    unsigned int m_textSize;
};

// The process-wide manager with every GUI resource, at scale 1, its root 1280 x 720 and empty.
inline bool& sharedManagerLoaded() {
    static bool loaded = false;
    return loaded;
}

inline GuiManager& sharedManager() {
    bool& loaded = sharedManagerLoaded();
    GuiManager& manager = GuiManager::get();
    if (!loaded) {
        manager.getGui().setSize({1280, 720});
        manager.getGui().setDrawingUpdatesTime(false);
        manager.loadEssentials();
        manager.loadTextures(false);
        loaded = true;
    }
    gui::Font::setGlobalFont(*manager.getFontTGUI(FontEnum::DEJA_VU));
    manager.applyScaleForDpi(96);
    manager.clear();
    return manager;
}

// Decoded pictures are cached by path while a texture holds them: a test that removes a file must
// run in a process whose shared manager holds none (CTest runs each test alone).
#define GAME_REQUIRE_NO_CACHED_PICTURES()                                                                              \
    do {                                                                                                               \
        if (::gui_support::sharedManagerLoaded())                                                                      \
            GTEST_SKIP() << "the shared manager holds the run folder's pictures: run this test alone";                 \
    } while (false)

// A hard-linked copy of the run folder, made the working directory while it lives.
class RunFolderCopy {
public:
    RunFolderCopy() : m_previous(std::filesystem::current_path()) {
        static int counter = 0;
        m_copy = std::filesystem::temp_directory_path() /
                 ("qm_gui_run_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(m_copy);
        std::filesystem::copy(m_previous, m_copy,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::create_hard_links);
        std::filesystem::current_path(m_copy);
    }
    ~RunFolderCopy() {
        std::filesystem::current_path(m_previous);
        std::error_code ec;
        std::filesystem::remove_all(m_copy, ec);
    }
    RunFolderCopy(const RunFolderCopy&) = delete;
    RunFolderCopy& operator=(const RunFolderCopy&) = delete;

    // Removes the link only: the real run folder keeps its file.
    void remove(const std::string& relative) { std::filesystem::remove(m_copy / relative); }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_copy;
};

} // namespace gui_support
