#pragma once

// Provisional: replaced by the welcome panel.
// The window's frame and title, and the check box "btnTutorial" that asks for the tutorial.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

#include <gui/RadioButton.hpp>

class WelcomePanel : public TitledPanel {
public:
    using Ptr = std::shared_ptr<WelcomePanel>;

    WelcomePanel();
    static Ptr create();

    gui::RadioButton::Ptr getTutorialBox() const { return m_tutorialBox; }

private:
    gui::RadioButton::Ptr m_tutorialBox;
};
