#pragma once

// Provisional: replaced by the selection tools.
// The actions on the current selection. Here it shows nothing yet. The scene takes it from its services
// (SceneServices::toolbox), so a test can stand in its own window.

#include <ecs/registry.hpp>

#include <vector>

class SceneBase;

namespace Systems {

class Toolbox {
public:
    Toolbox(SceneBase& scene, ecs::registry& reg);
    virtual ~Toolbox() = default;

    virtual void selectEntities(const std::vector<ecs::entity>& entities, bool buildmode);
    virtual void deselect();
    virtual void setEnabled(bool enabled);
    virtual void updatePos(bool buildmode);

private:
    SceneBase& m_scene;
    ecs::registry& m_reg;
};

} // namespace Systems
