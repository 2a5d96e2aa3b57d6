// The settings file: loaded from a cache folder of its own. Every getter answers afterwards, a file that is not
// a JSON object is kept aside byte for byte, and saving then loading again gives the same settings.

#include "FuzzSupport.hpp"

#include "Core/Settings.hpp"
#include "Utils/BuildPaths.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

std::filesystem::path cacheDir;

struct Values {
    std::string language, lastEmail, rps;
    bool fullScreen, detailed, debug;
    float music, ambient, fx;
    nlohmann::json presets;
    std::optional<sf::Time> chatSeen;
    bool operator==(const Values&) const = default;
};

Values values() {
    const Settings& s = Settings::get();
    return {s.getLanguage(),
            s.getLastEmail(),
            s.getRPS(),
            s.isFullScreen(),
            s.isDetailedMode(),
            s.isDebugMode(),
            s.getMusicVolume(),
            s.getAmbientVolume(),
            s.getFxVolume(),
            s.getPresetsMarketOffer(),
            s.getTimeLastChatMessageSeen()};
}

std::string contentOf(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The defaults are read from the sources; the screen density is not this reader's concern.
    std::filesystem::current_path(build_paths::sourceDir());
    ::unsetenv("DISPLAY");
    cacheDir = fuzz::makeFolder("settings");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = cacheDir / "settings.json";
    const std::filesystem::path aside = cacheDir / "settings.json.bad";
    std::filesystem::remove(aside);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

    Settings& settings = Settings::get();
    settings.loadSettings(cacheDir);
    const Values loaded = values();
    const nlohmann::json parsed = nlohmann::json::parse(bytes, nullptr, false);
    if (!bytes.empty() && !parsed.is_object())
        fuzz::require(contentOf(aside) == bytes, "a file that is not an object is kept aside unchanged");
    fuzz::require(settings.isFirstTimeGame() == !parsed.is_object(), "only an object counts as a player's settings");

    settings.saveSettings();
    settings.loadSettings(cacheDir);
    fuzz::require(values() == loaded, "saved settings load back the same");
    return 0;
}
