#pragma once

// The tile list of an inventory's stacks. A selected tile shows its item's name and hides the unsalable
// mark; a refresh keeps a selection where the same item (with its metadata) is still at its index,
// whatever its count.

#include "Graphics/TGUI/Widget/ListPictureTextWidget.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <gui/Layout.hpp>

#include <memory>
#include <vector>

class InventoryList : public ListPictureTextWidget<ItemStack> {
public:
    using Ptr = std::shared_ptr<InventoryList>;

    InventoryList(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide, ListSelectionType selectionType,
                  const char* typeName = "InventoryList", bool initRenderer = true);
    static Ptr create(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                      ListSelectionType selectionType, const gui::Layout2d& size);

    // One tile per stack as stored (each at most the item's maximum stack), in order.
    std::vector<Displayed> easyConvertWithConstraint(const Inventory& inv, bool showName) const;
    // One tile per distinct item with metadata, counts summed, in order of first appearance.
    std::vector<Displayed> easyConvertWithoutConstraint(const Inventory& inv, bool showName) const;

    // Every tile's stack (or the selected ones) added in display order to an inventory without limit.
    Inventory getItems() const;
    Inventory getSelectedItems() const;

    gui::Widget::Ptr clone() const override;

protected:
    bool canKeepSelected(const ItemStack& lhs, const ItemStack& rhs) const override;
    bool isSameAs(const ItemStack& lhs, const ItemStack& rhs) const override;
    void onSelected(Displayed& displayed) override;
    void onUnselected(Displayed& displayed) override;

private:
    std::vector<Displayed> convert(const std::vector<ItemStack>& stacks, bool showName) const;
};
