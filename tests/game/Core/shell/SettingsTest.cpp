/*
 * Covers the stored settings, the choice of language and the rules for frame rate, window
 * placement and screen density. Settings is one object for the whole process, so the fixture gives
 * each case its own folder and the cases load anew before they check anything. The usual path is
 * to write a settings file, load it, save it and compare the file on disk with what the getters
 * return. The rules are checked with tables of inputs and results. Log messages are observed
 * through Logging::Capture, which has to exist before the call that logs.
 */
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Utils/Logging.hpp"

#include "CoreTestSupport.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

using namespace CoreTestSupport;
using json = nlohmann::json;

// Read from the source tree before any test changes the working directory, so expectations built
// on it follow the shipped defaults.
const std::string defaultsText = readFile(build_paths::sourceDir() / "data/user/default_settings.json");

// A working directory with the shipped defaults, two small language files and an empty cache.
class SettingsTest : public testing::Test {
protected:
    // The default argument takes the name of the running test, which gives each test a folder of
    // its own. The working directory is entered last, once the tree is complete; m_cwd can be left
    // empty until then because it is a pointer.
    explicit SettingsTest(const std::string& name = testing::UnitTest::GetInstance()->current_test_info()->name())
        : m_folder(freshFolder("Settings_" + name)) {
        writeFile(m_folder / "data/user/default_settings.json", defaultsText);
        // "Ok" is translated differently in the two files, so tr("Ok") reveals which table is
        // loaded.
        writeFile(m_folder / "data/languages/en.json", R"({"Ok": "Ok", "Quit": "Quit"})");
        writeFile(m_folder / "data/languages/fr.json", R"({"Ok": "D'accord", "Quit": "Quitter"})");
        std::filesystem::create_directories(cache());
        m_cwd = std::make_unique<WorkingDirectory>(m_folder);
    }

    std::filesystem::path cache() const { return m_folder / "cache"; }
    std::filesystem::path file() const { return cache() / "settings.json"; }
    void writeSettings(const std::string& text) const { writeFile(file(), text); }

    // Loads the settings of the cache folder and saves them back.
    void loadAndSave() {
        settings.loadSettings(cache());
        settings.saveSettings();
    }

    // Shared by all cases of the process: a value set by one case stays until a later load
    // replaces it.
    Settings& settings = Settings::get();
    std::filesystem::path m_folder;
    std::unique_ptr<WorkingDirectory> m_cwd;
};

// The defaults as JSON text without the given keys. Erasing a key that is not there does nothing.
std::string withoutKeys(std::initializer_list<const char*> keys) {
    json settings = json::parse(defaultsText);
    for (const char* key : keys)
        settings.erase(key);
    return settings.dump();
}

// An empty file counts as a first run, unlike one with text that is not a JSON object, which is
// moved aside as broken.
TEST_F(SettingsTest, MissingOrEmptyFileIsAFirstRunWithTheDefaults) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty);
        std::filesystem::remove(file());
        if (empty)
            writeSettings("");
        settings.loadSettings(cache());
        EXPECT_TRUE(settings.isFirstTimeGame());
        EXPECT_EQ(settings.getLanguage(), "English");
        EXPECT_EQ(settings.getRPS(), "60");
        // The chat time is the optional setting: it is absent by default instead of having a
        // default value.
        EXPECT_FALSE(settings.getTimeLastChatMessageSeen().has_value());
    }
}

TEST_F(SettingsTest, FileWithoutFullScreenAndPresetsGetsThemWrittenBack) {
    writeSettings(withoutKeys({"full_screen", "presets"}));
    Logging::Capture capture;
    loadAndSave();
    EXPECT_FALSE(settings.isFirstTimeGame());
    EXPECT_TRUE(pythonJsonCheck(file(), "data['full_screen'] is False and data['presets'] == []"));
    int warnings = 0;
    for (const auto& record : capture.records())
        warnings += record.level == Logging::Level::Warning && record.message.starts_with("Setting \"");
    // Two keys were left out, so exactly two warnings are due; a third would mean that a sound
    // setting was reported too.
    EXPECT_EQ(warnings, 2);
}

