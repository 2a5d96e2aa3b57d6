/*
 * Shows a two-page help window on the beginning of the game. Each page is one translated text, and
 * the second adds a working sample button under it, which broadcasts an announcement when clicked.
 */
#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/HelpPages.hpp"
#include "Utils/TextId.h"

StartTutoHelp::StartTutoHelp(const char* typeName, bool initRenderer)
    : HelpPanel(tr(QM_TEXT_ID("The beginning")), 2, typeName, initRenderer) {
    loadPage(1);
}

StartTutoHelp::Ptr StartTutoHelp::create() {
    return std::make_shared<StartTutoHelp>();
}

void StartTutoHelp::loadPage(unsigned int page) {
    HelpPanel::loadPage(page);
    const char* textId = page == 1 ? QM_TEXT_ID("_start_tuto_0") : QM_TEXT_ID("_start_tuto_1");
    const auto text = HelpPages::fillTextPage(*this, *m_sp, m_margin, tr(textId), m_wrapHandler);
    if (page == 2) {
        auto button = ComboButton::create(true, TextureGUIEnum::HELP, 0.07f, {0, 0});
        // Height follows width, which keeps the button square at any window size.
        button->setSize({"6%", gui::bindWidth(*button)});
        button->setPosition({m_margin, gui::bindBottom(text) + m_margin});
        // The handler captures nothing, so it depends on neither the page nor the window.
        button->onClick.connect(
            [] { GuiManager::get().broadcastAnnounce(tr(QM_TEXT_ID("You got the idea, now get to work !"))); });
        m_sp->add(button, "");
    }
    HelpPages::applyWrap(*this);
}
