// The recipe picker as the toolbox opens it, at 80 % x 80 % of the window and centred, over the recipes of one
// assembling machine kind, with the third tile selected: the selector over it and its encyclopedia page on the
// left.
#include "ItemPages.hpp"
#include "ThemeColours.hpp"

#include "Core/LanguageManager.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Graphics/WindowOpening.hpp"

#include <stdexcept>

namespace {

void buildPanelsRecipePicker(gallery::PageContext& context) {
    gallery::loadCatalogue();
    LanguageManager::loadLanguage("english");
    GuiManager& manager = context.manager;

    const auto info = DataLoader::getPresetEntityType(PresetEntity::BUILDING_ASS)->getRecipeProcessingInfo();
    if (!info || info->getAvailableRecipes().size() < 3)
        throw std::runtime_error("the assembling machine has fewer than three recipes");
    const auto picker = RecipePicker<Recipe>::create(info->getAvailableRecipes());
    openWindow(picker, picker->onCancel, {.size = gui::Layout2d{"80%", "80%"}});
    const auto tile = picker->getTiles()[2];
    tile->onClick.emit(tile.get(), gui::Vector2f(1.f, 1.f));
    gallery::addCaption(context, "80 %, 80 %, centred: the third recipe selected", {200, 6});

    // Between Remove and Cancel in the button bar: the "Panel" colour over the window's background.
    const sf::Color background(40, 44, 52);
    const gui::Vector2f origin = picker->getAbsolutePosition();
    const auto& bar = picker->getButtonBar();
    const gui::Vector2f barPos = origin + bar->getPosition();
    const float x = barPos.x + 0.365f * bar->getSize().x;
    const float y = barPos.y + 0.5f * bar->getSize().y;
    context.probes.push_back(
        {static_cast<int>(x), static_cast<int>(y), gallery::backgroundOver(manager, "Panel", background)});
}

} // namespace

QM_GALLERY_PAGE("panels-recipe-picker", buildPanelsRecipePicker);
