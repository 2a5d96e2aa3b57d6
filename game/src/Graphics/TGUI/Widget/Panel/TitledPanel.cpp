#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

#include <gui/Label.hpp>

TitledPanel::TitledPanel(const char* typeName, const gui::String& title) : CloseablePanel(typeName), m_title(title) {
    auto label = gui::Label::create(title);
    label->setOrigin(0.5f, 0.f);
    label->setPosition({"50%", m_margin});
    add(label, "title");
}
