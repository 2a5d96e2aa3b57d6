#include "Systems/BuildMode.hpp"

#include "Components/C_Outline.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/Outline.hpp"

namespace Systems {

BuildMode::BuildMode(SceneBase& scene, ecs::registry& reg)
    : m_sc(scene), m_reg(reg), m_groupBuildMode(CloseableGroup::create({"100%", "100%"})) {
    m_saveDetailedMode = m_sc.isDetailedMode();
    m_sc.setDetailedMode(true);

    auto back = ComboButton::create(false, TextureGUIEnum::BACK_ARROW, 0.2f, {0.f, 0.f});
    back->setOrigin(0.5f, 0.5f);
    back->setSize({"10%", "8%"});
    back->setPosition({"8%", "6%"});
    back->setSound(SoundEnum::BUTTON_RETURN);
    back->onClick.connect([this] { onExit.emit(nullptr); });
    m_groupBuildMode->add(back);
    // Escape leaves like the back button.
    m_groupBuildMode->onClose.connect([back] { back->onClick.emit(back.get(), gui::Vector2f(0.f, 0.f)); });

    GuiManager::get().addLayer(m_groupBuildMode, true, true, false, "groupBuildMode", false);
}

void BuildMode::cleanUpQuit() {
    if (m_groupBuildMode)
        GuiManager::get().removeLayer(m_groupBuildMode);
    m_sc.setDetailedMode(m_saveDetailedMode);
}

void BuildMode::updateBuildModeView() {
    const sf::Vector2u size = m_sc.getWindowSize();
    for (const auto* list : {&m_selectedEntities, &m_previewEntities, &m_needOutlineEntities})
        for (const ecs::entity e : *list)
            if (auto* outline = m_reg.try_get<C_Outline>(e))
                Outline::updatesOutlinesThickness(*outline, m_reg, size, m_sc.getViewMap());
}

bool BuildMode::onClick(const ClickEvent&) {
    return false;
}

bool BuildMode::onDragStart(const ClickEvent&) {
    return false;
}

bool BuildMode::onDragMoved(const DragEvent&) {
    return false;
}

bool BuildMode::onDragEnd(const ClickEvent&) {
    return false;
}

void BuildMode::draw(sf::RenderTarget&) {}

} // namespace Systems
