/*
 * Opens item pickers filled from storage and supplies the tests that decide which stacks count.
 */
#include "Graphics/TGUI/Widget/Panel/Market/StoragePicker.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Item/ItemType.hpp"
#include "Graphics/TGUI/Widget/StorageWidgets.hpp"
#include "Graphics/WindowScope.hpp"

#include <utility>

namespace StoragePicker {

// The picker opens empty and fillPicker completes it, listing what keep accepts.
std::shared_ptr<ItemPicker> open(WindowScope& opener, WindowKind kind, const std::string& textId,
                                 ItemPicker::Settings settings, std::function<bool(const ItemStack&)> keep) {
    auto picker = ItemPicker::create(tr(textId), Inventory(std::nullopt), settings);
    opener.open(picker, kind);
    // The picker's own scope, held by the picker: its fill ends with it.
    auto scope = std::make_shared<WindowScope>(picker, picker->onCancel);
    // The user data holds the scope for the picker's lifetime; without it the scope would end on
    // return.
    picker->setUserData(scope);
    StorageWidgets::fillPicker(*scope, picker, std::move(keep));
    return picker;
}

std::function<bool(const ItemStack&)> vehicles() {
    // ItemType::is is false for a null category.
    return [category = DataLoader::getCategorieType("Vehicles")](const ItemStack& s) {
        // The type is tested first, as a stack without one cannot be asked its category.
        return s.getIT() && s.getIT()->is(category);
    };
}

// The mark's presence alone decides, not its content.
bool isSalable(const ItemStack& stack) {
    return !stack.getITMD().m_metaData.m_unsalable.has_value();
}

} // namespace StoragePicker
