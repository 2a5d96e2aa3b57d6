#pragma once

// Provisional: replaced by the selection tools.
// The information window of the selected entity. Here it only records the calls it gets.

#include <SFML/System/Time.hpp>
#include <ecs/registry.hpp>

#include <string>
#include <vector>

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

    // "select <n>", "deselect", "enable"/"disable", ... in the order received.
    const std::vector<std::string>& getCalls() const { return m_calls; }

private:
    SceneBase& m_scene;
    ecs::registry& m_reg;
    std::vector<std::string> m_calls;
};

} // namespace Systems
