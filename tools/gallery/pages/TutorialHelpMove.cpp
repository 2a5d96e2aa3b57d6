// "Collect items" on its first page: while its GIF decodes (the loading icon, the close button faded), and with the
// animation installed at 85 % of the scroll area's width, at a middle frame.
#include "TutorialPages.hpp"

#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"

namespace {

MoveItemsTutoHelp::Ptr open(MoveItemsTutoHelp::Ptr page) {
    openWindow(page, page->onClose, {.size = gui::Layout2d{"70%", "70%"}});
    return page;
}

void waiting(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    MoveItemsTutoHelp::Ptr page;
    {
        HeldDecodings held;
        page = open(MoveItemsTutoHelp::create());
    }
    context.probes.push_back({40, 40, galleryBackground});
    probePanel(context, *page);
    probeAreaBeside(context, *page, *content<SpriteSheetWidget>(*page).front());
}

void decoded(gallery::PageContext& context) {
    using namespace gallery::help;
    LanguageManager::loadLanguage("english");
    MoveItemsTutoHelp::Ptr page;
    {
        HeldDecodings held;
        page = open(MoveItemsTutoHelp::create());
        held.release();
        installAll(*page, 1);
    }
    const auto animation = SpriteSheetTGUI::loadFromGIF(MoveItemsTutoHelp::gifPath);
    const auto middle = static_cast<unsigned int>(animation->getTileSizeSheet().x / 2);
    for (unsigned int i = 0; i < middle; ++i)
        page->updateTime(gui::Duration(animation->getTimeEachSheet() + sf::microseconds(100)));
    context.probes.push_back({40, 40, galleryBackground});
    probePanel(context, *page);
    probeImage(context, *content<SpriteSheetWidget>(*page).front(), animation->getTexture(middle));
}

} // namespace

QM_GALLERY_PAGE("tutorial-help-move-waiting", waiting);
QM_GALLERY_PAGE("tutorial-help-move", decoded);
