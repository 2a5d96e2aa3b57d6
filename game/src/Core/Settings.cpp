/*
 * Loads the user's settings from settings.json in the cache directory, fills their gaps from the
 * defaults, applies them and writes them back. loadSettings has to run first, because the getters
 * and the setters of stored values assert that the JSON is an object. Setters change the JSON in
 * memory and, where it matters, apply the value at once; apart from the market offer presets, a
 * change reaches the disk when saveSettings is called. loadSettingsPreScene and
 * loadSettingsSceneBase push stored values to the sound, the language, the window and a scene.
 */
#include "Core/Settings.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/MusicManager.hpp"
#include "Core/SoundManager.hpp"
#include "Utils/Assert.hpp"
#include "Utils/AtomicFile.hpp"
#include "Utils/FileReader.hpp"
#include "Utils/common.hpp"
#include "Utils/jsonConverter.hpp"

#include <SFML/Window/VideoMode.hpp>
#include <X11/Xlib.h>

#include <cstdint>
#include <stdexcept>
#include <system_error>

using json = nlohmann::json;

namespace {

constexpr const char* defaultSettingsPath = "data/user/default_settings.json";

bool isText(const json& j) {
    return j.is_string();
}
bool isNumber(const json& j) {
    return j.is_number();
}
bool isBoolean(const json& j) {
    return j.is_boolean();
}
bool isArray(const json& j) {
    return j.is_array();
}

// Pairs a key with the test its value has to pass. loadDefaults demands each rule of the defaults
// file and loadSettings replaces a user value that fails its rule, so the getters convert without
// checking again.
struct KeyRule {
    const char* key;
    bool (*valid)(const json&);
};

// Every key a getter reads, with the JSON type it must have.
constexpr KeyRule keyRules[] = {
    {"music_volume", isNumber},   {"ambient_volume", isNumber}, {"fx_volume", isNumber}, {"language", isText},
    {"full_screen", isBoolean},   {"presets", isArray},         {"RPS", isText},         {"last_email", isText},
    {"detailed_mode", isBoolean}, {"debug_mode", isBoolean},
};

// Left out of keyRules because the key is optional: without it getTimeLastChatMessageSeen returns
// nullopt.
constexpr const char* chatTimeKey = "time_last_chat_message_seen";

// The "us" member has to be an integer: {"us": 1500000} passes, while {"us": 1.5} and a bare
// number fail.
bool isTimeObject(const json& j) {
    return j.is_object() && j.contains("us") && j["us"].is_number_integer();
}

// The last argument turns parse exceptions off, so broken text gives a discarded value, which is
// not an object. Broken text and valid JSON of another kind, such as an array, therefore both come
// back as null.
json parseObject(const std::vector<unsigned char>& bytes) {
    json parsed = json::parse(bytes.begin(), bytes.end(), nullptr, false);
    return parsed.is_object() ? parsed : json();
}

// A key that is missing or of the wrong type throws, because loadSettings takes its replacements
// from this object and needs each rule's key to be there.
json loadDefaults() {
    const json defaults = parseObject(FileReader::readBinary(defaultSettingsPath, false));
    if (!defaults.is_object())
        throw std::runtime_error(std::string("Couldn't load ") + defaultSettingsPath);
    for (const KeyRule& rule : keyRules) {
        const auto it = defaults.find(rule.key);
        if (it == defaults.end() || !rule.valid(*it))
            throw std::runtime_error(std::string("Couldn't load ") + defaultSettingsPath);
    }
    return defaults;
}

} // namespace

int measureScreenDensity() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        LOG_WARNING(logger, "No X display to measure the screen density: using 96 dpi");
        return 96;
    }
    // The sizes are copied out before the display is closed, since these macros read them from the
    // display structure.
    const int screen = DefaultScreen(display);
    const int pixels = DisplayWidth(display, screen);
    const int millimetres = DisplayWidthMM(display, screen);
    XCloseDisplay(display);
    if (millimetres <= 0) {
        LOG_WARNING(logger, "The screen reports a width of {} mm: using 96 dpi", millimetres);
        return 96;
    }
    return densityFor(pixels, millimetres);
}

// Empty text and "VSync" give vertical sync with a limit of 500. "144" gives no sync and a limit
// of 144. Text that can't be converted and "0" give 60, because SFML takes a limit of 0 as no
// limit at all.
FrameRate frameRateFor(const gui::String& rps) {
    if (rps.empty() || rps == gui::String("VSync"))
        return {true, 500};
    unsigned int limit = 0;
    if (!rps.attemptToUInt(limit) || limit == 0)
        limit = 60;
    return {false, limit};
}

