#pragma once

// The bar of actions on the selected entities: "Set recipe" (one button per machine kind, when every entity is
// that kind of machine), "Customize" (one customizable entity outside build mode), "Set\nitem type" (inserters)
// and "Destroy" (destroyable entities), none on a visited land. Outside build mode they stand in a row centred at
// the bottom with the entity's name above it; in build mode in a column at the left edge. The bar is a layer of
// its own, rebuilt at every selection; positions are pixels, laid out again at every resize.
//
// Every click first drops the selected entities that are gone or lack what the action needs; with none left it
// does nothing. The actions that give items back to the cloud storage (a recipe change, a destroy, a new filter
// for inserters that carry items) hold the scene's critical request and change the land only once the server has
// accepted the refund, so a refused, unusable or late reply neither loses nor duplicates an item. In build mode a
// refund waits for the build mode's own requests and keeps its GUI off until its reply.
//
// The scene takes the toolbox from its services (SceneServices::toolbox), so a test can stand in its own.

#include <ecs/registry.hpp>
#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Widget.hpp>

#include <memory>
#include <optional>
#include <vector>

class SceneBase;
class ItemTypeMetaData;

namespace Systems {

class Toolbox {
public:
    Toolbox(SceneBase& scene, ecs::registry& reg);
    // Takes the bar off the GUI, so that no click on it reaches a destroyed toolbox.
    virtual ~Toolbox();
    Toolbox(const Toolbox&) = delete;
    Toolbox& operator=(const Toolbox&) = delete;

    virtual void selectEntities(const std::vector<ecs::entity>& entities, bool buildmode);
    virtual void deselect();
    virtual void setEnabled(bool enabled);
    virtual void updatePos(bool buildmode);

    // The click handlers of the buttons, T one of the machine components.
    template <class T> void openRecipePicker();
    void openCustoPanel();
    void inserterChangeItmd();
    void askDestroy();

    // The bar's layer (null while none is shown), its buttons in order, the name label (null without one).
    const std::shared_ptr<gui::Group>& getBar() const { return m_groupToolbox; }
    const std::vector<gui::Widget::Ptr>& getButtons() const { return m_positionedWidgets; }
    const gui::Label::Ptr& getNameLabel() const { return m_labelEnttName; }
    const std::vector<ecs::entity>& getSelectedEntities() const { return m_selectedEntities; }

private:
    // Drops the entities no longer valid or without every one of Ts; true when some are left.
    template <class... Ts> bool keepValid();
    // No other critical request, and no build-mode request, is pending.
    bool canStartRefund() const;
    void setBuildModeGuiEnabled(bool enabled);

    template <class T, class R>
    void applyRecipe(const std::weak_ptr<gui::Widget>& picker, const std::shared_ptr<const R>& recipe);
    void applyInserterItem(const std::weak_ptr<gui::Widget>& chooser, const std::optional<ItemTypeMetaData>& itmd);

    SceneBase& m_sc;
    ecs::registry& m_reg;
    std::vector<ecs::entity> m_selectedEntities;
    std::vector<gui::Widget::Ptr> m_positionedWidgets;
    gui::Label::Ptr m_labelEnttName;
    std::shared_ptr<gui::Group> m_groupToolbox;
};

} // namespace Systems
