#pragma once

// The market's automatic-sale page: the items listed from the cloud storage, the price the automatic buyer pays
// for them, a vehicle chosen from the cloud storage with its time away, and the sale. The server values and sells;
// the page shows its answers.
//
// Contract:
// - create asks the first valuation, in a chain owned by the page that leaves the window enabled (the window
//   marks the page after create); every change of the list asks another, which supersedes the one still running,
//   through the market window's scope: the window is busy until it ends. A refused money step ends the valuation
//   before its request. The sale is an action: once the server sold, its toast, successes and tutorial action
//   happen even if the window was closed meanwhile.
// - Nothing the server would refuse for its size is sent: an item that would make the list too large for one
//   request is not added, a list given too large is not valued, and "Sell" sends nothing, each with the toast
//   asking for fewer items (StorageWidgets::fitsOneRequest).
// - The listed items live in the list "itemContainerOffer" only; the vehicle is the user data of
//   "selectedVehiclePicText". The value is unsigned 64-bit.
// - The market window holds the page in its content area; a reply finds the page only while it is shown (the
//   pickers' storage requests are owned by their picker). The pickers and the price history are children of the
//   window's scope. Main thread.

#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"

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

    // Asks the price of the listed items, the window's money first.
    void revalueItems();
    // The Sell button's action.
    void callbackSell();

    std::uint64_t getValue() const { return m_value; }

private:
    Inventory soldItems() const;
    std::optional<ItemStack> chosenVehicle() const;
    void showItems(const Inventory& items);
    void showValue(std::uint64_t value);
    void openItemPicker();
    void openVehiclePicker();
    // False: the picker stays open for another choice.
    bool chooseVehicle(ItemStack vehicle);
    void openHistory();
    void showSale(const MarketRules::SaleReply& reply);
    void firstValuation();

    std::reference_wrapper<MarketPlace> m_market;
    std::uint64_t m_value = 0;
    // Valuations asked: the first one's reply is shown only while it is the latest.
    std::uint64_t m_valuations = 0;
};
