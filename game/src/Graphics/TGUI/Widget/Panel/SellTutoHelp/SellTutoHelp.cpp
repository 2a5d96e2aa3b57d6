/*
 * Shows a one-page help window on selling items: a translated text with a picture under it, which
 * moves with the text's bottom edge.
 */
#include "Graphics/TGUI/Widget/Panel/SellTutoHelp/SellTutoHelp.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/HelpPages.hpp"
#include "Utils/TextId.h"

#include <gui/Picture.hpp>

SellTutoHelp::SellTutoHelp(const char* typeName, bool initRenderer)
    : HelpPanel(tr(QM_TEXT_ID("Sell items")), 1, typeName, initRenderer) {
    // Called from a constructor, this runs the loadPage of this class, even when a derived object
    // is being built.
    loadPage(1);
}

SellTutoHelp::Ptr SellTutoHelp::create() {
    return std::make_shared<SellTutoHelp>();
}

void SellTutoHelp::loadPage(unsigned int page) {
    HelpPanel::loadPage(page);
    const auto text = HelpPages::fillTextPage(*this, *m_sp, m_margin, tr(QM_TEXT_ID("_sell_tuto_0")), m_wrapHandler);
    auto picture = gui::Picture::create(*GuiManager::get().getTextureTGUI(TextureGUIEnum::SHOPPING_CART_WORLD));
    // Height follows width, which keeps the picture square.
    picture->setSize({"15%", gui::bindWidth(*picture)});
    picture->setPosition({m_margin, gui::bindBottom(text) + m_margin});
    m_sp->add(picture, "");
    HelpPages::applyWrap(*this);
}
