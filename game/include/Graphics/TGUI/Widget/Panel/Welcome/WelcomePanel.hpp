#pragma once

// The first run's welcome window: a text that wraps at 94 % of the panel's width once the opener sizes it, and the
// ticked check box "btnTutorial" ("Launch tutorial"), which the opener reads when the window closes. Building it
// plays one FIRST_TIME_GAME sound. The opener sizes, places and layers it and removes its layer on onClose.
// Main thread only.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <gui/RadioButton.hpp>

#include <memory>

class WelcomePanel : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<WelcomePanel>;

    WelcomePanel(const char* typeName = "TitleScrollPanel", bool initRenderer = true);
    static Ptr create();

    gui::CheckBox::Ptr getTutorialBox() const { return m_tutorialBox; }

private:
    gui::CheckBox::Ptr m_tutorialBox;
};
