#pragma once

// A popup in which the player picks one stack of an inventory and, with choosingAmount, how many of it. The
// stacks show as tiles, six a row, equal items merged into one tile with their counts summed; a click frames
// the tile, shows the page of its item type beside the grid and, with choosingAmount, a slider from 1 to the
// tile's count. "Confirm" emits onConfirm with the chosen stack (its count the slider's value, truncated, with
// choosingAmount, else the tile's whole count); "Cancel" emits onCancel.
//
// The opener sizes, places and layers it and removes its layer in its handlers of both signals; the picker
// changes no inventory and sends no request. An opener that has no inventory yet opens it empty and fills it
// with setInventory, which drops any choice. The description is shown as given. Main thread only.

#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Encyclopedia/Encyclopedia.hpp"
#include "Graphics/TGUI/Widget/Selector.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <gui/Panel.hpp>
#include <gui/Signal.hpp>
#include <gui/SubwidgetContainer.hpp>

#include <memory>
#include <optional>

class ItemPicker : public gui::SubwidgetContainer {
public:
    using Ptr = std::shared_ptr<ItemPicker>;

    struct Settings {
        // Shows the amount slider and confirms the chosen amount.
        bool choosingAmount = false;
    };

    ItemPicker(const gui::String& description, const Inventory& inventory, Settings settings,
               const char* typeName = "ItemPicker", bool initRenderer = true);
    static Ptr create(const gui::String& description, const Inventory& inventory, Settings settings);

    gui::Signal onCancel{"onCancel"};
    gui::SignalTyped<ItemStack> onConfirm{"onConfirm"};

    // A copy of inventory, shown anew; the choice is dropped.
    void setInventory(const Inventory& inventory);

    void callbackConfirm();
    void callbackCancel();
    void callbackSelect(const ItemStack& stack);
    void loadItems();

    gui::Signal& getSignal(gui::String signalName) override;
    // Escape cancels, as "Cancel" does.
    void keyPressed(const gui::Event::KeyEvent& event) override;
    // A picker is not copied: an empty pointer.
    gui::Widget::Ptr clone() const override;

    // Read-only views for openers and tests.
    const std::optional<ItemStack>& getSelection() const { return m_selection; }
    const MyScrollablePanel::Ptr& getGrid() const { return m_sp_big; }
    const Selector::Ptr& getSelector() const { return m_selector; }
    const gui::Panel::Ptr& getAmountPanel() const { return m_panel_amount; }
    const Encyclopedia::Ptr& getEncyclopedia() const { return m_encyclopedia; }
    const ComboButton::Ptr& getButtonCancel() const { return m_btn_cancel; }
    const ComboButton::Ptr& getButtonConfirm() const { return m_btn_confirm; }

private:
    void buildAmountPanel(std::uint32_t count);

    Settings m_settings;
    Inventory m_inv;
    std::optional<ItemStack> m_selection;
    Selector::Ptr m_selector;
    MyScrollablePanel::Ptr m_sp_big;
    gui::Panel::Ptr m_panel_amount;
    Encyclopedia::Ptr m_encyclopedia;
    gui::Panel::Ptr m_panel_buttons;
    ComboButton::Ptr m_btn_cancel;
    ComboButton::Ptr m_btn_confirm;
};
