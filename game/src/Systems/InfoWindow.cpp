// Provisional: replaced by the selection tools.
#include "Systems/InfoWindow.hpp"

namespace Systems {

InfoWindow::InfoWindow(SceneBase& scene, ecs::registry& reg) : m_scene(scene), m_reg(reg) {
    (void)m_scene;
    (void)m_reg;
}

void InfoWindow::addLayer() {}

void InfoWindow::selectEntity(ecs::entity) {}

void InfoWindow::deselectEntity() {}

void InfoWindow::recomputeLine() {}

void InfoWindow::updateRPS(sf::Time, sf::Time) {}

} // namespace Systems
