// The first run's welcome panel at 80 % of the window, its box "Launch tutorial" ticked.
#include "HelpPages.hpp"

#include "Graphics/TGUI/Widget/Panel/Welcome/WelcomePanel.hpp"
#include "Graphics/WindowOpening.hpp"

namespace {

void buildWelcome(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    auto welcome = WelcomePanel::create();
    openWindow(welcome, welcome->onClose, {.size = gui::Layout2d{"80%", "80%"}});
    context.probes.push_back({20, 20, galleryBackground});
    probePanel(context, *welcome);
}

} // namespace

QM_GALLERY_PAGE("welcome", buildWelcome);
