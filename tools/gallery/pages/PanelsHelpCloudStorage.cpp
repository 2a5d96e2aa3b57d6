// The cloud storage's help page as its opener shows it: 85 % x 85 % of the root, centred.
#include "HelpPages.hpp"

#include "Graphics/TGUI/Widget/Panel/CloudStorageExpl/CloudStorageExpl.hpp"
#include "Graphics/WindowOpening.hpp"

#include <gui/Picture.hpp>

namespace {

// Opens the cloud storage's help page in a window and then registers probes on the page's
// background, the window's panel and its first picture. The window is opened first because the
// later probes are taken from the laid-out page.
void buildPanelsHelpCloudStorage(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    const auto page = CloudStorageExpl::create();
    openWindow(page, page->onClose, {.size = gui::Layout2d{"85%", "85%"}});

    context.probes.push_back({40, 360, galleryBackground});
    probePanel(context, *page);
    const auto pictures = content<gui::Picture>(*page);
    // The page has to hold at least one picture, as front() needs a non-empty result.
    probeAreaBeside(context, *page, *pictures.front());
    probeImage(context, *pictures.front(), *context.manager.getTextureTGUI(TextureGUIEnum::LOCK));
}

} // namespace

QM_GALLERY_PAGE("panels-help-cloud-storage", buildPanelsHelpCloudStorage);
