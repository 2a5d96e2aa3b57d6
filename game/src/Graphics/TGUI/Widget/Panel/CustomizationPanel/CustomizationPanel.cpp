// Provisional: replaced by the customization panel.
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"

CustomizationPanel::CustomizationPanel(std::reference_wrapper<SceneBase>, std::reference_wrapper<ecs::registry>,
                                       ecs::entity entity)
    : TitledPanel("CustomizationPanel", "Customization"), m_entity(entity) {}

CustomizationPanel::Ptr CustomizationPanel::create(std::reference_wrapper<SceneBase> scene,
                                                   std::reference_wrapper<ecs::registry> reg, ecs::entity entity) {
    return std::make_shared<CustomizationPanel>(scene, reg, entity);
}