TEST_F(SettingsTest, MissingOrMistypedKeysAreRepairedOneByOne) {
    struct Case {
        const char* key;
        json value; // null: the key is left out
    };
    // Each value is missing or of another type than its default. RPS is kept as text, so the
    // number 144 is wrong, and 1 is not taken for true in detailed_mode.
    const Case cases[] = {
        {"music_volume", "loud"},
        {"ambient_volume", nullptr},
        {"fx_volume", true},
        {"language", 3},
        {"RPS", 144},
        {"last_email", nullptr},
        {"full_screen", "yes"},
        {"presets", json::object()},
        {"detailed_mode", 1},
        {"debug_mode", nullptr},
    };
    const json defaults = json::parse(defaultsText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        json stored = defaults;
        // Two bystanders: the 7 and the extra key player_note must survive the repair of another
        // key, which rules out a fallback to the complete defaults.
        stored["music_volume"] = 7;
        stored["player_note"] = "kept";
        if (c.value.is_null())
            stored.erase(c.key);
        else
            stored[c.key] = c.value;
        writeSettings(stored.dump());
        Logging::Capture capture;
        loadAndSave();
        EXPECT_FALSE(settings.isFirstTimeGame());
        EXPECT_TRUE(
            capture.contains(Logging::Level::Warning, "Setting \"" + std::string(c.key) +
                                                          "\" is missing or of the wrong type: using the default"));
        const json written = json::parse(readFile(file()));
        // The repaired value must also reach the file, so the next start finds nothing to repair.
        EXPECT_EQ(written[c.key], defaults[c.key]);
        // In the music_volume case the 7 was itself overwritten by "loud" and then repaired, so
        // there is nothing to keep.
        if (std::string(c.key) != "music_volume") {
            EXPECT_EQ(written["music_volume"], 7);
        }
        EXPECT_EQ(written["player_note"], "kept");
        // Every getter succeeds.
        settings.getLanguage(), settings.getLastEmail(), settings.getRPS(), settings.isFullScreen();
        settings.isDetailedMode(), settings.isDebugMode(), settings.getMusicVolume(), settings.getAmbientVolume();
        settings.getFxVolume(), settings.getPresetsMarketOffer();
    }
}

TEST_F(SettingsTest, ChatTimeIsKeptWhenValidAndRemovedOtherwise) {
    json stored = json::parse(defaultsText);
    // The time is stored as an object with the microseconds under "us".
    stored["time_last_chat_message_seen"] = {{"us", 1234567}};
    writeSettings(stored.dump());
    settings.loadSettings(cache());
    ASSERT_TRUE(settings.getTimeLastChatMessageSeen().has_value());
    EXPECT_EQ(settings.getTimeLastChatMessageSeen()->asMicroseconds(), 1234567);

    // A bare number, a text in place of the number and an object without "us". As there is no
    // default to fall back on, the key is dropped from the file instead of being repaired.
    for (const json& bad : {json(5), json{{"us", "soon"}}, json{{"ms", 3}}}) {
        stored["time_last_chat_message_seen"] = bad;
        writeSettings(stored.dump());
        loadAndSave();
        EXPECT_FALSE(settings.getTimeLastChatMessageSeen().has_value()) << bad;
        EXPECT_FALSE(json::parse(readFile(file())).contains("time_last_chat_message_seen"));
    }
    settings.setTimeLastChatMessageSeen(sf::microseconds(42));
    settings.saveSettings();
    EXPECT_EQ(json::parse(readFile(file()))["time_last_chat_message_seen"], json({{"us", 42}}));
}

TEST_F(SettingsTest, FileThatIsNotAnObjectIsKeptAsideAndNeverOverwritten) {
    // Covers JSON that is cut off, valid JSON that is an array or a number, and bytes that are no
    // JSON at all.
    for (const std::string& broken : {std::string("{\"music_volume\": 3,"), std::string("[1, 2]"), std::string("42"),
                                      std::string("\x01\x02 binary", 9)}) {
        SCOPED_TRACE(broken);
        // A set-aside file already exists, so the move has to replace it: only the latest broken
        // file is kept.
        writeFile(cache() / "settings.json.bad", "an older broken file");
        writeSettings(broken);
        Logging::Capture capture;
        loadAndSave();
        EXPECT_TRUE(settings.isFirstTimeGame());
        EXPECT_EQ(readFile(cache() / "settings.json.bad"), broken);
        const json written = json::parse(readFile(file()));
        EXPECT_TRUE(written.is_object() && written["language"] == "English");
        bool named = false;
        // One error record must name both the broken file and the place it was moved to, so a
        // player can find the old content.
        for (const auto& record : capture.records())
            named = named || (record.level == Logging::Level::Error &&
                              record.message.find(file().string()) != std::string::npos &&
                              record.message.find("settings.json.bad") != std::string::npos);
        EXPECT_TRUE(named);
    }
}

