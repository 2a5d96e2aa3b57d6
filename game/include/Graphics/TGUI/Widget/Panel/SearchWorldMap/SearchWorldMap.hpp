#pragma once

// The land search window: lands for sale up to a maximum price, or owned lands of one pseudo (any owner when
// the pseudo is empty), both with a minimum building area and minimum counts of natural resources, one
// counter per resource kind in the catalogue's order. The filter lives in the named widgets alone
// ("checkBoxOwned", "editBoxPseudo", "editPrice", "editBoxArea", "label" + kind name, stepped by
// "buttonLess" + kind name and "buttonMore" + kind name); numbers that do not read as an unsigned 32-bit
// integer count as 0, no bound.
//
// search() emits onSearch with every land that passes, in the map's own order, also when none does. The
// world map makes the window once, sizes it and removes its layer on onClose; it never removes itself.

#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "WorldMap/LandRules.hpp"

#include <gui/Signal.hpp>

#include <SFML/System/Vector2.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WorldMap;

class SearchWorldMap : public TitleScrollPanel {
public:
    using Ptr = std::shared_ptr<SearchWorldMap>;

    SearchWorldMap(std::reference_wrapper<WorldMap> wm, const char* typeName = "SearchWorldMap",
                   bool initRenderer = true);
    ~SearchWorldMap() override;
    static Ptr create(std::reference_wrapper<WorldMap> wm);

    // Lands for sale, every box and counter emptied.
    void resetFilter();
    // Owned lands of that pseudo, or lands for sale without one; the other fields stay.
    void setFilterOwner(const std::optional<std::string>& pseudo);
    // The filter as the widgets hold it.
    LandFilter readFilter() const;
    void search();

    // A fresh window on the same world map; the filter is not copied.
    gui::Widget::Ptr clone() const override;
    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalTyped<std::vector<sf::Vector2i>> onSearch{"onSearch"};

private:
    std::reference_wrapper<WorldMap> m_wm;
};
