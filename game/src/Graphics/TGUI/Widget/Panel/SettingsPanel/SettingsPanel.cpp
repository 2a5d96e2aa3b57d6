// Provisional: replaced by the settings window.
#include "Graphics/TGUI/Widget/Panel/SettingsPanel/SettingsPanel.hpp"

#include "Core/LanguageManager.hpp"

SettingsPanel::SettingsPanel() : TitledPanel("SettingsPanel", tr("Options")) {}

SettingsPanel::Ptr SettingsPanel::create(SceneBase& scene, Application& appli) {
    (void)scene;
    (void)appli;
    return std::make_shared<SettingsPanel>();
}
