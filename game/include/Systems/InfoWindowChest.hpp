#pragma once

// The information window's group of an item container: the grid "itemContainer" of its stacks, the percentage
// slider "sliderPercentage" with its label "labelPercentage", and five buttons: cloud storage to chest
// ("btnCloudToChest"), chest to cloud storage ("btnChestToCloud"), chest to another chest, destroy, and the
// selected item's encyclopedia page. On a visited land only the grid and the encyclopedia button.
//
// The group holds a WindowScope: the popup's storage, the entity picker, the dialog and the encyclopedia close with
// the group. Transfers with the cloud storage are its actions and change the chest only once the server accepted
// them, under the scene's critical request (the land paused, the transfer controls disabled until the chain ends,
// however it ends), so a refused, unusable or late reply neither loses nor duplicates an item. The buttons that
// act on the selection show only while there is one. Chest to chest and destruction change only the land. An
// amount that comes to nothing starts nothing. The handlers look the container up again at every call and reply:
// a handle no longer valid counts as absent.

#include "Item/Inventory.hpp"

#include <ecs/registry.hpp>

#include <memory>

namespace gui {
class Group;
class Widget;
} // namespace gui
class InventoryList;
class SceneBase;
struct C_ItemContainer;

namespace Systems::InfoWindowChest {

// Builds the group, keeps it in c.m_widgetInfoWindow and returns it.
std::shared_ptr<gui::Widget> loadInfoWindow(C_ItemContainer& c, ecs::entity e, SceneBase& scene, ecs::registry& reg);
void unloadInfoWindow(C_ItemContainer& c);

// The grid's selected stacks merged by item, each count times percent / 100 in single precision, truncated.
Inventory getSelectedAmount(const InventoryList& grid, float percent);
// The same with the group's grid and slider; empty without them.
Inventory getSelectedAmount(const gui::Group& group);
// After a change of c.m_inv: the grid's selection cleared without signal, its tiles rebuilt. Nothing without
// a shown group.
void refreshChestGrid(C_ItemContainer& c);

// The button handlers.
void itemContainerChestToCloud(ecs::entity e, SceneBase& scene, ecs::registry& reg);
void itemContainerCloudToChest(ecs::entity e, SceneBase& scene, ecs::registry& reg);
void itemContainerChestToChest(ecs::entity e, SceneBase& scene, ecs::registry& reg);
void itemContainerDestroyItem(ecs::entity e, SceneBase& scene, ecs::registry& reg);

} // namespace Systems::InfoWindowChest
