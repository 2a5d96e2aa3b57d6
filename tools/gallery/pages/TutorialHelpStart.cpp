// "The beginning" on its second page, with the tutorial's help button below the text.
#include "TutorialPages.hpp"

#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"

namespace {

void buildTutorialHelpStart(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    auto page = StartTutoHelp::create();
    page->loadPage(2);
    openWindow(page, page->onClose, {.size = gui::Layout2d{"50%", "50%"}});
    context.probes.push_back({40, 40, galleryBackground});
    probePanel(context, *page);
    gallery::tutorial::probePicture(context, *content<ComboButton>(*page).front(), "data/ui/help.png");
}

} // namespace

QM_GALLERY_PAGE("tutorial-help-start", buildTutorialHelpStart);
