#include "Core/LanguageManager.hpp"

#include "Utils/FileReader.hpp"
#include "Utils/common.hpp"

#include <stdexcept>

nlohmann::json LanguageManager::currentLanguage;

std::string LanguageManager::languageFile(const gui::String& language) {
    if (language == gui::String("Français") || language == gui::String("french"))
        return "fr.json";
    return "en.json";
}

void LanguageManager::loadLanguage(const gui::String& language) {
    const std::string path = "data/languages/" + languageFile(language);
    const auto bytes = FileReader::readBinary(path, false);
    nlohmann::json table = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!table.is_object())
        throw std::runtime_error("Couldn't load " + path);
    for (auto it = table.begin(); it != table.end();) {
        if (it->is_string()) {
            ++it;
        } else {
            LOG_WARNING(logger, "Translation of \"{}\" in {} is not a text: dropped", it.key(), path);
            it = table.erase(it);
        }
    }
    currentLanguage = std::move(table);
}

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
