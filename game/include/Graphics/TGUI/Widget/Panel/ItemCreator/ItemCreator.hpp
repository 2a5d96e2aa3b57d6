#pragma once

// Composes the description of one item stack: an item type, a count, a quality, an entity target, a skin and
// a dye, and hands it over through onConfirm (or gives up through onCancel). It reads no inventory, sends
// nothing and checks nothing but the presence of an item type: any combination can be composed, and the
// composed item is never marked unsalable.
//
// Left half, the form: the item type tile opens an item type picker, the entity target, skin and dye tiles open
// a list with "None" first and then the values of the catalogue that have an item type; the disabled quality
// button is the current quality. Right half, the preview "itemVisu" with Cancel and Confirm; Confirm is
// enabled once an item type is chosen. The count is read from "editBoxNumber" (digits only, at most 100):
// empty means 1, a number beyond 32 bits the largest count a stack holds. The other parts are named too:
// "labelTitle", "groupPreview" ("btnCancel", "btnConfirm"), "panelForm" ("tileItemType", "btnQualityNone" to
// "btnQualityGold", "tileEntityTarget", "tileSkin", "tileDye", a "label..." per line); the open list "overlay"
// holds "itemTypePicker", or "rowNone" and rows of "rowPicture" and "rowLabel".
//
// The opener sizes, places and layers the window and removes it on onConfirm and onCancel; it has no close
// button. Escape closes the open list, else cancels as Cancel does. Main thread only.

#include "Item/ItemStack.hpp"
#include "Item/MetaDataItem.hpp"

#include <gui/EditBox.hpp>
#include <gui/Panel.hpp>
#include <gui/Signal.hpp>

#include <functional>
#include <memory>
#include <vector>

class ComboButton;
class ItemType;
class PictureTextWidget;

class ItemCreator : public gui::Panel {
public:
    using Ptr = std::shared_ptr<ItemCreator>;
    using ConstPtr = std::shared_ptr<const ItemCreator>;

    explicit ItemCreator(const char* typeName = "ItemCreator", bool initRenderer = true);
    ~ItemCreator() override;
    static Ptr create();
    // A new creator in its initial state; null for null.
    static Ptr copy(const ConstPtr& creator);
    // A new creator in its initial state, not a copy of the choices.
    gui::Widget::Ptr clone() const override;
    gui::Signal& getSignal(gui::String signalName) override;
    void keyPressed(const gui::Event::KeyEvent& event) override;

    gui::Signal onCancel{"onCancel"};
    gui::SignalTyped<ItemStack> onConfirm{"onConfirm"};

private:
    // One row of a choice list: its item type and what it does to the metadata.
    struct Choice {
        std::shared_ptr<const ItemType> type;
        std::function<void(MetaDataItem&)> apply;
    };

    void build();
    void refreshPreview();
    void chooseItemType();
    void chooseFrom(const std::shared_ptr<PictureTextWidget>& tile, const std::vector<Choice>& choices,
                    const std::function<void(MetaDataItem&)>& clear);
    void chooseQuality(std::size_t button);

    MetaDataItem m_metaData;

    std::shared_ptr<gui::Panel> m_form;
    std::shared_ptr<PictureTextWidget> m_itemVisu;
    std::shared_ptr<PictureTextWidget> m_itemTypeTile;
    gui::EditBox::Ptr m_editBoxNumber;
    std::shared_ptr<ComboButton> m_confirm;
    // None, bronze, silver, gold.
    std::vector<std::shared_ptr<ComboButton>> m_qualityButtons;
};
