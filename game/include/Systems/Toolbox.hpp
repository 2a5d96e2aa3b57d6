#pragma once

// The bar of actions on the selected entities: "Set recipe" (one button per machine kind, when every entity is
// that kind of machine), "Customize" (one customizable entity outside build mode), "Set\nitem type" (inserters)
// and "Destroy" (destroyable entities), none on a visited land. Outside build mode they stand in a row centred at
// the bottom with the entity's name above it; in build mode in a column at the left edge. The bar is a layer of
// its own, rebuilt at every selection; positions are pixels, laid out again at every resize.
//
// Each bar is a window with its scope: the recipe picker, the inserter's chooser, the destroy dialog and the
// customization panel it opens close with it, when the selection changes or the toolbox goes.
//
// Every click first drops the selected entities that are gone or lack what the action needs; with none left it
// does nothing. The actions that give items back to the cloud storage (a recipe change, a destroy, a new filter
// for inserters that carry items) are actions of the bar's scope: they hold the scene's critical request and
// change the land only once the server has accepted the refund, also once the bar is gone, so a refused,
// unusable or late reply neither loses nor duplicates an item. In build mode a refund waits for the build mode's
// own requests; while it runs, the build mode's GUI and the destroy dialog are off.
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
class WindowScope;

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
    // The shown bar's scope; a bar is shown.
    WindowScope& scope();
    // Takes a child of the shown bar off; nothing without a bar.
    void close(gui::Widget& child);

    template <class T, class R> void applyRecipe(gui::Widget& picker, const std::shared_ptr<const R>& recipe);
    void applyInserterItem(gui::Widget& chooser, const std::optional<ItemTypeMetaData>& itmd);
    struct Destroy;
    void answerDestroy(gui::Widget& dialog, unsigned int index, const std::shared_ptr<const Destroy>& destroy);

    SceneBase& m_sc;
    ecs::registry& m_reg;
    std::vector<ecs::entity> m_selectedEntities;
    std::vector<gui::Widget::Ptr> m_positionedWidgets;
    gui::Label::Ptr m_labelEnttName;
    std::shared_ptr<gui::Group> m_groupToolbox;
};

} // namespace Systems