void applyFrameRate(sf::RenderWindow& window, FrameRate rate) {
    window.setVerticalSyncEnabled(rate.verticalSync);
    window.setFramerateLimit(rate.limit);
}

// Dots per inch, with 25.4 mm to the inch and the fraction cut off: 1920 pixels over 527 mm give
// 92.5, returned as 92. A width of zero or less can't be divided by and gives 96.
int densityFor(int pixels, int millimetres) {
    if (millimetres <= 0)
        return 96;
    return static_cast<int>(25.4 * static_cast<double>(pixels) / static_cast<double>(millimetres));
}

// Two spellings of a language lead to the one that is stored. Another name gives nullopt, which
// tells setLanguage to keep the stored value.
std::optional<std::string> storedLanguageName(const std::string& language) {
    if (language == "English" || language == "english")
        return "English";
    if (language == "Français" || language == "french")
        return "Français";
    return std::nullopt;
}

Settings& Settings::get() {
    static Settings instance;
    return instance;
}

void Settings::loadSettings(std::filesystem::path cacheDir) {
    m_cacheDir = std::move(cacheDir);
    // Cleared on each load, so that a failed move in an earlier load does not go on blocking
    // saves.
    m_keepFile = false;
    // Read before the user's file, so a failure here throws while that file is still untouched.
    const json defaults = loadDefaults();
    const std::filesystem::path file = m_cacheDir / "settings.json";

    std::vector<unsigned char> bytes;
    if (std::filesystem::exists(file))
        bytes = FileReader::readBinary(file, true);

    // A missing file and an empty one both count as a first start, and no ".bad" copy is made.
    if (bytes.empty()) {
        m_jsonSettings = defaults;
        m_firstTimeGame = true;
    } else if (json parsed = parseObject(bytes); !parsed.is_object()) {
        // The broken file is moved aside so that the next save can't overwrite what the user had.
        // If the move fails, m_keepFile makes saveSettings refuse to write, for the same reason.
        // An older ".bad" file is replaced by the rename.
        std::filesystem::path aside = file;
        // The += operator extends the file name to "settings.json.bad"; the / operator would make
        // ".bad" an entry inside a directory.
        aside += ".bad";
        std::error_code error;
        std::filesystem::rename(file, aside, error);
        if (error) {
            m_keepFile = true;
            LOG_ERROR(logger, "{} is not a JSON object and can't be moved to {} ({}): it will not be written",
                      file.string(), aside.string(), error.message());
        } else {
            LOG_ERROR(logger, "{} is not a JSON object: kept as {}, using the default settings", file.string(),
                      aside.string());
        }
        m_jsonSettings = defaults;
        m_firstTimeGame = true;
    } else {
        m_jsonSettings = std::move(parsed);
        m_firstTimeGame = false;
        // The repair goes key by key: one bad value gets its default and the user's other choices
        // stay. Keys without a rule are left in place and are written back by the next save.
        for (const KeyRule& rule : keyRules) {
            const auto it = m_jsonSettings.find(rule.key);
            if (it == m_jsonSettings.end() || !rule.valid(*it)) {
                LOG_WARNING(logger, "Setting \"{}\" is missing or of the wrong type: using the default", rule.key);
                m_jsonSettings[rule.key] = defaults.at(rule.key);
            }
        }
        // Erased and not defaulted, because loadDefaults does not require this key and so there
        // may be nothing to copy.
        const auto chatTime = m_jsonSettings.find(chatTimeKey);
        if (chatTime != m_jsonSettings.end() && !isTimeObject(*chatTime)) {
            LOG_WARNING(logger, "Setting \"{}\" is not a time: removed", chatTimeKey);
            m_jsonSettings.erase(chatTime);
        }
    }
    // Kept outside the JSON, so it is measured anew on each load and is not saved.
    m_dpi = measureScreenDensity();
}

void Settings::saveSettings() {
    // Before loadSettings the JSON is null, and saving it would replace the user's file with the
    // text "null".
    if (!m_jsonSettings.is_object()) {
        LOG_ERROR(logger, "Settings not loaded: nothing saved");
        return;
    }
    const std::filesystem::path file = m_cacheDir / "settings.json";
    if (m_keepFile) {
        LOG_ERROR(logger, "Settings not saved: {} is broken and could not be moved aside", file.string());
        return;
    }
    // The block covers dump as well as the write, since dump throws on text that is not valid
    // UTF-8. The caller is not told of the failure; the settings in memory stay as they are.
    try {
        writeFileAtomically(file, m_jsonSettings.dump());
    } catch (const std::exception& e) {
        LOG_ERROR(logger, "Can't save the settings: {}", e.what());
    }
}

