/*
 * Passes a title and type name to the base panel, with initRenderer always true.
 */
#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

TitledPanel::TitledPanel(const char* typeName, const gui::String& title) : TitleScrollPanel(title, typeName, true) {}
