#pragma once

// The market's automatic-sale page: the items listed from the cloud storage, the price the automatic buyer pays
// for them, a vehicle chosen from the cloud storage with its time away, and the sale. The server values and sells;
// the page shows its answers.
//
// Contract:
// - create asks the first valuation; every change of the list asks another. While a valuation or a sale is pending
//   the page asks its window to disable itself (onAskEnabled false), and the reply enables it first, whatever it
//   holds. A refused money step ends the valuation before its reply: the window applies its marking again.
// - The listed items live in the list "itemContainerOffer" only; the vehicle is the user data of
//   "selectedVehiclePicText". The value is unsigned 64-bit.
// - Chains are owned by the page (the pickers' storage requests by their picker): a released page runs no further
//   step. The market window holds the page in its content area. Main thread.

#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

#include <gui/Signal.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class ItemPicker;
class MarketPlace;

class MakeAutoSell : public CloseableGroup {
public:
    using Ptr = std::shared_ptr<MakeAutoSell>;

    MakeAutoSell(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet,
                 const char* typeName = "MakeAutoSell", bool initRenderer = true);
    ~MakeAutoSell() override;
    static Ptr create(std::reference_wrapper<MarketPlace> market, const Inventory& invAlreadySet);

    gui::Signal& getSignal(gui::String signalName) override;

    // Asks the price of the listed items, the window's money first.
    void revalueItems();
    // The Sell button's action.
    void callbackSell();

    std::uint64_t getValue() const { return m_value; }

    gui::SignalBool onAskEnabled{"onAskEnabled"};

private:
    Inventory soldItems() const;
    std::optional<ItemStack> chosenVehicle() const;
    void showItems(const Inventory& items);
    void showValue(std::uint64_t value);
    void openItemPicker();
    void openVehiclePicker();
    void chooseVehicle(const std::shared_ptr<ItemPicker>& picker, ItemStack vehicle);
    void openHistory();
    bool handleValue(const std::string& text);
    bool handleSale(const Inventory& sold, const std::string& text);
    std::weak_ptr<MakeAutoSell> weakSelf();

    std::reference_wrapper<MarketPlace> m_market;
    std::uint64_t m_value = 0;
};
