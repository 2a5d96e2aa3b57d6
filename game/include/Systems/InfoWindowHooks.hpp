#pragma once

// What the simulation changes in the information window while it shows a building, and the rows of a
// collector. The simulation calls these only where the window shows the building (its m_widgetInfoWindow
// group is set) and hands plain values; the window's own code finds the widgets by name and builds the texts.
// The defaults do nothing, which is what a land without a window needs.

#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <SFML/Graphics/Color.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace gui {
class Group;
}
class C_ResourceCollector;

namespace Systems {

class InfoWindowHooks {
public:
    virtual ~InfoWindowHooks() = default;

    // "pb": value, maximum and fill colour.
    virtual void setProgressBar(gui::Group&, std::uint32_t /*value*/, std::uint32_t /*maximum*/, sf::Color) {}
    // A tile ("input0", "output1", ...): the text of its last layer and that text's colour when given.
    virtual void setTileText(gui::Group&, const std::string& /*name*/, const std::string& /*text*/,
                             std::optional<sf::Color>) {}
    // A tile's picture layer opacity, 0 to 1.
    virtual void setTileImageOpacity(gui::Group&, const std::string& /*name*/, float /*opacity*/) {}
    // A quality improver's tile ("output", "inputToImprove") replaced by the tile of a stack, or emptied.
    virtual void showStack(gui::Group&, const std::string& /*name*/, const std::optional<ItemStack>&) {}
    // A quality improver's "output" tile replaced by the tile of an item kind at that opacity, text empty.
    virtual void showItemKind(gui::Group&, const std::string& /*name*/, const ItemTypeMetaData&, float /*opacity*/) {}
    // A furnace's "energy" label.
    virtual void setEnergy(gui::Group&, std::uint32_t /*energy*/, std::uint32_t /*consumedEnergy*/) {}
    // A chest's "itemContainer" list resynchronised with its inventory.
    virtual void resyncContainer(gui::Group&, const Inventory&) {}
    // A collector's rows: bars refreshed (every step), or rebuilt (after a rescan).
    virtual void updateCollectorGUI(C_ResourceCollector&) {}
    virtual void reloadCollectorGUI(C_ResourceCollector&) {}
};

} // namespace Systems
