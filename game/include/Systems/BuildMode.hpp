#pragma once

// Build mode: the full-window group in which the player places buildings, owned by the base scene while the mode
// lasts. The scene routes clicks and drags here first; a gesture the mode does not use falls through to the land.
//
// Buildings are shown as previews (entities with C_Preview, all listed in the preview list) until the server has
// taken their items out of the cloud storage; only then are they built and the land saved. The mode's requests and
// windows go through its window scope (BuildModeRequests.hpp): busy until the reply, and a reply once the mode is
// left touches nothing of it (items taken then go back to the cloud storage). Widget closures hold the mode's
// liveness token weakly.

#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Scenes/PointerGestures.hpp"
#include "Systems/InserterDragPreview.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/System/Vector2.hpp>
#include <ecs/registry.hpp>
#include <gui/Signal.hpp>
#include <gui/Widget.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SceneBase;
class SelectItmdInserter;
class WindowScope;

namespace Systems {

class BuildMode : public GestureHandler {
public:
    // The frames and arrow drawn while an inserter is dragged from one building to another.
    using PreviewInserter = InserterDragPreview;

    // Switches the scene's detailed mode on, pushes the group as the layer "groupBuildMode" and fetches the
    // cloud storage.
    BuildMode(SceneBase& scene, ecs::registry& reg);
    // Leaves the GUI alone: cleanUpQuit does that.
    ~BuildMode() override;
    BuildMode(const BuildMode&) = delete;
    BuildMode& operator=(const BuildMode&) = delete;

    // Destroys the previews, removes the layer and restores the scene's detailed mode; later replies do nothing.
    void cleanUpQuit();
    // Fills the strip with the placeable items of the cloud storage; the GUI is off until the reply.
    void fetchInventory();
    // Off while a request of the mode is pending: the gestures, the strip, the buttons, Escape and the toolbox's
    // bar, whose refunds wait for the mode's request.
    void setGuiEnabled(bool enabled);
    // The strip's selection changed.
    void selectItemGui();
    // Keeps the outlines of the entities it holds 3 window pixels wide after a move or zoom of the land view,
    // and the button bar over the last preview.
    void updateBuildModeView();

    // A preview of the chosen item, centred on the map point's tile; a belt continues the chain.
    void createPreviewEntity(sf::Vector2f cooMap);
    // The last preview follows the map point; within the same tile nothing is recomputed.
    void updatePreviewEntity(sf::Vector2f cooMap);
    // Green or red, blockers outlined, validate button on or off, arrow handle.
    void posPreviewEntityChanged();
    void orientationPreviewEntityChanged(ecs::entity entity);
    void rotatePreviewEntity();
    void changeTypePreviewEntity();
    // The bar of buttons above the last preview's sprite, in window pixels, and the arrow handle in front of a belt.
    void updatePosButtons();
    void destroyPreviewEntities();
    bool mouseInOnPreviewEntity(sf::Vector2f cooMap) const;
    void selectBuilding(ecs::entity entity);
    void unselectBuilding(ecs::entity entity);
    void clearSelectedBuildings();

    // Asks the server to take one item per preview; its acceptance builds them.
    void tryValidatePreviewEntity();
    void validatePreviewEntity();

    void updatePreviewInserter(sf::Vector2f cooStart, sf::Vector2f cooEnd);
    // Checks the dragged pair; true when the filter chooser was opened.
    bool tryAskItmd();
    void tryValidateInserter(const std::optional<ItemTypeMetaData>& filter);
    void validateInserter(const std::optional<ItemTypeMetaData>& itmdAccepted);

    bool onClick(const ClickEvent& click) override;
    bool onDragStart(const ClickEvent& click) override;
    bool onDragMoved(const DragEvent& drag) override;
    bool onDragEnd(const ClickEvent& click) override;
    bool onZoomMoved(const ZoomFingerEvent&) override { return false; }
    void handleEntitySelected(sf::Vector2f cooMap);

    // Over the land, through the land view.
    void draw(sf::RenderTarget& target);

    // For the scene, the tutorial and tests.
    const CloseableGroup::Ptr& getGroup() const { return m_groupBuildMode; }
    const InventoryList::Ptr& getItemContainer() const { return m_itemContainer; }
    const std::optional<ItemStack>& getSelectedItem() const { return m_isSelected; }
    bool isGuiEnabled() const { return m_guiEnabled; }
    const std::vector<ecs::entity>& getPreviewEntities() const { return m_previewEntities; }
    const std::vector<ecs::entity>& getSelectedEntities() const { return m_selectedEntities; }
    const std::vector<ecs::entity>& getNeedOutlineEntities() const { return m_needOutlineEntities; }
    ecs::entity getLastPlacedEntity() const { return m_lastPlacedEntity; }
    const ComboButton::Ptr& getValidateButton() const { return m_validate_btn; }
    const ComboButton::Ptr& getRotateButton() const { return m_rotate_btn; }
    const ComboButton::Ptr& getSwapButton() const { return m_swap_btn; }
    const gui::Widget::Ptr& getWidgetInfoPreviewEntity() const { return m_widgetInfoPreviewEntity; }
    sf::Vector2f getSaveCooMapMovePreviewEntity() const { return m_saveCooMapMovePreviewEntity; }
    bool isArrowBeltPathDisplayed() const { return m_arrowBeltPathDisplayed; }
    const sf::Sprite& getArrowBeltPath() const { return m_arrowBeltPath; }
    bool isChoosingInserterEnd() const { return m_choosingInserterEnd; }
    // The open filter chooser, empty when none.
    std::shared_ptr<SelectItmdInserter> getChooser() const { return m_chooser.lock(); }

    gui::Signal onExit{"onExit"};

private:
    // Wraps a handler so that it runs only while the mode and its scene live.
    std::function<void()> whileAlive(std::function<void()> handler);
    bool alive(const std::weak_ptr<const void>& token) const;
    // Colours, blockers and the button bar of the last preview.
    void refreshLastPreview();
    void addButtonsToGroup();
    void removeButtonsFromGroup();
    // The selected buildings in the toolbox's bar, off while the mode's GUI is.
    void showSelection();
    void removeInfoWidget();
    void showItemList(const Inventory& content);
    void destroyPreview(ecs::entity entity);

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
    sf::Vector2i m_saveCooTileMapMovePreviewEntity{-1, -1};
    sf::Vector2f m_saveCooMapMovePreviewEntity;
    gui::Widget::Ptr m_widgetInfoPreviewEntity;
    bool m_drawingBeltPath = false;
    bool m_arrowBeltPathDisplayed = false;
    sf::Sprite m_arrowBeltPath;
    std::weak_ptr<SelectItmdInserter> m_chooser;
    // The mode's requests and windows: the windows close with the group, or when the mode is left; the GUI is off
    // while a request runs.
    std::unique_ptr<WindowScope> m_scope;
    // The mode's owner token, released first and by cleanUpQuit: the widget handlers holding it weakly stop acting.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace Systems