TEST_F(SettingsTest, BrokenDefaultsStopTheStart) {
    json incomplete = json::parse(defaultsText);
    incomplete.erase("last_email");
    json mistyped = json::parse(defaultsText);
    // The shipped value is the text "60", so the number has the wrong type.
    mistyped["RPS"] = 60;
    // The cases are a deleted file, cut-off JSON, an array, one key missing and one key mistyped.
    // Repairs draw on the defaults, so a single gap in them is as fatal as a missing file, with
    // the same message for each.
    for (const std::string& defaults :
         {std::string(), std::string("{"), std::string("[]"), incomplete.dump(), mistyped.dump()}) {
        SCOPED_TRACE(defaults);
        if (defaults.empty())
            std::filesystem::remove(m_folder / "data/user/default_settings.json");
        else
            writeFile(m_folder / "data/user/default_settings.json", defaults);
        try {
            settings.loadSettings(cache());
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Couldn't load data/user/default_settings.json");
        }
    }
}

TEST_F(SettingsTest, SavedFileIsCompactSortedOwnerOnlyAndReplacedWhole) {
    writeSettings(R"({"zeta": 1, "alpha": 2})");
    // With the process mask cleared, mode 600 can only come from the saving code itself. umask
    // returns the old mask, which is put back right after the save.
    const mode_t previous = umask(0);
    loadAndSave();
    umask(previous);
    EXPECT_EQ(runCommand("stat -c %a " + quoted(file().string())).text, "600\n");
    const std::string text = readFile(file());
    // dump() writes no blanks and sorts the keys, so equality proves both properties at once.
    EXPECT_EQ(text, json::parse(text).dump());
    // The input had zeta first, so the order was changed by the save and not merely kept.
    EXPECT_LT(text.find("\"alpha\""), text.find("\"zeta\""));
    EXPECT_FALSE(std::filesystem::exists(cache() / "settings.json.tmp"));
}

TEST_F(SettingsTest, SaveFailureIsLoggedNotThrown) {
    settings.loadSettings(cache());
    // A folder with the name of the temporary file makes the save fail, and does so for root too,
    // where permissions would not.
    std::filesystem::create_directories(cache() / "settings.json.tmp");
    Logging::Capture capture;
    EXPECT_NO_THROW(settings.saveSettings());
    bool logged = false;
    for (const auto& record : capture.records())
        logged = logged ||
                 (record.level == Logging::Level::Error && record.message.starts_with("Can't save the settings: "));
    EXPECT_TRUE(logged);
    // The failed save must not leave a partial settings.json either.
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(SettingsTest, SetLanguageStoresTheNameAndLoadsItsTable) {
    struct Case {
        const char* argument;
        const char* stored;
        const char* ok;
    };
    // The order of the cases matters, because a rejected name leaves the stored one from the case
    // before: "Deutsch" keeps "Français" and "FRENCH" keeps "English". The table is chosen
    // separately and falls back to English, so after "Deutsch" the stored name is "Français" while
    // tr("Ok") gives "Ok".
    const Case cases[] = {
        {"french", "Français", "D'accord"}, {"English", "English", "Ok"}, {"Français", "Français", "D'accord"},
        {"Deutsch", "Français", "Ok"},      {"english", "English", "Ok"}, {"FRENCH", "English", "Ok"},
    };
    settings.loadSettings(cache());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        settings.setLanguage(c.argument, false);
        settings.saveSettings();
        EXPECT_EQ(settings.getLanguage(), c.stored);
        EXPECT_EQ(json::parse(readFile(file()))["language"], c.stored);
        EXPECT_EQ(tr("Ok"), c.ok);
    }
}

// The files written are read back with Python's own JSON reader.
TEST_F(SettingsTest, WrittenFilesReadBackWithPython) {
    settings.loadSettings(cache());
    settings.setLanguage("french", false);
    settings.saveSettings();
    // The doubled backslash leaves an escape for Python to decode, so the command line stays pure
    // ASCII while the comparison is with the real letter ç.
    EXPECT_TRUE(pythonJsonCheck(file(), "data['language'] == 'Fran\\u00e7ais'"));

    writeSettings("{ broken");
    loadAndSave();
    EXPECT_EQ(readFile(cache() / "settings.json.bad"), "{ broken");
    EXPECT_TRUE(pythonJsonCheck(file(), "isinstance(data, dict) and data['language'] == 'English'"));
}

