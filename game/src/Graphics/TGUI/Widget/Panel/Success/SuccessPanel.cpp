// Provisional: replaced by the successes.
#include "Graphics/TGUI/Widget/Panel/Success/SuccessPanel.hpp"

#include "Core/LanguageManager.hpp"

SuccessPanel::SuccessPanel() : TitledPanel("SuccessPanel", tr("Success")) {}

SuccessPanel::Ptr SuccessPanel::create() {
    return std::make_shared<SuccessPanel>();
}
