#pragma once

// Provisional: replaced by the customization panel.
// The window's frame and title only, for one placed entity.

#include "Graphics/TGUI/Widget/Panel/TitledPanel.hpp"

#include <ecs/registry.hpp>

#include <functional>
#include <memory>

class SceneBase;

class CustomizationPanel : public TitledPanel {
public:
    using Ptr = std::shared_ptr<CustomizationPanel>;

    CustomizationPanel(std::reference_wrapper<SceneBase> scene, std::reference_wrapper<ecs::registry> reg,
                       ecs::entity entity);
    static Ptr create(std::reference_wrapper<SceneBase> scene, std::reference_wrapper<ecs::registry> reg,
                      ecs::entity entity);

    ecs::entity getEntity() const { return m_entity; }

private:
    ecs::entity m_entity;
};
