/*
 * Shows item stacks as selectable tiles and turns the tiles back into an inventory. The
 * easyConvert functions take stacks from an inventory and pass them to convert, which builds one
 * tile per stack with the list's colours. The get functions go the other way, adding up the stacks
 * stored in the tiles. Selecting a tile swaps its unsalable mark for the item's name, and
 * unselecting swaps them back.
 */
#include "Graphics/TGUI/Widget/InventoryList.hpp"

#include "Core/LanguageManager.hpp"
#include "Item/ItemType.hpp"

InventoryList::InventoryList(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                             ListSelectionType selectionType, const char* typeName, bool initRenderer)
    : ListPictureTextWidget<ItemStack>(alignmentSide, nbItemPerExtensionSide, selectionType, typeName, initRenderer) {}

InventoryList::Ptr InventoryList::create(ListExtensionSide alignmentSide, unsigned int nbItemPerExtensionSide,
                                         ListSelectionType selectionType, const gui::Layout2d& size) {
    auto list = std::make_shared<InventoryList>(alignmentSide, nbItemPerExtensionSide, selectionType);
    list->setSize(size);
    return list;
}

// Gives a list with the same constructor settings and without the tiles.
gui::Widget::Ptr InventoryList::clone() const {
    return std::make_shared<InventoryList>(m_extensionSide, m_nbItemPerExtensionSide, m_selectionType);
}

// Keeps the order of the stacks, and an empty vector gives an empty list. The tiles are returned,
// not put into the list, so the caller decides when to show them.
std::vector<InventoryList::Displayed> InventoryList::convert(const std::vector<ItemStack>& stacks,
                                                             bool showName) const {
    std::vector<Displayed> out;
    out.reserve(stacks.size());
    for (const ItemStack& stack : stacks) {
        Displayed d{stack, false, false, PictureText::fromItemStack(stack, showName)};
        d.picText.setBorderColor(m_borderColorItem);
        d.picText.setBackgroundColor(m_bgColorItem);
        out.push_back(std::move(d));
    }
    return out;
}

std::vector<InventoryList::Displayed> InventoryList::easyConvertWithConstraint(const Inventory& inv,
                                                                               bool showName) const {
    return convert(inv.getItemsWithConstraint(), showName);
}

std::vector<InventoryList::Displayed> InventoryList::easyConvertWithoutConstraint(const Inventory& inv,
                                                                                  bool showName) const {
    return convert(inv.getItemsWithoutConstraint(), showName);
}

// Takes selected and unselected tiles alike; with no tiles the inventory is empty.
Inventory InventoryList::getItems() const {
    Inventory inv;
    for (const Displayed& d : m_listDisplayed)
        inv.addItem(d.data);
    return inv;
}

Inventory InventoryList::getSelectedItems() const {
    Inventory inv;
    for (const Displayed& d : m_listDisplayed)
        if (d.selected)
            inv.addItem(d.data);
    return inv;
}

// Compares what getITMD returns; anything else in the two stacks may differ and the selection
// still holds.
bool InventoryList::canKeepSelected(const ItemStack& lhs, const ItemStack& rhs) const {
    return lhs.getITMD() == rhs.getITMD();
}

// The same test as canKeepSelected, so a tile taken for the same stack can also stay selected.
bool InventoryList::isSameAs(const ItemStack& lhs, const ItemStack& rhs) const {
    return lhs.getITMD() == rhs.getITMD();
}

void InventoryList::onSelected(Displayed& displayed) {
    PictureText& tile = displayed.picText;
    // Removed without asking whether the item has the mark; onUnselected decides from the metadata
    // whether to add it again.
    tile.removeLayer("unsalable");
    gui::Text name;
    name.setString(tr(displayed.data.getIT()->getTypeEnum()));
    tile.addText(tile.getNbLayer(), "name", name, PictureText::POS_CENTER, std::nullopt);
}

void InventoryList::onUnselected(Displayed& displayed) {
    PictureText& tile = displayed.picText;
    // The id has to match the one given in onSelected, or the name would stay on the tile.
    tile.removeLayer("name");
    if (displayed.data.getITMD().m_metaData.m_unsalable)
        tile.addPicture(tile.getNbLayer(), "unsalable", *GuiManager::get().getTextureTGUI(TextureGUIEnum::UNSALABLE),
                        {0.5f, 0.5f - 0.18f}, {0.3f, 0.3f}, true, 0.8f);
}
