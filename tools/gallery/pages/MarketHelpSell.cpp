// "Sell items" as the tutorial opens it, 70 % x 70 % of the root, centred: page 1/1 with both arrows faded, its text
// wrapped and the shopping cart below it.
#include "HelpPages.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/SellTutoHelp/SellTutoHelp.hpp"
#include "Graphics/WindowOpening.hpp"

#include <gui/Picture.hpp>

namespace {

void buildMarketHelpSell(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    const auto page = SellTutoHelp::create();
    openWindow(page, page->onClose, {.size = gui::Layout2d{"70%", "70%"}});

    context.probes.push_back({40, 360, galleryBackground});
    probePanel(context, *page);
    const auto pictures = content<gui::Picture>(*page);
    if (!pictures.empty()) {
        probeAreaBeside(context, *page, *pictures.front());
        probeImage(context, *pictures.front(), *GuiManager::get().getTextureTGUI(TextureGUIEnum::SHOPPING_CART_WORLD));
    }
}

} // namespace

QM_GALLERY_PAGE("market-help-sell", buildMarketHelpSell);
