#pragma once

// Provisional: replaced by the cloud storage window.
// The window's frame and title only.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

#include <ecs/registry.hpp>

class SceneBase;

namespace Systems {

class CloudStoragePanel : public TitledPanel {
public:
    using Ptr = std::shared_ptr<CloudStoragePanel>;

    CloudStoragePanel(SceneBase& scene, ecs::registry& reg);
    static Ptr create(SceneBase& scene, ecs::registry& reg);

private:
    SceneBase& m_scene;
    ecs::registry& m_reg;
};

} // namespace Systems
