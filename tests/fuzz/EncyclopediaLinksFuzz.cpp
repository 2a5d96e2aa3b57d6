// The encyclopedia's routes, as chat links and openers hand them over, in the window without a display. The
// input is tried as the JSON of an item link (Base64-encoded here, as links carry it) and as a route of lines.
// No route ends the program, the window shows the route it was given, and a link shows the same page as the
// route the game makes for the stack it names.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Item/ItemStack.hpp"
#include "Utils/Base64.hpp"
#include "Utils/BuildPaths.hpp"

#include <gui/Font.hpp>
#include <gui/Label.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

Encyclopedia::Ptr ency;

// Every label of the page and of its groups.
std::vector<std::string> labelTexts(const gui::Container& c) {
    std::vector<std::string> texts;
    for (const auto& w : c.getWidgetsRef()) {
        if (const auto label = std::dynamic_pointer_cast<gui::Label>(w))
            texts.push_back(label->getText().toStdString());
        else if (const auto group = std::dynamic_pointer_cast<gui::Group>(w);
                 group && !std::dynamic_pointer_cast<PictureTextWidget>(w)) {
            const auto inner = labelTexts(*group);
            texts.insert(texts.end(), inner.begin(), inner.end());
        }
    }
    return texts;
}

std::vector<std::string> show(const Encyclopedia::Route& route) {
    try {
        ency->loadPreviousRoute(route, 0);
    } catch (...) {
        fuzz::fail("a route threw out of the encyclopedia");
    }
    fuzz::require(ency->getCurrentRoute() == route, "the window shows the route it was given");
    return labelTexts(*ency->getPageArea());
}

// The stack a link names, read as strictly as the game's own links are written.
std::optional<ItemStack> stackOf(const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    try {
        const auto& id = j.at("item_type_meta_data").at("item_enum");
        if (!id.is_string() || !DataLoader::getItemTypes().contains(id.get<std::string>()))
            return std::nullopt;
        return j.get<ItemStack>();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::filesystem::current_path(build_paths::binaryDir() / "run");
    catalogue_support::loadFixture();
    LanguageManager::loadLanguage("english");
    GuiManager& manager = GuiManager::get();
    manager.getGui().setSize({1280, 720});
    manager.getGui().setDrawingUpdatesTime(false);
    manager.loadEssentials();
    manager.loadTextures(false);
    gui::Font::setGlobalFont(*manager.getFontTGUI(FontEnum::DEJA_VU));
    manager.applyScaleForDpi(96);
    ency = Encyclopedia::create({}, true);
    ency->setSize(640, 684);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> linked = show({base64_encode(text)});
    if (const auto stack = stackOf(text))
        fuzz::require(show(Encyclopedia::getRouteFor(*stack)) == linked, "a link shows its stack's page");

    Encyclopedia::Route route;
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start = at + 1))
        route.push_back(text.substr(start, at - start));
    if (start < text.size())
        route.push_back(text.substr(start));
    show(route);
    return 0;
}
