#pragma once

// The information window's side of the simulation's refreshes: finds each widget by name in the group the
// window gave the building and writes the values into it. A widget missing from the group is a programming
// error: the assertion names it. Also the rows of a collector's window and preview panel.

#include "Graphics/TGUI/Widget/ListPictureTextWidget.hpp"
#include "Systems/InfoWindowHooks.hpp"

#include <string>
#include <vector>

struct C_ItemContainer;

namespace Systems {

class InfoWindowWidgets : public InfoWindowHooks {
public:
    void setProgressBar(gui::Group& group, std::uint32_t value, std::uint32_t maximum, sf::Color fill) override;
    void setTileText(gui::Group& group, const std::string& name, const std::string& text,
                     std::optional<sf::Color> color) override;
    void setTileImageOpacity(gui::Group& group, const std::string& name, float opacity) override;
    void showStack(gui::Group& group, const std::string& name, const std::optional<ItemStack>& stack) override;
    void showItemKind(gui::Group& group, const std::string& name, const ItemTypeMetaData& itmd, float opacity) override;
    void setEnergy(gui::Group& group, std::uint32_t energy, std::uint32_t consumedEnergy) override;
    void resyncContainer(gui::Group& group, const Inventory& inv) override;
    void updateCollectorGUI(C_ResourceCollector& collector) override;
    void reloadCollectorGUI(C_ResourceCollector& collector) override;
};

// The "energy" text: "Energy: <color=#ff0000>e</color>/c", green once e reaches c.
std::string energyText(std::uint32_t energy, std::uint32_t consumedEnergy);

} // namespace Systems

namespace Systems::Utils {

// One row per stack as stored, in order, unmerged: the stack and its tile without name, neither selected nor
// highlighted.
std::vector<ListPictureTextWidget<ItemStack>::Displayed> getListForSynchro(const Inventory& inv);
std::vector<ListPictureTextWidget<ItemStack>::Displayed> getListForSynchro(C_ItemContainer& c);

} // namespace Systems::Utils
