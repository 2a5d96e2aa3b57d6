/*
 * Posts the requests for offers, prices, public demand and NPC trades, and hands back a pending
 * response for each. The caller adds that response to a LinkedRequests chain with the callback
 * that reads the reply, and GameClient polls it frame by frame. GameClient::post uses the
 * signed-in header as it stands at the call, so the player must be signed in by then.
 */
#pragma once

// The game server's "/market/" routes. Money, totals and asked prices are unsigned 64-bit from the
// caller to the wire; "nb_added" stays signed.

#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "http/AsyncResponse.hpp"

#include <SFML/System/Time.hpp>
#include <nlohmann/json_fwd.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <vector>

namespace MarketService {

// The routes, as the server names them.
inline constexpr const char kGetMoney[] = "/market/get_money";
inline constexpr const char kGetAllOffers[] = "/market/get_all_offers";
inline constexpr const char kGetOwnedWaitingOffers[] = "/market/get_owned_waiting_offers";
inline constexpr const char kGetOffer[] = "/market/get_offer";
inline constexpr const char kSetPublicDemand[] = "/market/set_public_demand";
inline constexpr const char kGetPublicDemand[] = "/market/get_public_demand";
inline constexpr const char kGetPricesAndOffersFor[] = "/market/get_prices_and_offers_for";
inline constexpr const char kGetPriceHistory[] = "/market/get_price_history";
inline constexpr const char kGetLowestPublicMarketPrice[] = "/market/get_lowest_public_market_price";
inline constexpr const char kGetAutoMarketPrice[] = "/market/get_auto_market_price";
inline constexpr const char kPutOnMarket[] = "/market/put_on_market";
inline constexpr const char kRemoveFromMarket[] = "/market/remove_from_market";
inline constexpr const char kChangeOffer[] = "/market/change_offer";
inline constexpr const char kAcceptOffer[] = "/market/accept_offer";
inline constexpr const char kAcceptMultiOffers[] = "/market/accept_multi_offers";
inline constexpr const char kAcceptNpcOffer[] = "/market/accept_npc_offer";
inline constexpr const char kSellToNpc[] = "/market/sell_to_npc";

// One element of "data_offers": the purchase of one offer.
struct DataAcceptOffer {
    // The members follow the order of acceptOffer's parameters, so a positional initialiser lists
    // the same values; a member inserted in the middle would shift them.
    std::uint64_t idOffer = 0;
    sf::Vector2i buyerLand;
    sf::Time oneWayTravelTime;
    ItemStack vehicle;
    std::vector<sf::Vector2i> indexPath;
    std::uint32_t amountBought = 0;
    // 64 bits carry 5,000,000,000 whole, where 32 bits would wrap it to 705,032,704. A caller that
    // multiplies two 32-bit values must widen one first.
    std::uint64_t askedPrice = 0;
};

http::PendingResponse getMoney();
http::PendingResponse getAllOffers(unsigned int startIndex, unsigned int nbOfferRequested);
http::PendingResponse getOwnedWaitingOffers();
http::PendingResponse getOffer(std::uint64_t idOffer);
http::PendingResponse setPublicDemand(const ItemTypeMetaData& itmd);
http::PendingResponse getPublicDemand();
http::PendingResponse getPricesAndOffersFor(unsigned int startIndex, unsigned int nbOfferRequested,
                                            const ItemTypeMetaData& itmd);
http::PendingResponse getPriceHistory();
http::PendingResponse getLowestPublicMarketPrice(const ItemTypeMetaData& itmd);
http::PendingResponse getAutoMarketPrice(const Inventory& inv);
http::PendingResponse putOnMarket(ItemStack is, std::uint64_t price, sf::Vector2i sellerLand);
http::PendingResponse removeFromMarket(std::uint64_t idOffer);
http::PendingResponse changeOffer(std::uint64_t idOffer, int nbAdded, unsigned int newUnitPrice);
// Dropping the chain or losing its owner doesn't cancel a request in flight, so the purchase may
// still be made when no callback is left to hear of it.
http::PendingResponse acceptOffer(std::uint64_t idOffer, sf::Vector2i buyerLand, sf::Time oneWayTravelTime,
                                  ItemStack vehicle, std::vector<sf::Vector2i> indexPath, unsigned int amountBought,
                                  std::uint64_t askedPrice);
// One request carries the whole selection, so one reply answers for all its purchases.
http::PendingResponse acceptMultiOffers(const std::vector<DataAcceptOffer>& dataAcceptsOffers);
http::PendingResponse acceptNPCOffer(ItemStack boughtIs, unsigned int price);
http::PendingResponse sellToNPC(const Inventory& soldInv, const ItemStack& vehicle, std::uint64_t askedPrice,
                                sf::Time fullTravelTime);

// The bodies that grow with the player's selection, as the functions above send them, for a check of their size
// before sending.
nlohmann::json autoMarketPriceBody(const Inventory& inv);
nlohmann::json acceptMultiOffersBody(const std::vector<DataAcceptOffer>& dataAcceptsOffers);
// Takes the same arguments as sellToNPC; measure the text dumpBody makes of the result, with the
// very values that will be sent.
nlohmann::json sellToNPCBody(const Inventory& soldInv, const ItemStack& vehicle, std::uint64_t askedPrice,
                             sf::Time fullTravelTime);

} // namespace MarketService
