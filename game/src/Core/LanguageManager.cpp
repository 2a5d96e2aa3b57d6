/*
 * Loads a JSON table of translations and looks texts up by id. Loading drops the entries that are
 * not strings or that unsafeFormat rejects, so lookups can take a string reference without
 * checking the type again. The table is static and replaced as a whole by the next load. An id
 * without a translation is logged, and getTr then returns the id itself.
 */
#include "Core/LanguageManager.hpp"

#include "Utils/FileReader.hpp"
#include "Utils/common.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

// fmt fills as many characters as a field's width asks: a text from a file may ask for no more than this.
constexpr std::size_t maxFieldNumber = 1000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Why `text` cannot be formatted safely whatever the arguments, or nothing: a lone brace, a field left open, a width
// or precision taken from an argument, or a number in a field above the bound.
std::optional<std::string> unsafeFormat(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool doubled = i + 1 < text.size() && text[i + 1] == text[i];
        if (text[i] == '}') {
            if (!doubled)
                return "a lone \"}\"";
            ++i;
        } else if (text[i] == '{') {
            if (doubled) {
                ++i;
                continue;
            }
            // In "{:{}}" the next brace opens a nested field and the text is refused; in "{0:>8}"
            // it closes the field.
            const std::size_t end = text.find_first_of("{}", i + 1);
            if (end == std::string_view::npos)
                return "a field left open";
            if (text[end] == '{')
                return "a width or precision taken from an argument";
            for (std::size_t j = i + 1; j < end; ++j) {
                std::size_t number = 0;
                // Each run of digits is checked on its own: "{0:>8.3f}" gives 0, 8 and 3. Capping
                // at one above the bound keeps a long run from overflowing.
                for (; j < end && isDigit(text[j]); ++j)
                    number = std::min(number * 10 + static_cast<std::size_t>(text[j] - '0'), maxFieldNumber + 1);
                if (number > maxFieldNumber)
                    return "a width, precision or argument number above " + std::to_string(maxFieldNumber);
            }
            // Continues after the closing brace, which would otherwise be taken for a lone one.
            i = end;
        }
    }
    return std::nullopt;
}

} // namespace

nlohmann::json LanguageManager::currentLanguage;

std::string LanguageManager::languageFile(const gui::String& language) {
    // Both spellings select French; any other value, unknown ones included, falls back to English.
    if (language == gui::String("Français") || language == gui::String("french"))
        return "fr.json";
    return "en.json";
}

void LanguageManager::loadLanguage(const gui::String& language) {
    const std::string path = "data/languages/" + languageFile(language);
    const auto bytes = FileReader::readBinary(path, false);
    // With exceptions turned off, malformed JSON gives a discarded value, which the object check
    // below also catches.
    nlohmann::json table = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!table.is_object())
        throw std::runtime_error("Couldn't load " + path);
    for (auto it = table.begin(); it != table.end();) {
        if (!it->is_string()) {
            LOG_WARNING(logger, "Translation of \"{}\" in {} is not a text: dropped", it.key(), path);
            // Erasing returns the next entry, so just the branch that keeps an entry advances the
            // iterator.
            it = table.erase(it);
        } else if (const auto unsafe = unsafeFormat(it->get_ref<const std::string&>())) {
            LOG_WARNING(logger, "Translation of \"{}\" in {} holds {}: dropped", it.key(), path, *unsafe);
            it = table.erase(it);
        } else {
            ++it;
        }
    }
    // Replaced last, so a load that throws leaves the previous language in use.
    currentLanguage = std::move(table);
}

// The pointer leads into currentLanguage and is valid until the next load; null means no
// translation.
const std::string* LanguageManager::findTranslation(const std::string& id) {
    if (currentLanguage.is_object()) {
        const auto it = currentLanguage.find(id);
        if (it != currentLanguage.end())
            return &it->get_ref<const std::string&>();
    }
    LOG_WARNING(logger, "\"{}\" not translated", id);
    return nullptr;
}

std::string LanguageManager::getTr(const std::string& id) {
    const std::string* text = findTranslation(id);
    return text != nullptr ? *text : id;
}

void LanguageManager::reportBadTranslation(const std::string& id, const char* reason) {
    LOG_ERROR(logger, "Bad translation of \"{}\": {}", id, reason);
}
