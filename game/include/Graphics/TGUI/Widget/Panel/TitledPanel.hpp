#pragma once

// A titled window with an empty scroll area: the stand-in of windows whose content is not built yet.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"

#include <gui/String.hpp>

class TitledPanel : public TitleScrollPanel {
public:
    TitledPanel(const char* typeName, const gui::String& title);
    const gui::String& getTitle() const { return m_title->getText(); }
};
