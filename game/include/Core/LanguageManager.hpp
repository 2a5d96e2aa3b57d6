#pragma once

// The process-wide table of translated texts; every shown text goes through tr.

#include "gui/String.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

class LanguageManager {
public:
    LanguageManager() = delete;

    // The current table, from text id to text; null until the first loadLanguage.
    static nlohmann::json currentLanguage;

    // "English"/"english" load "data/languages/en.json", "Français"/"french" "fr.json", any other name English.
    static void loadLanguage(const gui::String& language);

    // The text stored for id; an id without translation is logged and returned as it is.
    static std::string getTr(std::string id);

    // Whether the current table holds a text for id.
    static bool hasTr(const std::string& id);
};

// The translation of id, formatted with args. An id without translation comes back exactly as it is,
// never used as a format string: server error ids reach here.
template <class... Args> std::string tr(const std::string& id, Args&&... args) {
    if (!LanguageManager::hasTr(id))
        return LanguageManager::getTr(id);
    const std::string text = LanguageManager::getTr(id);
    try {
        return fmt::format(fmt::runtime(text), std::forward<Args>(args)...);
    } catch (const fmt::format_error&) {
        return text;
    }
}
