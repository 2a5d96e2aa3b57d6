#pragma once

// The market's pickers over the cloud storage: an item picker opened as a layer, filled by the storage's reply
// with the stacks available at the server's time that a filter keeps (StorageWidgets::fillPicker). The storage
// request is owned by the picker: once it is closed the reply does nothing. A refused or unusable reply toasts
// "Error in getting storage" and leaves the picker open and empty. The caller connects onConfirm. A window with a
// WindowScope opens its picker with StorageWidgets::openPicker instead. Main thread.

#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Item/ItemStack.hpp"

#include <functional>
#include <memory>
#include <string>

namespace StoragePicker {

std::shared_ptr<ItemPicker> open(const std::string& textId, ItemPicker::Settings settings,
                                 std::function<bool(const ItemStack&)> keep);

// An item of the category "Vehicles"; none without such a category.
std::function<bool(const ItemStack&)> vehicles();
// An item without the unsalable mark.
bool isSalable(const ItemStack& stack);

} // namespace StoragePicker
