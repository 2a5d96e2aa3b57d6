// Provisional: replaced by the selection tools.
#include "Systems/Toolbox.hpp"

namespace Systems {

Toolbox::Toolbox(SceneBase& scene, ecs::registry& reg) : m_scene(scene), m_reg(reg) {
    (void)m_scene;
    (void)m_reg;
}

void Toolbox::selectEntities(const std::vector<ecs::entity>& entities, bool buildmode) {
    m_calls.push_back("select " + std::to_string(entities.size()) + (buildmode ? " buildmode" : ""));
}

void Toolbox::deselect() {
    m_calls.emplace_back("deselect");
}

void Toolbox::setEnabled(bool enabled) {
    m_calls.emplace_back(enabled ? "enable" : "disable");
}

void Toolbox::updatePos(bool buildmode) {
    m_calls.emplace_back(buildmode ? "updatePos buildmode" : "updatePos");
}

} // namespace Systems
