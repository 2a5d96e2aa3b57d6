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
// - `create` sends the loading requests. Every chain is owned by the panel: a released panel runs none of its
//   pending replies. onClose is emitted at most once (Escape may close it while it loads); afterwards the reply
//   handlers only enable the panel and log.
// - Replies are read whole before anything changes; a refused or unreadable load closes the panel silently, a
//   refused or unreadable action leaves it open and enabled. Counts and money are integers up to the labels: the
//   sliders' floats are truncated first, exact up to 2^24, above the local server's counts.
// - Handlers on the children hold the panel by `this` or weakly; those of the picker, the encyclopedia and the
//   dialog hold those windows weakly. Main thread only.

#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"

#include <gui/Label.hpp>
#include <gui/Signal.hpp>
#include <nlohmann/json.hpp>

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    bool handleMoney(const std::string& text);
    bool handleOffer(const std::string& text);
    bool rebuild(const nlohmann::json& offer, std::string_view route);
    void buildBuyView(const MarketRules::Offer& offer);
    void buildOwnView(const MarketRules::Offer& offer);
    void requestOwnOfferData(const ItemStack& soldIs, const std::weak_ptr<gui::Label>& lowestLabel);
    bool handleOwnStorage(const std::string& text, const ItemTypeMetaData& itmd, std::uint64_t onOffer);
    bool handleLowestPrice(const std::string& text, const std::weak_ptr<gui::Label>& lowestLabel);
    void chooseVehicle(sf::Vector2i sellerLand);
    void vehicleChosen(ItemStack vehicle, sf::Vector2i sellerLand);
    void openEncyclopedia(const ItemStack& soldIs, bool withMetaData);
    // The panel enabled again; false for a refused (toasted, or logged once closed) or unusable reply.
    bool actionAccepted(const std::string& text, std::string_view route);
    bool handlePurchase(const std::string& text, std::uint64_t askedPrice);
    // The change and the removal.
    bool handleDone(const std::string& text, std::string_view route);
    // Emits onClose unless it was already emitted.
    void close();
    std::weak_ptr<ShowOfferPanel> weakSelf();

    std::reference_wrapper<MarketPlace> m_market;
    std::uint64_t m_offerId = 0;
    std::uint64_t m_money = 0;
    // The unit price of the offer last built, kept by an empty price box.
    std::uint64_t m_unitPrice = 0;
    // onClose was emitted: the replies still pending only enable the panel and log.
    bool m_closed = false;
};
