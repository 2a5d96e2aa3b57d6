/*
 * Fills the titled scroll area with a welcome text and, under it, a tutorial checkbox that starts
 * ticked. Building the panel also plays a random welcome sound.
 */
#include "Graphics/TGUI/Widget/Panel/Welcome/WelcomePanel.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/SoundManager.hpp"
#include "Utils/TextId.h"

#include <gui/Global.hpp>
#include <gui/Label.hpp>
#include <gui/Layout.hpp>

WelcomePanel::WelcomePanel(const char* typeName, bool initRenderer)
    : TitleScrollPanel(tr(QM_TEXT_ID("Welcome")), typeName, initRenderer) {
    const float textSize = static_cast<float>(gui::getGlobalTextSize());

    auto text = gui::Label::create(tr(QM_TEXT_ID("_welcome_0")));
    text->setTextSize(static_cast<unsigned int>(1.5f * textSize));
    text->setPosition({"2%", "2%"});
    m_sp->add(text, "labelWelcome");
    onSizeChange.connect([weak = std::weak_ptr<gui::Label>(text)](gui::Vector2f size) {
        // Wraps the text at 94% of the panel's width: 500 gives 470. The label is held weakly, so
        // this handler does not keep it alive.
        if (const gui::Label::Ptr label = weak.lock())
            label->setMaximumTextWidth(size.x - 0.06f * size.x);
    });

    SoundManager::playRandom(SoundEnum::FIRST_TIME_GAME);

    m_tutorialBox = gui::CheckBox::create(tr(QM_TEXT_ID("Launch tutorial")));
    m_tutorialBox->setSize(
        {gui::bindHeight(*m_tutorialBox), static_cast<float>(static_cast<unsigned int>(2 * textSize))});
    // Bound to the text's bottom, so a longer translation or a narrower panel pushes the box down
    // instead of overlapping it.
    m_tutorialBox->setPosition({"2%", gui::bindBottom(text) + gui::Layout("2%")});
    m_tutorialBox->setChecked(true);
    m_sp->add(m_tutorialBox, "btnTutorial");
}

WelcomePanel::Ptr WelcomePanel::create() {
    return std::make_shared<WelcomePanel>();
}
