#pragma once

// The player's settings, kept between runs in "settings.json" of the cache folder.
//
// loadSettings reads the file once at start; every getter succeeds afterwards (calling one
// before is a programming error). Missing or mistyped keys are taken from
// "data/user/default_settings.json" one by one, a file that is not a JSON object is kept aside
// as "settings.json.bad", never overwritten. Setters change the object in memory and apply the
// value where they can; only saveSettings (and the two preset setters) write the file, which
// is replaced atomically and readable by its owner only. Main thread only.

#include "gui/String.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// What Settings needs of a land's scene. SceneBase derives from it, so that it can pass
// itself: Settings::get().setRPS(text, *this).
class I_SettingsScene {
public:
    virtual sf::RenderWindow& getRenderWindow() = 0;
    virtual void setDetailedMode(bool detailed) = 0;
    virtual void setDebugMode(bool debug) = 0;

protected:
    ~I_SettingsScene() = default;
};

struct FrameRate {
    bool verticalSync;
    unsigned int limit;
};

// "VSync" or "": vertical sync with a limit of 500; otherwise no vertical sync and the text's
// leading number, 60 when there is none or it is 0 (0 would mean no limit at all).
FrameRate frameRateFor(const gui::String& rps);
void applyFrameRate(sf::RenderWindow& window, FrameRate rate);

// Where the window opens on a desktop of that size: 1280 x 720 when it fits, else the largest window of the same
// 16 : 9 shape that does; centred on the desktop. A desktop of no size gets 1280 x 720 at (0, 0).
struct WindowPlacement {
    sf::Vector2u size;
    sf::Vector2i position;
};
WindowPlacement windowPlacementFor(sf::Vector2u desktop);

// 25.4 * pixels / millimetres, truncated; 96 when the width in millimetres is not positive.
int densityFor(int pixels, int millimetres);
// The density of the default X screen; 96, with a Warning, without a display or with a width of
// 0 mm.
int measureScreenDensity();

// The value stored for a language name: "English" for "English" or "english", "Français" for
// "Français" or "french", none for any other name.
std::optional<std::string> storedLanguageName(const std::string& language);

class Settings {
public:
    static Settings& get();

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Reads "settings.json" of cacheDir (see above) and measures the screen density. Throws
    // std::runtime_error("Couldn't load data/user/default_settings.json") when the defaults
    // are missing, broken or incomplete.
    void loadSettings(std::filesystem::path cacheDir);
    // Writes the settings; a failure is logged, never thrown.
    void saveSettings();

    // Applies the volumes and the language (throws "Couldn't load data/languages/..." when the
    // table cannot be read), then creates the window "Quellmark" with the stored mode and
    // frame rate.
    void loadSettingsPreScene(sf::RenderWindow& window);
    // The stored debug mode, detailed mode and frame rate, applied to a land's scene.
    void loadSettingsSceneBase(I_SettingsScene& scene);

    int getDensityDpi() const;
    bool isFirstTimeGame() const { return m_firstTimeGame; }
    void setFirstTimeGame(bool firstTime) { m_firstTimeGame = firstTime; }

    std::string getLanguage() const;
    std::string getLastEmail() const;
    std::string getRPS() const;
    bool isFullScreen() const;
    bool isDetailedMode() const;
    bool isDebugMode() const;
    float getMusicVolume() const;
    float getAmbientVolume() const;
    float getFxVolume() const;
    const nlohmann::json& getPresetsMarketOffer() const;
    std::optional<sf::Time> getTimeLastChatMessageSeen() const;

    // Loads the table of `language`; on success stores its name (see storedLanguageName) and,
    // with notifyUser, calls the language notifier. A table that cannot be loaded is logged and
    // changes nothing.
    void setLanguage(const std::string& language, bool notifyUser);
    void setLastEmail(const std::string& email);
    void setDetailedMode(bool detailed, I_SettingsScene& scene);
    void setDebugMode(bool debug, I_SettingsScene& scene);
    // Takes effect at the next start.
    void setFullScreen(bool fullScreen);
    void setTimeLastChatMessageSeen(sf::Time time);
    void setRPS(const gui::String& rps, I_SettingsScene& scene);
    void setMusicVolume(float volume);
    void setAmbientVolume(float volume);
    void setFxVolume(float volume);
    void savePresetMarketOffer(nlohmann::json preset);
    // An index past the end is logged and removes nothing.
    void removePresetMarketOffer(unsigned int index);

    // Called by setLanguage(..., true); when empty, "language changed" is logged instead.
    void setLanguageChangedNotifier(std::function<void()> notifier);

private:
    Settings() = default;

    const nlohmann::json& value(const char* key) const;

    std::filesystem::path m_cacheDir;
    bool m_firstTimeGame = false;
    nlohmann::json m_jsonSettings;
    int m_dpi = 0;
    // Set when a broken file could not be moved aside: it must not be overwritten.
    bool m_keepFile = false;
    std::function<void()> m_languageChangedNotifier;
};
