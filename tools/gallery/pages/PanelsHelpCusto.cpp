// The customization help page while its GIF decodes (the text alone, close button faded) and once it is installed.
#include "HelpPages.hpp"

#include "Graphics/TGUI/Widget/Panel/CustoExpl/CustoExpl.hpp"

#include <gui/Label.hpp>

namespace {

void buildPanelsHelpCusto(gallery::PageContext& context) {
    using namespace gallery::help;
    const auto [decoding, decoded] = decodingAndDecoded<CustoExpl>(context, 1);
    // Nothing yet where the animation goes, under the text.
    const auto text = content<gui::Label>(*decoding).front();
    const gui::Vector2f below = text->getAbsolutePosition() + gui::Vector2f(285, text->getSize().y + 60);
    const sf::Color panel = gallery::backgroundOver(context.manager, "Panel", galleryBackground);
    context.probes.push_back({static_cast<int>(below.x), static_cast<int>(below.y),
                              gallery::backgroundOver(context.manager, "MyScrollablePanel", panel), 3});
    const auto animation = SpriteSheetTGUI::loadFromGIF("data/ui/custo.gif");
    probeImage(context, *content<SpriteSheetWidget>(*decoded).front(), animation->getTexture(0));
}

} // namespace

QM_GALLERY_PAGE("panels-help-custo", buildPanelsHelpCusto);
