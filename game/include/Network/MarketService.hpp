#pragma once

// The game server's "/market/" routes. Money, totals and asked prices are unsigned 64-bit from the
// caller to the wire; "nb_added" stays signed.

#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "http/AsyncResponse.hpp"

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <vector>

namespace MarketService {

// One element of "data_offers": the purchase of one offer.
struct DataAcceptOffer {
    std::uint64_t idOffer = 0;
    sf::Vector2i buyerLand;
    sf::Time oneWayTravelTime;
    ItemStack vehicle;
    std::vector<sf::Vector2i> indexPath;
    std::uint32_t amountBought = 0;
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
http::PendingResponse acceptOffer(std::uint64_t idOffer, sf::Vector2i buyerLand, sf::Time oneWayTravelTime,
                                  ItemStack vehicle, std::vector<sf::Vector2i> indexPath, unsigned int amountBought,
                                  std::uint64_t askedPrice);
http::PendingResponse acceptMultiOffers(const std::vector<DataAcceptOffer>& dataAcceptsOffers);
http::PendingResponse acceptNPCOffer(ItemStack boughtIs, unsigned int price);
http::PendingResponse sellToNPC(const Inventory& soldInv, const ItemStack& vehicle, std::uint64_t askedPrice,
                                sf::Time fullTravelTime);

} // namespace MarketService
