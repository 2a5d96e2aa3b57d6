/*
 * Shows a help page with one text and an animation decoded from a GIF file. A page that finds no
 * decoded animation starts a task and locks its close button; updateTime then collects the result,
 * keeps it in a static member and unlocks the button. Pages opened later take the animation
 * straight from that member.
 */
#include "Graphics/TGUI/Widget/Panel/CustoExpl/CustoExpl.hpp"

#include "../HelpPageLayout.hpp"
#include "Core/LanguageManager.hpp"

#include <gui/Group.hpp>
#include <gui/Layout.hpp>
#include <gui/Scrollbar.hpp>

GifDecodeTask::Animation CustoExpl::m_textureGIF;

CustoExpl::CustoExpl(const char* /*typeName*/, bool /*initRenderer*/)
    : TitleScrollPanel(tr("Customization - help"), "TitleScrollPanel", true) {
    GifDecodeTask::dropFinishedAbandoned();
    m_sp->setHorizontalScrollbarPolicy(gui::Scrollbar::Policy::Never);

    auto text = help_page::explanation(tr("_explanation_custo_0"));
    text->setPosition({"2%", "2%"});
    m_sp->add(text, "");
    help_page::wrapOnResize(*this, {text});

    // The widget is placed now but joins the scroll area only once it has frames to show.
    m_gif = SpriteSheetWidget::create();
    m_gif->setOrigin(0.5f, 0.f);
    m_gif->setPosition({"50%", gui::bindBottom(text) + gui::Layout("2%")});

    auto spacer = gui::Group::create({"10%", "3%"});
    spacer->setPosition({0, gui::bindBottom(m_gif)});
    m_sp->add(spacer, "");

    if (m_textureGIF) {
        m_gif->changeSpriteSheet(m_textureGIF);
        help_page::sizeDecoded(*m_gif, *m_textureGIF);
        m_sp->add(m_gif, "");
    } else {
        m_btnClose->setEnabled(false);
        m_future = GifDecodeTask("data/ui/custo.gif");
    }
}

CustoExpl::Ptr CustoExpl::create() {
    return std::make_shared<CustoExpl>();
}

bool CustoExpl::updateTime(gui::Duration elapsed) {
    GifDecodeTask::dropFinishedAbandoned();
    if (const auto animation = m_future.collect()) {
        // A failed decoding (logged) leaves the text alone; a later page tries again.
        if (*animation) {
            m_textureGIF = *animation;
            m_gif->changeSpriteSheet(m_textureGIF);
            help_page::sizeDecoded(*m_gif, *m_textureGIF);
            m_sp->add(m_gif, "");
        }
        // Runs after a failed decoding too, or the page could not be closed with its button.
        m_btnClose->setEnabled(true);
        return true;
    }
    m_gif->updateTime(elapsed);
    return false;
}
