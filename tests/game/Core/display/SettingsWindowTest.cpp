/*
 * Runs the Settings singleton against real windows and checks what it applies from a stored
 * settings file. Each test gets a fresh folder holding default settings and two language files,
 * and works from inside it, so the relative data paths resolve there. A test writes or omits a
 * cache file, loads it, and then runs either the step that opens the window or the step that
 * configures a scene. Window results are read back through SFML and xdotool, scene results through
 * a fake that records its calls in order. The settings object is shared by the tests of one
 * process, so each test loads before it checks.
 */
#include "Core/LanguageManager.hpp"
#include "Core/MusicManager.hpp"
#include "Core/Settings.hpp"

#include "CoreTestSupport.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Window/VideoMode.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace CoreTestSupport;
using json = nlohmann::json;

// Read once, before main, from the source tree, so it does not depend on the working directory
// that the fixture changes later.
const std::string defaultsText = readFile(build_paths::sourceDir() / "data/user/default_settings.json");

// A scene with a real window that records what Settings asks of it.
class FakeScene : public I_SettingsScene {
public:
    FakeScene() { m_window.create(sf::VideoMode(320, 240), "Quellmark scene"); }
    sf::RenderWindow& getRenderWindow() override { return m_window; }
    // Both mode setters append to one list, so a test can check their order as well as their
    // values.
    void setDetailedMode(bool detailed) override {
        calls.push_back(std::string("detailed ") + (detailed ? "on" : "off"));
    }
    void setDebugMode(bool debug) override { calls.push_back(std::string("debug ") + (debug ? "on" : "off")); }

    std::vector<std::string> calls;

private:
    sf::RenderWindow m_window;
};

class SettingsWindowTest : public testing::Test {
protected:
    // The folder name holds the test's name, so tests do not share files. The working directory
    // changes last, once the files it must offer exist.
    SettingsWindowTest()
        : m_folder(freshFolder(std::string("SettingsWindow_") +
                               testing::UnitTest::GetInstance()->current_test_info()->name())) {
        writeFile(m_folder / "data/user/default_settings.json", defaultsText);
        writeFile(m_folder / "data/languages/en.json", R"({"Ok": "Ok"})");
        writeFile(m_folder / "data/languages/fr.json", R"({"Ok": "D'accord"})");
        std::filesystem::create_directories(m_folder / "cache");
        m_cwd = std::make_unique<WorkingDirectory>(m_folder);
    }

    // Starts from a fresh copy of the full defaults, so a test names just the keys it changes and
    // earlier changes do not carry over.
    void loadWith(const std::function<void(json&)>& change) {
        json stored = json::parse(defaultsText);
        change(stored);
        writeFile(m_folder / "cache/settings.json", stored.dump());
        settings.loadSettings(m_folder / "cache");
    }

    Settings& settings = Settings::get();
    std::filesystem::path m_folder;
    std::unique_ptr<WorkingDirectory> m_cwd;
};

TEST_F(SettingsWindowTest, PreSceneMakesTheWindowAndAppliesLanguageAndVolumes) {
    loadWith([](json& s) {
        s["language"] = "Français";
        s["music_volume"] = 250;
        s["ambient_volume"] = -5;
        s["RPS"] = "0";
    });
    sf::RenderWindow window;
    settings.loadSettingsPreScene(window);
    ASSERT_TRUE(window.isOpen());
    EXPECT_EQ(window.getSize(), sf::Vector2u(1280, 720));
    EXPECT_EQ(tr("Ok"), "D'accord");
    // The stored 250 and -5 are out of range: playback is held to 100 and 0, while the getter
    // below still gives 250.
    EXPECT_NEAR(MusicManager::getMusic().getVolume(), 100, 0.01);
    EXPECT_NEAR(MusicManager::getAmbient().getVolume(), 0, 0.01);
    // The file keeps what it held.
    EXPECT_EQ(settings.getMusicVolume(), 250);

    // Asked of this window alone: a search of the whole screen trips over other tests' windows closing.
    const auto found = runCommand("xdotool getwindowname " + std::to_string(window.getSystemHandle()));
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.text, "Quellmark\n");
    // In the middle of the screen, whatever its proportions.
    const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
    const auto geometry = runCommand("xdotool getwindowgeometry " + std::to_string(window.getSystemHandle()));
    // On a 1920 x 1080 screen this looks for "Position: 320,180 ". The casts come before the
    // subtraction because an unsigned width below 1280 would wrap, and the closing space stops 180
    // from matching 1800.
    EXPECT_NE(geometry.text.find("Position: " + std::to_string((static_cast<int>(desktop.width) - 1280) / 2) + "," +
                                 std::to_string((static_cast<int>(desktop.height) - 720) / 2) + " "),
              std::string::npos)
        << geometry.text << " on a screen of " << desktop.width << " x " << desktop.height;
}

TEST_F(SettingsWindowTest, MissingLanguageFileStopsTheStartBeforeTheWindow) {
    settings.loadSettings(m_folder / "cache");
    // Removed after loadSettings, so the error has to come from the step before the scene.
    std::filesystem::remove(m_folder / "data/languages/en.json");
    sf::RenderWindow window;
    try {
        settings.loadSettingsPreScene(window);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Couldn't load data/languages/en.json");
    }
    EXPECT_FALSE(window.isOpen());
}

TEST_F(SettingsWindowTest, FullScreenUsesTheBestModeWhenThereIsOne) {
    loadWith([](json& s) { s["full_screen"] = true; });
    sf::RenderWindow window;
    settings.loadSettingsPreScene(window);
    const auto& modes = sf::VideoMode::getFullscreenModes();
    // SFML lists full-screen modes from best to worst and may list none, as on a virtual display;
    // the window then keeps its usual size.
    if (modes.empty())
        EXPECT_EQ(window.getSize(), sf::Vector2u(1280, 720));
    else
        EXPECT_EQ(window.getSize(), sf::Vector2u(modes.front().width, modes.front().height));
}

TEST_F(SettingsWindowTest, SceneGetsDebugThenDetailedModeAndTheSetters) {
    loadWith([](json& s) {
        s["debug_mode"] = true;
        s["detailed_mode"] = false;
        s["RPS"] = "144";
    });
    FakeScene scene;
    settings.loadSettingsSceneBase(scene);
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"debug on", "detailed off"}));

    scene.calls.clear();
    settings.setDetailedMode(true, scene);
    settings.setDebugMode(false, scene);
    settings.setRPS("VSync", scene);
    // Two entries after three setters: the rate change reaches neither of the scene's mode
    // setters.
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"detailed on", "debug off"}));
    EXPECT_TRUE(settings.isDetailedMode());
    EXPECT_FALSE(settings.isDebugMode());
    EXPECT_EQ(settings.getRPS(), "VSync");
    settings.setRPS("abc", scene);
    EXPECT_EQ(settings.getRPS(), "abc");
}

} // namespace
