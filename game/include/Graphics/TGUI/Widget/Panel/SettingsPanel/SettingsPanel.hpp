#pragma once

// Provisional: replaced by the settings window.
// The window's frame and title only.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

class Application;
class SceneBase;

class SettingsPanel : public TitledPanel {
public:
    using Ptr = std::shared_ptr<SettingsPanel>;

    SettingsPanel();
    static Ptr create(SceneBase& scene, Application& appli);
};
