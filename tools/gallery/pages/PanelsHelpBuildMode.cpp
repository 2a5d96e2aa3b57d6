// Build mode's help page while its two GIFs decode (loading icons, close button faded) and once both are installed
// (the animations at 85 % of the scroll area's width).
#include "HelpPages.hpp"

#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"

namespace {

void buildPanelsHelpBuildMode(gallery::PageContext& context) {
    using namespace gallery::help;
    const auto [decoding, decoded] = decodingAndDecoded<BuildModeExpl>(context, 2);
    probeAreaBeside(context, *decoding, *content<SpriteSheetWidget>(*decoding).front());
    const auto animation = SpriteSheetTGUI::loadFromGIF("data/ui/build_mode.gif");
    probeImage(context, *content<SpriteSheetWidget>(*decoded).front(), animation->getTexture(0));
}

} // namespace

QM_GALLERY_PAGE("panels-help-build-mode", buildPanelsHelpBuildMode);
