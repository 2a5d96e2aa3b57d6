#pragma once

// Provisional: replaced by the selection tools.
// The information window of the selected entity. Here it shows nothing yet. The scene takes it from its
// services (SceneServices::infoWindow), so a test can stand in its own window.

#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

class SceneBase;

namespace Systems {

class InfoWindow {
public:
    InfoWindow(SceneBase& scene, ecs::registry& reg);
    virtual ~InfoWindow() = default;

    virtual void addLayer();
    virtual void selectEntity(ecs::entity entity);
    virtual void deselectEntity();
    virtual void recomputeLine();
    virtual void updateRPS(sf::Time currentTime, sf::Time frameTime);

private:
    SceneBase& m_scene;
    ecs::registry& m_reg;
};

} // namespace Systems
