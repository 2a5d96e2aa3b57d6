// Provisional: replaced by the welcome panel.
#include "Graphics/TGUI/Widget/Panel/Welcome/WelcomePanel.hpp"

#include "Core/LanguageManager.hpp"

WelcomePanel::WelcomePanel() : TitledPanel("WelcomePanel", tr("Welcome")), m_tutorialBox(gui::RadioButton::create()) {
    m_tutorialBox->setText(tr("Launch tutorial"));
    m_tutorialBox->setPosition({"10%", "80%"});
    add(m_tutorialBox, "btnTutorial");
}

WelcomePanel::Ptr WelcomePanel::create() {
    return std::make_shared<WelcomePanel>();
}
