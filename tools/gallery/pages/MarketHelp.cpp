// The market's help page as the market window shows it: 85 % x 85 % of the root, centred, its text wrapped.
#include "HelpPages.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketExpl.hpp"
#include "Graphics/WindowOpening.hpp"

#include <gui/Label.hpp>

namespace {

void buildMarketHelp(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    const auto page = MarketExpl::create();
    openWindow(page, page->onClose, {.size = gui::Layout2d{"85%", "85%"}});

    context.probes.push_back({40, 360, galleryBackground});
    probePanel(context, *page);
}

} // namespace

QM_GALLERY_PAGE("market-help", buildMarketHelp);
