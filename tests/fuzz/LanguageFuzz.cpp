// The language file and tr: the table is loaded from a folder of its own, then every id is formatted with no
// argument and with a few. Loading refuses with its runtime error only, every entry kept is a text, and no
// translation formats to more than a small multiple of its own length.

#include "FuzzSupport.hpp"

#include "Core/LanguageManager.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// Within the largest width or precision a kept translation may ask for each field.
bool bounded(const std::string& out, const std::string& text, std::size_t args) {
    return out.size() <= (text.size() + 1) * 1024 + args;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::filesystem::path dir = fuzz::makeFolder("language");
    std::filesystem::create_directories(dir / "data/languages");
    std::filesystem::current_path(dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream("data/languages/en.json", std::ios::binary | std::ios::trunc) << bytes;
    try {
        LanguageManager::loadLanguage("english");
    } catch (const std::runtime_error&) {
        return 0;
    }
    const nlohmann::json table = LanguageManager::currentLanguage;
    fuzz::require(table.is_object(), "the table is an object");
    const std::string word = "Quellmark";
    for (const auto& [id, value] : table.items()) {
        fuzz::require(value.is_string(), "only texts are kept");
        const std::string& text = value.get_ref<const std::string&>();
        const std::string shown = LanguageManager::getTr(id);
        fuzz::require(shown == text || shown == id, "getTr shows the translation or the id");
        fuzz::require(bounded(tr(id), text, 0), "tr with no argument");
        fuzz::require(bounded(tr(id, word), text, word.size()), "tr with a text");
        fuzz::require(bounded(tr(id, 42, word), text, 2 + word.size()), "tr with a number and a text");
        fuzz::require(bounded(tr(id, 2.5, -7, word), text, 64 + word.size()), "tr with three arguments");
    }
    return 0;
}
