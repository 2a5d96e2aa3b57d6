// Provisional: replaced by the build-mode help page.
#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"

#include "Core/LanguageManager.hpp"

BuildModeExpl::BuildModeExpl() : TitledPanel("BuildModeExpl", tr("Build mode - help")) {}

BuildModeExpl::Ptr BuildModeExpl::create() {
    return std::make_shared<BuildModeExpl>();
}
