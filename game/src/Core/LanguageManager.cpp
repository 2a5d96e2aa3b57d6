#include "Core/LanguageManager.hpp"

#include "Utils/FileReader.hpp"
#include "Utils/common.hpp"

nlohmann::json LanguageManager::currentLanguage;

void LanguageManager::loadLanguage(const gui::String& language) {
    const std::string name = language.toStdString();
    const std::string file = (name == "Français" || name == "french") ? "fr.json" : "en.json";
    const std::string path = "data/languages/" + file;
    const auto bytes = FileReader::readBinary(path, false);
    auto table = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!table.is_object())
        throw std::runtime_error("Couldn't load " + path);
    currentLanguage = std::move(table);
}

bool LanguageManager::hasTr(const std::string& id) {
    if (!currentLanguage.is_object())
        return false;
    auto it = currentLanguage.find(id);
    return it != currentLanguage.end() && it->is_string();
}

std::string LanguageManager::getTr(std::string id) {
    if (!hasTr(id)) {
        LOG_WARNING(logger, "\"{}\" not translated", id);
        return id;
    }
    return currentLanguage[id].get<std::string>();
}
