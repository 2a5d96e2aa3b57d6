// Provisional: replaced by the selection tools.
#include "Systems/Toolbox.hpp"

namespace Systems {

Toolbox::Toolbox(SceneBase& scene, ecs::registry& reg) : m_scene(scene), m_reg(reg) {
    (void)m_scene;
    (void)m_reg;
}

void Toolbox::selectEntities(const std::vector<ecs::entity>&, bool) {}

void Toolbox::deselect() {}

void Toolbox::setEnabled(bool) {}

void Toolbox::updatePos(bool) {}

} // namespace Systems
