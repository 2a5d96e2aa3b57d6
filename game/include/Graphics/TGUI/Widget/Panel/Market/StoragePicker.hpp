#pragma once

// The market's pickers over the cloud storage: an item picker that the opener's scope opens as a child of `kind`
// (an ItemPicker or a ChoosingPicker; it closes with its opener too), filled by the storage's reply with the stacks
// available at the server's time that a filter keeps (StorageWidgets::fillPicker). The storage request is owned by
// the picker, through a scope of its own: the opener is not busy meanwhile, and once the picker is closed the reply
// does nothing. A refused or unusable reply toasts "Error in getting storage" and leaves the picker open and empty.
// The caller connects onConfirm. StorageWidgets::openPicker is the same with the fill in the opener's scope. Main
// thread.

#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/ItemStack.hpp"

#include <functional>
#include <memory>
#include <string>

namespace StoragePicker {

std::shared_ptr<ItemPicker> open(WindowScope& opener, WindowKind kind, const std::string& textId,
                                 ItemPicker::Settings settings, std::function<bool(const ItemStack&)> keep);

// An item of the category "Vehicles"; none without such a category.
std::function<bool(const ItemStack&)> vehicles();
// An item without the unsalable mark.
bool isSalable(const ItemStack& stack);

} // namespace StoragePicker