// Gives 1280 x 720, or the largest 16 : 9 size that fits when the desktop is smaller in either
// direction, and the position that centres it. On 1024 x 768 the width limits: 1024 x 576 at (0,
// 96). On 1366 x 700 the height limits: 700 * 1280 / 720 gives a width of 1244, placed at (61, 0).
WindowPlacement windowPlacementFor(sf::Vector2u desktop) {
    constexpr unsigned int width = 1280, height = 720;
    sf::Vector2u size{width, height};
    // A desktop of no size (none reported) keeps the usual window.
    if (desktop.x > 0 && desktop.y > 0 && (desktop.x < width || desktop.y < height)) {
        // The narrower of the two fits: a width limited by the desktop's, or by its height kept at 16 : 9.
        if (static_cast<std::uint64_t>(desktop.x) * height <= static_cast<std::uint64_t>(desktop.y) * width)
            size = {desktop.x, static_cast<unsigned int>(static_cast<std::uint64_t>(desktop.x) * height / width)};
        else
            size = {static_cast<unsigned int>(static_cast<std::uint64_t>(desktop.y) * width / height), desktop.y};
    }
    // An outer size of 0 means that none was reported, so the offset is 0 and not half the
    // window's size below zero. The casts come before the subtraction because an unsigned
    // difference would wrap around when the window is the larger of the two.
    const auto centre = [](unsigned int outer, unsigned int inner) {
        return outer == 0 ? 0 : (static_cast<int>(outer) - static_cast<int>(inner)) / 2;
    };
    return {size, {centre(desktop.x, size.x), centre(desktop.y, size.y)}};
}

void Settings::loadSettingsPreScene(sf::RenderWindow& window) {
    MusicManager::setMusicVolume(getMusicVolume());
    MusicManager::setAmbientVolume(getAmbientVolume());
    SoundManager::setVolume(getFxVolume());
    // An exception from this load is not caught here, unlike in setLanguage, and leaves the method
    // before the window is created.
    LanguageManager::loadLanguage(getLanguage());

    bool fullScreen = isFullScreen();
    // SFML lists these modes from best to worst, so front() is the best one. The list can be
    // empty, which has to be ruled out before front() is called.
    const auto& modes = sf::VideoMode::getFullscreenModes();
    if (fullScreen && modes.empty()) {
        LOG_WARNING(logger, "No full-screen mode: using a window of 1280 x 720");
        fullScreen = false;
    }
    if (fullScreen)
        window.create(modes.front(), "Quellmark", sf::Style::Fullscreen);
    else {
        const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
        const WindowPlacement placement = windowPlacementFor({desktop.width, desktop.height});
        window.create(sf::VideoMode(placement.size.x, placement.size.y, 32), "Quellmark",
                      sf::Style::Titlebar | sf::Style::Resize | sf::Style::Close);
        // SFML 2.5 centres a new window with the desktop's width in place of its height, so on a 1280 x 720
        // screen it opens 280 px low; a window manager may still place it as it likes.
        window.setPosition(placement.position);
    }
    // Applied after create, because creating a window resets its vertical sync and its frame
    // limit.
    applyFrameRate(window, frameRateFor(getRPS()));
}

void Settings::loadSettingsSceneBase(I_SettingsScene& scene) {
    scene.setDebugMode(isDebugMode());
    scene.setDetailedMode(isDetailedMode());
    applyFrameRate(scene.getRenderWindow(), frameRateFor(getRPS()));
}

// For the keys in keyRules at() finds a value once loadSettings has run, since missing ones were
// filled in and no setter removes them. For an absent key it would throw.
const json& Settings::value(const char* key) const {
    QM_ASSERT(m_jsonSettings.is_object());
    return m_jsonSettings.at(key);
}

int Settings::getDensityDpi() const {
    QM_ASSERT(m_jsonSettings.is_object());
    return m_dpi;
}

