#pragma once

// The window of one public offer. It fetches the player's money, then the offer, and builds one of two views:
// - the buy view, for another player's offer: an amount with its total and the player's money, a vehicle from the
//   cloud storage with the fastest route from the player's lands drawn on the world map, and "Buy";
// - the own-offer view: items added from the cloud storage or withdrawn, a new unit price beside the lowest public
//   one, "Set changes" and "Remove from market".
//
// Contract:
// - The market window's pages create it, size, place and layer it, and remove its layer on onClose (then show
//   their page again, so money and storage are fetched anew) or on onRequestSpecificMarket. The panel never changes
//   money or storage on the client.
// - `create` makes its scope (Graphics/WindowScope.hpp) and sends the loading requests; the panel is disabled
//   until each request ends, however it ends. Closed, it runs none of its plain replies. The purchase, the change
//   and the removal are actions owned by the market window: closed while one runs (Escape, the close button), the
//   panel still has its reply read, its refusal toasted and a purchase's success, tutorial step and route cleared.
// - Replies are read whole before anything changes; a refused or unreadable load closes the panel silently, a
//   refused or unreadable action leaves it open. Counts and money are integers up to the labels: the sliders'
//   floats are truncated first, exact up to 2^24, above the local server's counts.
// - Its widgets are named (the tests and the actions find them by name). The vehicle picker, the encyclopedia and
//   the warning dialog are its child windows: they close with it. Main thread only.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Graphics/WindowScope.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <gui/Signal.hpp>
#include <nlohmann/json.hpp>

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

class MarketPlace;

class ShowOfferPanel : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<ShowOfferPanel>;

    ShowOfferPanel(std::reference_wrapper<MarketPlace> market, std::uint64_t offerId,
                   const char* typeName = "ShowOfferPanel", bool initRenderer = true);
    ~ShowOfferPanel() override;
    static Ptr create(std::reference_wrapper<MarketPlace> market, std::uint64_t offerId);

    // Every child, the close button included; the panel's own flag stays.
    void setEnabled(bool enabled) override;
    gui::Signal& getSignal(gui::String signalName) override;

    // Reads every key of the offer first and changes nothing when one fails (false, logged); otherwise rebuilds
    // the view and returns true.
    bool buildGui(const nlohmann::json& offer);

    void callbackBuy(std::uint64_t sellerId, sf::Vector2i sellerLand, const ItemStack& soldIs, std::uint64_t unitPrice);
    void callbackSetChanges();
    void callbackRemoveFromMarket();

    gui::SignalTyped<ItemTypeMetaData> onRequestSpecificMarket{"onRequestSpecificMarket"};

private:
    void load();
    void askOffer();
    // Rebuilds the view of `offer`; widgets added while a request runs are disabled with the rest.
    void show(const MarketRules::Offer& offer);
    void buildBuyView(const MarketRules::Offer& offer);
    void buildOwnView(const MarketRules::Offer& offer);
    // Adds the view's widgets in order, each with its name.
    void addNamed(std::initializer_list<std::pair<gui::Widget::Ptr, const char*>> widgets);
    void requestOwnOfferData(const ItemStack& soldIs);
    void askLowestPrice(const ItemTypeMetaData& itmd);
    void chooseVehicle(sf::Vector2i sellerLand);
    void vehicleChosen(ItemStack vehicle, sf::Vector2i sellerLand);
    void openEncyclopedia(const ItemStack& soldIs, bool withMetaData);
    // The change and the removal: accepted, the panel closes.
    void askOwnOfferAction(std::string_view route, std::function<http::PendingResponse()> send);

    std::reference_wrapper<MarketPlace> m_market;
    std::uint64_t m_offerId = 0;
    std::uint64_t m_money = 0;
    // The unit price of the offer last built, kept by an empty price box.
    std::uint64_t m_unitPrice = 0;
    std::unique_ptr<WindowScope> m_scope;
};
