#pragma once

// A popup in which the player picks one entity of the current land on a live view of it. The entities the
// predicate accepts are tinted green while it is open and only they can be picked (no predicate: every entity,
// nothing tinted); the pick is outlined green and named in the bottom bar. "Confirm" emits onConfirm with the
// pick, "Cancel" emits onCancel, each after the tints and the outline are restored. A pick that left the
// registry counts as none: Confirm then does nothing and is disabled again.
//
// The opener sizes, places and layers it, and removes its layer in its handlers of both signals; the picker
// never touches the layer stack and sends no request. The description is shown as given.

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/NavigationCanvas.hpp"

#include <SFML/Graphics/Color.hpp>
#include <ecs/registry.hpp>
#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Signal.hpp>
#include <gui/SubwidgetContainer.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class SceneBase;

class EntityPicker : public gui::SubwidgetContainer {
public:
    using Ptr = std::shared_ptr<EntityPicker>;
    using Predicate = std::optional<std::function<bool(ecs::entity)>>;

    EntityPicker(const gui::String& description, std::reference_wrapper<SceneBase> scene,
                 std::reference_wrapper<ecs::registry> reg, Predicate predicate, const char* typeName = "EntityPicker",
                 bool initRenderer = true);
    static Ptr create(const gui::String& description, std::reference_wrapper<SceneBase> scene,
                      std::reference_wrapper<ecs::registry> reg, Predicate predicate);
    // A new picker with the same description, scene, registry and predicate; no pick, a fresh view.
    static Ptr copy(const std::shared_ptr<const EntityPicker>& picker);

    gui::Signal onCancel{"onCancel"};
    gui::SignalTyped<ecs::entity> onConfirm{"onConfirm"};

    gui::Signal& getSignal(gui::String signalName) override;
    // Escape cancels, as "Cancel" does.
    void keyPressed(const gui::Event::KeyEvent& event) override;
    // Redraws the live view while it is visible.
    bool updateTime(gui::Duration elapsed) override;
    gui::Widget::Ptr clone() const override;

    // The handlers of the view's clicks and of the two buttons.
    void onViewClicked(const ClickEvent& click);
    void callbackConfirm();
    void callbackCancel();
    // Restores the pick's outline (blue, not highlighted) and the colour each tinted sprite had before.
    void cleanVisuOnMap();

    std::optional<ecs::entity> getSelection() const { return m_selection; }
    const SceneBaseNavigationCanvasWrapper::Ptr& getNavigationCanvas() const { return m_navigationCanvas; }
    const gui::Label::Ptr& getLabelSelected() const { return m_label_selected; }
    const ComboButton::Ptr& getButtonCancel() const { return m_btn_cancel; }
    const ComboButton::Ptr& getButtonConfirm() const { return m_btn_confirm; }

private:
    // The pick, when it is still in the registry.
    std::optional<ecs::entity> validSelection() const;

    SceneBase& m_sc;
    ecs::registry& m_reg;
    Predicate m_predicate;
    std::optional<ecs::entity> m_selection;
    // The sprites tinted green, with the colour each had.
    std::vector<std::pair<ecs::entity, sf::Color>> m_tinted;
    SceneBaseNavigationCanvasWrapper::Ptr m_navigationCanvas;
    gui::Panel::Ptr m_panel_bottom;
    gui::Label::Ptr m_label_selected;
    ComboButton::Ptr m_btn_cancel;
    ComboButton::Ptr m_btn_confirm;
};
