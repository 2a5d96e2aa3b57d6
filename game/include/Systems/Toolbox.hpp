#pragma once

// Provisional: replaced by the selection tools.
// The actions on the current selection. Here it only records the calls it gets.

#include <ecs/registry.hpp>

#include <string>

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

    // "select <n>", "deselect", "enable"/"disable", ... in the order received.
    const std::vector<std::string>& getCalls() const { return m_calls; }

private:
    SceneBase& m_scene;
    ecs::registry& m_reg;
    std::vector<std::string> m_calls;
};

} // namespace Systems