TEST_F(SettingsTest, LanguageChangeNotifiesOnlyWhenAsked) {
    settings.loadSettings(cache());
    int notified = 0;
    settings.setLanguageChangedNotifier([&] { ++notified; });
    settings.setLanguage("french", false);
    settings.setLanguage("english", true);
    EXPECT_EQ(notified, 1);
    // The notifier refers to the local counter, and the settings outlive this test, so it is
    // removed here. A change that asks for a notification must still work without one and be
    // logged.
    settings.setLanguageChangedNotifier({});
    Logging::Capture capture;
    settings.setLanguage("french", true);
    EXPECT_TRUE(capture.contains(Logging::Level::Info, "language changed"));
}

TEST_F(SettingsTest, LanguageThatCannotBeLoadedLaterChangesNothing) {
    settings.loadSettings(cache());
    settings.setLanguage("english", false);
    // The French file breaks only after the settings were loaded, so the failure happens inside
    // setLanguage. The stored name and the table in use must then both stay English, and no change
    // may be announced although one was asked for.
    writeFile(m_folder / "data/languages/fr.json", "{ broken");
    Logging::Capture capture;
    settings.setLanguage("french", true);
    EXPECT_EQ(settings.getLanguage(), "English");
    EXPECT_EQ(tr("Quit"), "Quit");
    EXPECT_TRUE(
        capture.contains(Logging::Level::Error, "Couldn't load data/languages/fr.json: the language stays English"));
    EXPECT_FALSE(capture.contains(Logging::Level::Info, "language changed"));
}

TEST_F(SettingsTest, PresetsAreAddedAndRemovedWithASave) {
    settings.loadSettings(cache());
    settings.savePresetMarketOffer({{"name", "a"}, {"price", 1}});
    settings.savePresetMarketOffer({{"name", "b"}, {"price", 2}});
    // There is no call to saveSettings: adding a preset writes the file by itself.
    EXPECT_EQ(json::parse(readFile(file()))["presets"], settings.getPresetsMarketOffer());
    EXPECT_EQ(settings.getPresetsMarketOffer().size(), 2u);
    Logging::Capture capture;
    // Indexes start at 0, so with two presets 2 is the first one out of range. It is logged as an
    // error and nothing is removed.
    settings.removePresetMarketOffer(2);
    EXPECT_EQ(settings.getPresetsMarketOffer().size(), 2u);
    EXPECT_TRUE(capture.contains(Logging::Level::Error, "No market offer preset 2 to remove (there are 2)"));
    settings.removePresetMarketOffer(0);
    // Removing index 0 moves "b" to the front, and the file shows it at once.
    EXPECT_EQ(json::parse(readFile(file()))["presets"], json::array({{{"name", "b"}, {"price", 2}}}));
}

TEST_F(SettingsTest, PlainSettersChangeMemoryOnly) {
    settings.loadSettings(cache());
    settings.setLastEmail("player@example.org");
    settings.setFullScreen(true);
    settings.setMusicVolume(12);
    settings.setAmbientVolume(250);
    settings.setFxVolume(-5);
    // Unlike the preset functions, these setters leave the disk alone until saveSettings is
    // called.
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(settings.getLastEmail(), "player@example.org");
    EXPECT_TRUE(settings.isFullScreen());
    EXPECT_EQ(settings.getMusicVolume(), 12);
    // The stored values stay as given; only what is applied is clamped.
    EXPECT_EQ(settings.getAmbientVolume(), 250);
    EXPECT_EQ(settings.getFxVolume(), -5);
}

TEST(SettingsDeathTest, GetterBeforeLoadingIsAProgrammingError) {
    // The child is a new process in which nothing has loaded the settings, even if earlier tests
    // did so in this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Settings::get().getLanguage(), testing::KilledBySignal(SIGABRT), "Assertion failed");
}

TEST(FrameRate, RuleForEveryKindOfText) {
    struct Case {
        const char* rps;
        bool verticalSync;
        unsigned int limit;
    };
    // Only the exact text "VSync" or an empty one turns vertical sync on; "vsync" does not.
    // Otherwise the leading number counts, with blanks around it and letters after it ignored, so
    // "75fps" gives 75. Text without a number, zero, a negative value or one too large gives 60.
    const Case cases[] = {
        {"VSync", true, 500}, {"", true, 500},      {"144", false, 144},        {"60", false, 60},
        {"abc", false, 60},   {"0", false, 60},     {" 30 ", false, 30},        {"75fps", false, 75},
        {"-5", false, 60},    {"vsync", false, 60}, {"99999999999", false, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rps);
        const FrameRate rate = frameRateFor(gui::String(c.rps));
        EXPECT_EQ(rate.verticalSync, c.verticalSync);
        EXPECT_EQ(rate.limit, c.limit);
    }
}

