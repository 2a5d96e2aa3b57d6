// "Price explanation" as the price history opens it, 50 % x 50 % of the root, centred, turned to its page 2/2: the
// next arrow faded, the previous one clickable, the second text wrapped.
#include "HelpPages.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/PriceExpl.hpp"
#include "Graphics/WindowOpening.hpp"

namespace {

void buildMarketHelpPrice(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    const auto page = PriceExpl::create();
    openWindow(page, page->onClose, {.size = gui::Layout2d{"50%", "50%"}});
    page->loadPage(2);

    context.probes.push_back({40, 360, galleryBackground});
    probePanel(context, *page);
}

} // namespace

QM_GALLERY_PAGE("market-help-price", buildMarketHelpPrice);
