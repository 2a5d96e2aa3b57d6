#pragma once

// Puts a skin and a dye on one placed entity, changes them and takes them off. The left half shows the land live,
// zoomed so that the entity's sprite fills it along one axis; the right half shows the applied skin and dye with
// their buttons. Skins and dyes are cloud storage items: putting one on takes one item out of the storage,
// replacing one swaps the new item for the old in one request, taking one off gives it back.
//
// Requests go through the panel's WindowScope; the item picker and the help page are its children. A change or
// removal is an action: C_Customizable changes only once the server has accepted, followed by a save of the land,
// whenever the scene and the entity exist, also once the panel is gone (else the item the server took would be
// lost), and a taken item goes back when it cannot apply. While a request waits every child is disabled and the
// panel does not close. A refusal is only logged; the land and the panel's tiles stay as they were.
//
// The opener sizes, places and layers it and removes its layer on onClose (close button, Escape). The entity
// carries C_FromPresetEntity and C_Customizable. Main thread only.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/ItemStack.hpp"

#include <SFML/Graphics/View.hpp>
#include <ecs/registry.hpp>
#include <gui/CanvasSFML.hpp>
#include <gui/Label.hpp>

#include <functional>
#include <memory>

class SceneBase;
class ItemPicker;

class CustomizationPanel : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<CustomizationPanel>;

    CustomizationPanel(std::reference_wrapper<SceneBase> scene, std::reference_wrapper<ecs::registry> reg,
                       ecs::entity entity, const char* typeName = "CustomizationPanel", bool initRenderer = true);
    ~CustomizationPanel() override;
    static Ptr create(std::reference_wrapper<SceneBase> scene, std::reference_wrapper<ecs::registry> reg,
                      ecs::entity entity);

    // Open the item picker over the valid stacks of skins (dyes) in the cloud storage, then apply the choice.
    void launchChangeSkin();
    void launchChangeDye();
    // Give the applied skin (dye) back and take it off; nothing when none is applied.
    void launchRemoveSkin();
    void launchRemoveDye();
    // The tiles and the four buttons from C_Customizable.
    void updatePictureTextAndBtn();

    // Every child, the close button included, and the close signal; the panel's own state stays.
    void setEnabled(bool enabled) override;
    // Redraws the canvas while it is visible.
    bool updateTime(gui::Duration elapsed) override;

    // Read-only views for openers and tests.
    ecs::entity getEntity() const { return m_entity; }
    const gui::CanvasSFML::Ptr& getCanvas() const { return m_canvas; }
    const sf::View& getView() const { return m_viewToFocusEntity; }
    const PictureTextWidget::Ptr& getSkinTile() const { return m_skin; }
    const PictureTextWidget::Ptr& getDyeTile() const { return m_dye; }

    enum class Slot { Skin, Dye };

private:
    void launchChange(Slot slot);
    void launchRemove(Slot slot);
    void confirmChange(Slot slot, ItemStack chosen, const std::shared_ptr<ItemPicker>& picker);
    // A change or removal; `effects` change the land once the server accepted.
    void askCustomization(const char* route, std::function<http::PendingResponse()> send,
                          std::function<void()> effects);

    SceneBase& m_sc;
    ecs::registry& m_reg;
    ecs::entity m_entity;
    gui::CanvasSFML::Ptr m_canvas;
    sf::View m_viewToFocusEntity;
    gui::Label::Ptr m_title;
    PictureTextWidget::Ptr m_skin;
    PictureTextWidget::Ptr m_dye;
    std::unique_ptr<WindowScope> m_scope;
};
