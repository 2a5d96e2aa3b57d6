// Provisional: replaced by the cloud storage window.
#include "Systems/CloudStoragePanel.hpp"

#include "Core/LanguageManager.hpp"

namespace Systems {

CloudStoragePanel::CloudStoragePanel(SceneBase& scene, ecs::registry& reg)
    : TitledPanel("CloudStoragePanel", tr("Cloud storage")), m_scene(scene), m_reg(reg) {
    (void)m_scene;
    (void)m_reg;
}

CloudStoragePanel::Ptr CloudStoragePanel::create(SceneBase& scene, ecs::registry& reg) {
    return std::make_shared<CloudStoragePanel>(scene, reg);
}

} // namespace Systems
