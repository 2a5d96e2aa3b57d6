// The customization panel over the sample land, as the toolbox's bar opens it for one selected building: on the
// assembling machine with a skin and a dye, and on a chest with neither. Drawn in English and in French.
#include "LandScene.hpp"

#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"

#include <stdexcept>

namespace {

// `tile` picks the building's tile of the sample.
void customize(gallery::PageContext& context, sf::Vector2i (*tile)(const panels_support::SampleTiles&)) {
    auto& land = gallery::LandScene::forPage(context);
    land.scene().selectEntity(land.entityAt(tile(land.tiles)));
    land.toolbox().openCustoPanel();
    land.settle();
    const auto panel = panels_support::topWidget<CustomizationPanel>();
    if (!panel)
        throw std::runtime_error("no customization panel");
    // Right of the tiles, between the skin's and the dye's rows: the panel's background only.
    gallery::probePanel(context, *panel, {0.93f, 0.57f});
}

void machine(gallery::PageContext& context) {
    customize(context, [](const panels_support::SampleTiles& t) { return t.customized + sf::Vector2i(1, 1); });
}

void chest(gallery::PageContext& context) {
    customize(context, [](const panels_support::SampleTiles& t) { return t.chest; });
}

} // namespace

QM_GALLERY_PAGE_AND_FRENCH("customization-machine", machine);
QM_GALLERY_PAGE_AND_FRENCH("customization-chest", chest);
