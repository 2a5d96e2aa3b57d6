// Tile lists: an inventory grid with selections, a highlight and both vertical arrows; a one-row list
// growing to the right; the cloud storage with a lock and two countdowns.
#include "../Gallery.hpp"
#include "ItemCatalogue.hpp"

#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Item/ItemStack.hpp"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

const char* const itemIds[] = {"IRON_PLATE", "GEAR", "SCREW", "COPPER_WIRE", "LOG", "STONE", "COAL", "PLANK"};

ItemStack stack(std::size_t i, std::uint32_t count) {
    ItemTypeMetaData itmd(DataLoader::getItemType(itemIds[i % std::size(itemIds)]));
    if (i % 3 == 0)
        itmd.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    return ItemStack(itmd, count);
}

// Clicks a tile of a list on the GUI; the pause keeps two clicks from making a double click.
template <class List> void clickTile(gallery::PageContext& context, const List& list, std::size_t index) {
    const sf::Vector2f tile = list.getListDisplayed()[index].picText.getPosition();
    const gui::Vector2f inner = list.getPosition() + list.getChildWidgetsOffset();
    const int x = static_cast<int>(inner.x + tile.x + 10 - static_cast<float>(list.getHorizontalScrollbarValue()));
    const int y = static_cast<int>(inner.y + tile.y + 10 - static_cast<float>(list.getVerticalScrollbarValue()));
    gallery::send(context, gallery::mouseButton(true, x, y));
    gallery::send(context, gallery::mouseButton(false, x, y));
    context.manager.getGui().updateTime(std::chrono::milliseconds(700));
}

void buildLists(gallery::PageContext& context) {
    gallery::loadCatalogue();
    GuiManager& manager = context.manager;
    auto group = gui::Group::create();
    manager.addLayer(group, true, false, false);

    // A chest's content: 4 per row, multiple selection, 23 stacks, scrolled half-way.
    gallery::addCaption(context, "inventory: 2 selected, 1 highlighted,", {40, 6});
    gallery::addCaption(context, "scrolled half-way", {40, 30});
    auto inventory = InventoryList::create(ListExtensionSide::BOTTOM, 4, ListSelectionType::MULTIPLE, {300, 360});
    inventory->setPosition({40, 60});
    group->add(inventory);
    std::vector<ItemStack> stacks;
    for (std::size_t i = 0; i < 23; ++i)
        stacks.push_back(stack(i, static_cast<std::uint32_t>(1 + (i * 37) % 100)));
    Inventory content;
    std::vector<InventoryList::Displayed> tiles;
    for (const ItemStack& s : stacks)
        tiles.push_back({s, false, false, PictureText::fromItemStack(s, false)});
    inventory->resynchro(tiles);
    inventory->setVerticalScrollbarValue(inventory->getVerticalScrollbarMaxValue() / 2);
    clickTile(context, *inventory, 9); // unsalable: its mark gives way to the name
    clickTile(context, *inventory, 14);
    inventory->setHighlighted(10);

    // The build mode's choice: one row growing to the right.
    gallery::addCaption(context, "one row, growing to the right", {440, 20});
    auto row = InventoryList::create(ListExtensionSide::RIGHT, 1, ListSelectionType::UNIQUE, {600, 90});
    row->setPosition({440, 60});
    group->add(row);
    std::vector<InventoryList::Displayed> rowTiles;
    for (std::size_t i = 0; i < 12; ++i) {
        const ItemStack s = stack(i + 1, static_cast<std::uint32_t>(10 + i));
        rowTiles.push_back({s, false, false, PictureText::fromItemStack(s, false)});
    }
    row->resynchro(rowTiles);

    // The cloud storage: a stack held by an offer, and two arriving in 90 and 30 seconds.
    gallery::addCaption(context, "cloud storage: reserved, in 90 s, in 30 s", {440, 190});
    auto cloud = CloudStorageList::create(ListExtensionSide::BOTTOM, 10, ListSelectionType::MULTIPLE, {600, 150});
    cloud->setPosition({440, 230});
    group->add(cloud);
    const sf::Time now = sf::seconds(1000);
    CloudStorage storage;
    storage.addStack({ItemStack(DataLoader::getItemType("GEAR"), 40), ReservedBy{17}});
    storage.addStack({ItemStack(DataLoader::getItemType("IRON_PLATE"), 100), AvailableAt{now + sf::seconds(90)}});
    storage.addStack({ItemStack(DataLoader::getItemType("SCREW"), 25), AvailableAt{now + sf::seconds(30)}});
    storage.addStack({ItemStack(DataLoader::getItemType("LOG"), 60), AvailableAt{now - sf::seconds(5)}});
    cloud->setServerTime(now);
    cloud->resynchro(cloud->easyConvert(storage, now));

    // Border colours, at a whole period of the pulse so the highlight is fully yellow.
    const float period = 2 * 3.1415927f / 3;
    const float elapsed = 1.4f;
    const float toPeriod = std::ceil(elapsed / period) * period - elapsed;
    manager.getGui().updateTime(std::chrono::microseconds(static_cast<long>(toPeriod * 1e6f)));

    // The list's own background in the empty part of the last row (the slot after the last tile).
    const float step = inventory->getSizeItemRect() + inventory->getGap();
    const gui::Vector2f inner = inventory->getPosition() + inventory->getChildWidgetsOffset();
    const float emptyX = inner.x + 3 * step + inventory->getSizeItemRect() / 2;
    const float emptyY = inner.y + 5 * step + 6 - static_cast<float>(inventory->getVerticalScrollbarValue());
    context.probes.push_back({static_cast<int>(emptyX), static_cast<int>(emptyY), sf::Color(90, 90, 90, 255)});
}

QM_GALLERY_PAGE("lists", buildLists);

} // namespace
