/*
 * Shows a two-page help window whose first page plays an animation that is decoded apart from the
 * window. loadPage fills the scroll area, and for page 1 addAnimation puts in either the finished
 * animation or a loading one and starts the decoding. updateTime collects the result later and
 * swaps it in. The decoded animation is a static member, so windows opened afterwards show it at
 * once.
 */
#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/Panel/HelpPages.hpp"
#include "Utils/TextId.h"
#include "../HelpPageLayout.hpp"

#include <gui/Picture.hpp>

GifDecodeTask::Animation MoveItemsTutoHelp::m_textureGIF0;

MoveItemsTutoHelp::MoveItemsTutoHelp(const char* typeName, bool initRenderer)
    : HelpPanel(tr(QM_TEXT_ID("Collect items")), 2, typeName, initRenderer) {
    GifDecodeTask::dropFinishedAbandoned();
    loadPage(1);
}

MoveItemsTutoHelp::Ptr MoveItemsTutoHelp::create() {
    return std::make_shared<MoveItemsTutoHelp>();
}

void MoveItemsTutoHelp::loadPage(unsigned int page) {
    HelpPanel::loadPage(page);
    // A null pointer tells updateTime that the page on show has no animation to advance.
    m_gif0.reset();
    if (page == 1) {
        const auto text =
            HelpPages::fillTextPage(*this, *m_sp, m_margin, tr(QM_TEXT_ID("_move_items_tuto_0")), m_wrapHandler);
        addAnimation(text);
    } else {
        const auto text =
            HelpPages::fillTextPage(*this, *m_sp, m_margin, tr(QM_TEXT_ID("_move_items_tuto_1")), m_wrapHandler);
        auto picture = gui::Picture::create(*GuiManager::get().getTextureTGUI(TextureGUIEnum::NEW_PRODUCT));
        picture->setSize({"15%", gui::bindWidth(*picture)});
        picture->setPosition({m_margin, gui::bindBottom(text) + m_margin});
        m_sp->add(picture, "");
    }
    HelpPages::applyWrap(*this);
}

void MoveItemsTutoHelp::addAnimation(const gui::Widget::Ptr& above) {
    m_gif0 = SpriteSheetWidget::create();
    m_gif0->setOrigin(0.5f, 0.f);
    m_gif0->setPosition({"50%", gui::bindBottom(above) + m_margin});
    if (m_textureGIF0) {
        m_gif0->changeSpriteSheet(m_textureGIF0);
        help_page::sizeDecoded(*m_gif0, *m_textureGIF0);
        m_sp->add(m_gif0, "");
        return;
    }
    const auto loading = GuiManager::get().getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING);
    m_gif0->changeSpriteSheet(loading);
    help_page::sizeLoading(*m_gif0, *loading);
    m_sp->add(m_gif0, "");
    // One decoding per page: turning back to page 1 keeps the one already running.
    if (!m_futureGIF0.isRunning()) {
        // The window can't be closed by its button until updateTime collects the result, whether
        // the decoding succeeded or not.
        m_btnClose->setEnabled(false);
        m_futureGIF0 = GifDecodeTask(gifPath);
    }
}

bool MoveItemsTutoHelp::updateTime(gui::Duration elapsed) {
    GifDecodeTask::dropFinishedAbandoned();
    if (const auto animation = m_futureGIF0.collect()) {
        m_btnClose->setEnabled(true);
        // An empty result means a failed decoding and leaves the static animation as it was.
        if (*animation)
            m_textureGIF0 = *animation;
        // The result can arrive while page 2 shows: it is then only stored, and turning back to
        // page 1 finds it in addAnimation.
        if (m_gif0 && m_currentPage == 1) {
            m_sp->remove(m_gif0);
            if (m_textureGIF0) {
                m_gif0->changeSpriteSheet(m_textureGIF0);
                help_page::sizeDecoded(*m_gif0, *m_textureGIF0);
                m_sp->add(m_gif0, "");
            } else {
                // Failed (logged): the text alone.
                m_gif0.reset();
            }
        }
        return true;
    }
    if (m_gif0)
        m_gif0->updateTime(elapsed);
    return false;
}
