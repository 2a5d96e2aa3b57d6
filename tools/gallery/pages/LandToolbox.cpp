// The toolbox's bar over the sample land, as a selection shows it: one building (the machine with a skin and a dye,
// its name over the row and its bubble), two buildings in build mode (the column on the left), and the destroy
// dialog of two buildings and a chest. Drawn in English and in French.
#include "LandScene.hpp"

#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"

#include <stdexcept>

namespace {

void expectButtons(gallery::LandScene& land) {
    if (land.toolbox().getButtons().empty())
        throw std::runtime_error("the toolbox shows no button");
}

void oneBuilding(gallery::PageContext& context) {
    auto& land = gallery::LandScene::forPage(context);
    land.scene().selectEntity(land.entityAt(land.tiles.customized + sf::Vector2i(1, 1)));
    land.settle();
    expectButtons(land);
}

void buildMode(gallery::PageContext& context) {
    auto& land = gallery::LandScene::forPage(context);
    land.toolbox().selectEntities({land.entityAt(land.tiles.assembler + sf::Vector2i(1, 1)),
                                   land.entityAt(land.tiles.customized + sf::Vector2i(1, 1))},
                                  true);
    land.toolbox().updatePos(true);
    land.settle();
    expectButtons(land);
}

void destroyDialog(gallery::PageContext& context) {
    auto& land = gallery::LandScene::forPage(context);
    land.toolbox().selectEntities({land.entityAt(land.tiles.customized + sf::Vector2i(1, 1)),
                                   land.entityAt(land.tiles.warehouse + sf::Vector2i(1, 1)),
                                   land.entityAt(land.tiles.chest)},
                                  true);
    land.toolbox().askDestroy();
    land.settle();
    const auto dialog = panels_support::topWidget<DialogWindowChoice>();
    if (!dialog)
        throw std::runtime_error("no destroy dialog");
    // Just inside its top left corner: the dialog's background over the page's, the land being blurred away.
    gallery::probePanel(context, *dialog, {0, 0}, {4, 4});
}

} // namespace

QM_GALLERY_PAGE_AND_FRENCH("toolbox-one-building", oneBuilding);
QM_GALLERY_PAGE_AND_FRENCH("toolbox-build-mode", buildMode);
QM_GALLERY_PAGE_AND_FRENCH("toolbox-destroy-dialog", destroyDialog);
