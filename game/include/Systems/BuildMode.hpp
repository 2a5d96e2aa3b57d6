#pragma once

// Build mode: the full-window group in which the player places buildings, owned by the base scene while the mode
// lasts. The scene routes clicks and drags here first; a gesture the mode does not use falls through to the land.

#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Item/ItemStack.hpp"
#include "Scenes/PointerGestures.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>
#include <gui/Signal.hpp>
#include <gui/Widget.hpp>

#include <optional>
#include <vector>

class SceneBase;

namespace Systems {

class BuildMode : public GestureHandler {
public:
    // The inserter being placed: its preview entity, empty when none.
    struct PreviewInserter {
        ecs::entity entity = ecs::null;
    };

    // Switches the scene's detailed mode on and pushes the group as the layer "groupBuildMode".
    BuildMode(SceneBase& scene, ecs::registry& reg);
    // Leaves the GUI alone: cleanUpQuit does that.
    ~BuildMode() override = default;
    BuildMode(const BuildMode&) = delete;
    BuildMode& operator=(const BuildMode&) = delete;

    // Removes the layer and restores the scene's detailed mode.
    void cleanUpQuit();
    // Keeps the outlines of the entities it holds 3 window pixels wide after a move or zoom of the land view.
    void updateBuildModeView();

    bool onClick(const ClickEvent& click) override;
    bool onDragStart(const ClickEvent& click) override;
    bool onDragMoved(const DragEvent& drag) override;
    bool onDragEnd(const ClickEvent& click) override;
    bool onZoomMoved(const ZoomFingerEvent&) override { return false; }

    // Over the land, through the land view.
    void draw(sf::RenderTarget& target);

    const CloseableGroup::Ptr& getGroup() const { return m_groupBuildMode; }

    gui::Signal onExit{"onExit"};

private:
    SceneBase& m_sc;
    ecs::registry& m_reg;
    std::optional<ItemStack> m_isSelected;
    bool m_saveDetailedMode = false;
    CloseableGroup::Ptr m_groupBuildMode;
    InventoryList::Ptr m_itemContainer;
    bool m_guiEnabled = true;
    PreviewInserter m_previewInserter;
    bool m_choosingInserterEnd = false;
    sf::Vector2i m_saveCooTileStartInserter;
    sf::Vector2i m_saveCooTileEndInserter;
    std::vector<ecs::entity> m_previewEntities;
    ecs::entity m_lastPlacedEntity = ecs::null;
    std::vector<ecs::entity> m_selectedEntities;
    std::vector<ecs::entity> m_needOutlineEntities;
    ComboButton::Ptr m_validate_btn;
    ComboButton::Ptr m_rotate_btn;
    ComboButton::Ptr m_swap_btn;
    bool m_movingPreviewEntity = false;
    sf::Vector2i m_saveCooTileMapMovePreviewEntity;
    sf::Vector2f m_saveCooMapMovePreviewEntity;
    gui::Widget::Ptr m_widgetInfoPreviewEntity;
    bool m_drawingBeltPath = false;
    bool m_arrowBeltPathDisplayed = false;
    sf::Sprite m_arrowBeltPath;
};

} // namespace Systems
