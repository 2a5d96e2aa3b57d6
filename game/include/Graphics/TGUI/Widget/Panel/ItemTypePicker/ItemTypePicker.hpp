#pragma once

// The catalogue as one foldable row per item category, in the catalogue's fixed category order. A click on a
// row unfolds a grid of that category's item types under it (btnPerRow square tiles a row), or folds it away;
// a click on a tile emits onSelect with the catalogue's own item type. Any number of rows may be unfolded;
// each unfolding builds its grid anew. The picker keeps no selection and closes nothing; anyone may emit
// onSelect, the picker does not care who did. A category's group is named by its id and holds "rowCategory"
// ("labelArrow", "labelCategory") and, unfolded, "gridItemTypes", whose tiles are named by their item type's id.
//
// An embeddable widget: the owner puts it in a scroll area, gives it a width through setSize and handles
// onSelect. Its height is always that of its rows and grids (0 for a catalogue without categories), whatever
// height the owner gives. Main thread only.

#include <gui/Group.hpp>
#include <gui/Signal.hpp>

#include <memory>

class ItemType;
class CategorieType;

class ItemTypePicker : public gui::Group {
public:
    using Ptr = std::shared_ptr<ItemTypePicker>;

    // btnPerRow 0 is a programming error.
    explicit ItemTypePicker(unsigned int btnPerRow, const char* typeName = "ItemTypePicker", bool initRenderer = true);
    static Ptr create(unsigned int btnPerRow);

    using gui::Widget::setSize;
    // Takes the width; the height stays bound to the content.
    void setSize(const gui::Layout2d& size) override;
    gui::Signal& getSignal(gui::String signalName) override;

    gui::SignalTyped<std::shared_ptr<const ItemType>> onSelect{"onSelect"};

private:
    void addCategory(const std::shared_ptr<const CategorieType>& category, unsigned int btnPerRow);

    // The group of the last category; the picker's bottom is its bottom.
    gui::Widget::Ptr m_lastWidget;
};
