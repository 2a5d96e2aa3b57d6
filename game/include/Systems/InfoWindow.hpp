#pragma once

// Provisional: replaced by the selection tools.
// The information window of the selected entity. Here it does nothing.

#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

class SceneBase;

namespace Systems {

class InfoWindow {
public:
    InfoWindow(SceneBase& scene, ecs::registry& reg);

    void addLayer();
    void selectEntity(ecs::entity entity);
    void deselectEntity();
    void recomputeLine();
    void updateRPS(sf::Time currentTime, sf::Time frameTime);

private:
    SceneBase& m_scene;
    ecs::registry& m_reg;
};

} // namespace Systems
