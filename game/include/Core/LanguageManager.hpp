#pragma once

// The table of shown texts and `tr`. Text ids are the English texts themselves; the table of
// the current language maps each id to its text, a format string with "{}" placeholders.
// Main thread only.

#include "gui/String.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

class LanguageManager {
public:
    // Replaces the table with "data/languages/" + languageFile(language). Entries that are not
    // texts, or whose format fmt would refuse or could fill without bound (a lone brace, a field
    // left open, a width or precision from an argument or above 1000), are dropped with a Warning.
    // Throws std::runtime_error("Couldn't load data/languages/<file>") when the file is missing,
    // not JSON or not an object; the current table is then kept.
    static void loadLanguage(const gui::String& language);

    // "fr.json" for "Français" or "french", "en.json" for any other name.
    static std::string languageFile(const gui::String& language);

    // The text of `id`; the id itself, with the Warning "\"<id>\" not translated", when the
    // table has none.
    static std::string getTr(const std::string& id);

    // The text of `id`, or null (with the same Warning) when there is none.
    static const std::string* findTranslation(const std::string& id);

    static void reportBadTranslation(const std::string& id, const char* reason);

    // The current table, a JSON object of texts; null until the first loadLanguage.
    static nlohmann::json currentLanguage;
};

// The translation of `id` with its "{}" placeholders filled by `args` in order ("{{" and "}}"
// are braces). An id without translation comes back as it is, never formatted; a translation
// that does not match its arguments is logged and comes back unformatted. UTF-8.
template <class... Args> std::string tr(const std::string& id, Args&&... args) {
    const std::string* text = LanguageManager::findTranslation(id);
    if (text == nullptr)
        return id;
    try {
        return fmt::format(fmt::runtime(*text), std::forward<Args>(args)...);
    } catch (const fmt::format_error& e) {
        LanguageManager::reportBadTranslation(id, e.what());
        return *text;
    }
}
