#pragma once

// Provisional: replaced by the selection tools.
// The actions on the current selection. Here it does nothing.

#include <ecs/registry.hpp>

#include <vector>

class SceneBase;

namespace Systems {

class Toolbox {
public:
    Toolbox(SceneBase& scene, ecs::registry& reg);

    void selectEntities(const std::vector<ecs::entity>& entities, bool buildmode);
    void deselect();
    void setEnabled(bool enabled);
    void updatePos(bool buildmode);

private:
    SceneBase& m_scene;
    ecs::registry& m_reg;
};

} // namespace Systems
