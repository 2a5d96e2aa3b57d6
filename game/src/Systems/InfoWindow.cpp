// Provisional: replaced by the selection tools.
#include "Systems/InfoWindow.hpp"

namespace Systems {

InfoWindow::InfoWindow(SceneBase& scene, ecs::registry& reg) : m_scene(scene), m_reg(reg) {
    (void)m_scene;
    (void)m_reg;
}

void InfoWindow::addLayer() {
    m_calls.emplace_back("addLayer");
}

void InfoWindow::selectEntity(ecs::entity) {
    m_calls.emplace_back("select");
}

void InfoWindow::deselectEntity() {
    m_calls.emplace_back("deselect");
}

void InfoWindow::recomputeLine() {
    m_calls.emplace_back("recomputeLine");
}

void InfoWindow::updateRPS(sf::Time, sf::Time) {}

} // namespace Systems