TEST(WindowPlacement, TheUsualWindowWhereItFitsElseTheLargest16By9ThatDoes) {
    struct Case {
        sf::Vector2u desktop;
        sf::Vector2u size;
        sf::Vector2i position;
    };
    // At 1366 by 700 the height decides: 700 * 16 / 9 is cut to 1244, and the left margin is (1366
    // - 1244) / 2 = 61. At 1279 by 720 the width decides: 1279 * 9 / 16 is cut to 719, and half of
    // the one spare row is cut to 0. A desktop reported as 0 by 0 gets the usual window at the
    // origin.
    const Case cases[] = {
        {{1920, 1080}, {1280, 720}, {320, 180}}, {{1280, 720}, {1280, 720}, {0, 0}},
        {{1280, 1024}, {1280, 720}, {0, 152}},   {{1024, 768}, {1024, 576}, {0, 96}},
        {{1366, 700}, {1244, 700}, {61, 0}},     {{800, 600}, {800, 450}, {0, 75}},
        {{1279, 720}, {1279, 719}, {0, 0}},      {{0, 0}, {1280, 720}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desktop.x) + " x " + std::to_string(c.desktop.y));
        const WindowPlacement placement = windowPlacementFor(c.desktop);
        EXPECT_EQ(placement.size, c.size);
        EXPECT_EQ(placement.position, c.position);
        // The maximum admits the 0 by 0 desktop, where the usual size exceeds what was reported.
        EXPECT_LE(placement.size.x, std::max(c.desktop.x, 1280u));
        EXPECT_LE(placement.size.y, std::max(c.desktop.y, 720u));
    }
}

TEST(Density, TruncatedQuotientWithAFallbackForNoWidth) {
    struct Case {
        int pixels;
        int millimetres;
        int dpi;
    };
    // Pixels times 25.4 divided by millimetres, cut and not rounded: 1920 * 25.4 / 344 is 141.77
    // and gives 141. A width of zero or less can't be divided by sensibly and gives 96.
    const Case cases[] = {{1920, 508, 96}, {1920, 344, 141}, {1920, 0, 96},
                          {1920, -3, 96},  {3840, 344, 283}, {1366, 293, 118}};
    for (const Case& c : cases)
        EXPECT_EQ(densityFor(c.pixels, c.millimetres), c.dpi) << c.pixels << " px, " << c.millimetres << " mm";
}

TEST(Density, WithoutADisplayIs96WithAWarning) {
    const char* display = std::getenv("DISPLAY");
    // Copied because the pointer from getenv may no longer be valid once the environment changes.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    Logging::Capture capture;
    // A check that does not end the test, so DISPLAY is restored below even when it fails.
    EXPECT_EQ(measureScreenDensity(), 96);
    // A variable that was not set before stays unset instead of becoming empty.
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_TRUE(capture.contains(Logging::Level::Warning, "No X display to measure the screen density: using 96 dpi"));
}

TEST(Density, MeasuredOnAPrivateXvfbScreen) {
    for (const int dpi : {96, 192}) {
        // The -dpi option decides which physical width Xvfb reports: 1920 pixels at 192 dpi are
        // 254 mm, from which the probe has to get back to 192. With -a a free display number is
        // chosen.
        const auto run = runCommand("xvfb-run -a -s " + quoted("-screen 0 1920x1080x24 -dpi " + std::to_string(dpi)) +
                                    " " + quoted(coreProbe().string()) + " density 2>/dev/null");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.text, std::to_string(dpi) + "\n");
    }
}

TEST(LanguageNames, StoredNameAndFileForEachName) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        const char* file;
    };
    // The two functions differ on unknown names: storedLanguageName returns nothing, while
    // languageFile still gives en.json. Case matters, so "french" is known and "French" is not.
    const Case cases[] = {
        {"English", "English", "en.json"}, {"english", "English", "en.json"},   {"Français", "Français", "fr.json"},
        {"french", "Français", "fr.json"}, {"French", std::nullopt, "en.json"}, {"Deutsch", std::nullopt, "en.json"},
        {"", std::nullopt, "en.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(storedLanguageName(c.name), c.stored);
        EXPECT_EQ(LanguageManager::languageFile(gui::String(c.name)), c.file);
    }
}

} // namespace