std::string Settings::getLanguage() const {
    return value("language").get<std::string>();
}
std::string Settings::getLastEmail() const {
    return value("last_email").get<std::string>();
}
std::string Settings::getRPS() const {
    return value("RPS").get<std::string>();
}
bool Settings::isFullScreen() const {
    return value("full_screen").get<bool>();
}
bool Settings::isDetailedMode() const {
    return value("detailed_mode").get<bool>();
}
bool Settings::isDebugMode() const {
    return value("debug_mode").get<bool>();
}
float Settings::getMusicVolume() const {
    return value("music_volume").get<float>();
}
float Settings::getAmbientVolume() const {
    return value("ambient_volume").get<float>();
}
float Settings::getFxVolume() const {
    return value("fx_volume").get<float>();
}
// A reference into the live settings: saving or removing a preset changes the same array, so a
// caller that needs a fixed list has to copy it.
const json& Settings::getPresetsMarketOffer() const {
    return value("presets");
}

std::optional<sf::Time> Settings::getTimeLastChatMessageSeen() const {
    QM_ASSERT(m_jsonSettings.is_object());
    const auto it = m_jsonSettings.find(chatTimeKey);
    if (it == m_jsonSettings.end())
        return std::nullopt;
    return it->get<sf::Time>();
}

// The language is loaded before anything is stored, so a failed load keeps the old setting and
// skips the notifier. A name that loads but is unknown to storedLanguageName leaves the stored one
// as it was, and the notifier still runs.
void Settings::setLanguage(const std::string& language, bool notifyUser) {
    QM_ASSERT(m_jsonSettings.is_object());
    try {
        LanguageManager::loadLanguage(language);
    } catch (const std::runtime_error& e) {
        LOG_ERROR(logger, "{}: the language stays {}", e.what(), getLanguage());
        return;
    }
    if (const auto stored = storedLanguageName(language))
        m_jsonSettings["language"] = *stored;
    if (notifyUser) {
        if (m_languageChangedNotifier)
            m_languageChangedNotifier();
        else
            LOG_INFO(logger, "language changed");
    }
}

void Settings::setLastEmail(const std::string& email) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["last_email"] = email;
}

void Settings::setDetailedMode(bool detailed, I_SettingsScene& scene) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["detailed_mode"] = detailed;
    scene.setDetailedMode(detailed);
}

void Settings::setDebugMode(bool debug, I_SettingsScene& scene) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["debug_mode"] = debug;
    scene.setDebugMode(debug);
}

// Only stores the choice. The window is not created again here; loadSettingsPreScene reads the
// value when it creates one.
void Settings::setFullScreen(bool fullScreen) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["full_screen"] = fullScreen;
}

void Settings::setTimeLastChatMessageSeen(sf::Time time) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings[chatTimeKey] = time;
}

// The text itself is stored, not the limit worked out from it, so frameRateFor reads the same
// input now and after a restart.
void Settings::setRPS(const gui::String& rps, I_SettingsScene& scene) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["RPS"] = rps.toStdString();
    applyFrameRate(scene.getRenderWindow(), frameRateFor(rps));
}

// The JSON keeps the value as given, while MusicManager limits what is heard: 120 is stored as 120
// and played at 100.
void Settings::setMusicVolume(float volume) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["music_volume"] = volume;
    MusicManager::setMusicVolume(volume);
}

void Settings::setAmbientVolume(float volume) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["ambient_volume"] = volume;
    MusicManager::setAmbientVolume(volume);
}

void Settings::setFxVolume(float volume) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["fx_volume"] = volume;
    SoundManager::setVolume(volume);
}

// Written to disk at once, unlike the plain setters. The "presets" rule makes sure that the value
// is an array, so push_back appends to it.
void Settings::savePresetMarketOffer(json preset) {
    QM_ASSERT(m_jsonSettings.is_object());
    m_jsonSettings["presets"].push_back(std::move(preset));
    saveSettings();
}

void Settings::removePresetMarketOffer(unsigned int index) {
    QM_ASSERT(m_jsonSettings.is_object());
    json& presets = m_jsonSettings["presets"];
    // This also covers an empty list, where no index is valid. Letting such an index through would
    // make erase throw.
    if (index >= presets.size()) {
        LOG_ERROR(logger, "No market offer preset {} to remove (there are {})", index, presets.size());
        return;
    }
    // Later presets move down by one, so after removing 0 the old preset 1 is found at 0 and
    // indexes held by a caller are out of date.
    presets.erase(index);
    saveSettings();
}

// An empty function is accepted: setLanguage then logs the change and calls nothing.
void Settings::setLanguageChangedNotifier(std::function<void()> notifier) {
    m_languageChangedNotifier = std::move(notifier);
}
