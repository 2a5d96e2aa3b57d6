#pragma once

// A closeable window holding only its title: the stand-in of windows whose content is not built yet.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"

#include <gui/String.hpp>

class TitledPanel : public CloseablePanel {
public:
    TitledPanel(const char* typeName, const gui::String& title);
    const gui::String& getTitle() const { return m_title; }

private:
    gui::String m_title;
};
