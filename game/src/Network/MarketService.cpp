/*
 * Builds the JSON bodies of the market routes and posts them through Network::sendGame, each call
 * returning a pending response whose reply is decoded elsewhere. Single-value requests send the
 * bare value, while requests with several values send an object with named keys. Buying one offer
 * and buying several share purchaseJson, so both describe a purchase with the same keys. Amounts,
 * prices and travel times go out as the caller gives them, with no check or calculation here.
 */
#include "Network/MarketService.hpp"

#include "Network/GameClient.hpp"
#include "Send.hpp"
#include "Utils/jsonConverter.hpp"

#include <nlohmann/json.hpp>

namespace MarketService {
namespace {

using nlohmann::json;

// Starts from an explicit array, so an empty path is sent as [] and not as null, which a
// default-built json would give.
json pathJson(const std::vector<sf::Vector2i>& path) {
    json out = json::array();
    for (const auto& coo : path)
        out.push_back(coo);
    return out;
}

// Both acceptOffer and acceptMultiOffers rely on these keys, so a renamed key changes the two
// requests together. The price sent is the one for the whole purchase, unlike the "unit_price" of
// putOnMarket.
json purchaseJson(const DataAcceptOffer& d) {
    return json{{"id_offer", d.idOffer},
                {"buyer_land", d.buyerLand},
                {"one_way_travel_time", d.oneWayTravelTime},
                {"vehicle", d.vehicle},
                {"path", pathJson(d.indexPath)},
                {"amount_bought", d.amountBought},
                {"asked_total_price", d.askedPrice}};
}

} // namespace

http::PendingResponse getMoney() {
    return Network::sendGame(kGetMoney);
}

http::PendingResponse getAllOffers(unsigned int startIndex, unsigned int nbOfferRequested) {
    return Network::sendGame(kGetAllOffers, json{{"start_index", startIndex}, {"nb_requested", nbOfferRequested}});
}

http::PendingResponse getOwnedWaitingOffers() {
    return Network::sendGame(kGetOwnedWaitingOffers);
}

http::PendingResponse getOffer(std::uint64_t idOffer) {
    return Network::sendGame(kGetOffer, json(idOffer));
}

http::PendingResponse setPublicDemand(const ItemTypeMetaData& itmd) {
    return Network::sendGame(kSetPublicDemand, json(itmd));
}

http::PendingResponse getPublicDemand() {
    return Network::sendGame(kGetPublicDemand);
}

http::PendingResponse getPricesAndOffersFor(unsigned int startIndex, unsigned int nbOfferRequested,
                                            const ItemTypeMetaData& itmd) {
    return Network::sendGame(kGetPricesAndOffersFor,
                             json{{"start_index", startIndex}, {"nb_requested", nbOfferRequested}, {"itmd", itmd}});
}

http::PendingResponse getPriceHistory() {
    return Network::sendGame(kGetPriceHistory);
}

http::PendingResponse getLowestPublicMarketPrice(const ItemTypeMetaData& itmd) {
    return Network::sendGame(kGetLowestPublicMarketPrice, json(itmd));
}

// The inventory itself is the whole body, with no key around it, unlike the "inv_sold" entry in
// sellToNPCBody.
json autoMarketPriceBody(const Inventory& inv) {
    return json(inv);
}

http::PendingResponse getAutoMarketPrice(const Inventory& inv) {
    return Network::sendGame(kGetAutoMarketPrice, autoMarketPriceBody(inv));
}

http::PendingResponse putOnMarket(ItemStack is, std::uint64_t price, sf::Vector2i sellerLand) {
    return Network::sendGame(kPutOnMarket, json{{"is_sold", is}, {"unit_price", price}, {"seller_land", sellerLand}});
}

http::PendingResponse removeFromMarket(std::uint64_t idOffer) {
    return Network::sendGame(kRemoveFromMarket, json(idOffer));
}

// nbAdded is signed, so the request can carry a negative change, while the new unit price can't be
// negative.
http::PendingResponse changeOffer(std::uint64_t idOffer, int nbAdded, unsigned int newUnitPrice) {
    return Network::sendGame(kChangeOffer,
                             json{{"id_offer", idOffer}, {"nb_added", nbAdded}, {"new_unit_price", newUnitPrice}});
}

http::PendingResponse acceptOffer(std::uint64_t idOffer, sf::Vector2i buyerLand, sf::Time oneWayTravelTime,
                                  ItemStack vehicle, std::vector<sf::Vector2i> indexPath, unsigned int amountBought,
                                  std::uint64_t askedPrice) {
    // The values are matched to the members by position, so this order must follow the declaration
    // of DataAcceptOffer. The vehicle and the path are taken by value and moved in, which spares a
    // second copy.
    const DataAcceptOffer d{idOffer,      buyerLand, oneWayTravelTime, std::move(vehicle), std::move(indexPath),
                            amountBought, askedPrice};
    return Network::sendGame(kAcceptOffer, purchaseJson(d));
}

// Each purchase becomes one element in the order of the input. Two purchases give {"data_offers":
// [first, second]}, and an empty list still gives an empty array under that key.
json acceptMultiOffersBody(const std::vector<DataAcceptOffer>& dataAcceptsOffers) {
    json offers = json::array();
    for (const auto& d : dataAcceptsOffers)
        offers.push_back(purchaseJson(d));
    return json{{"data_offers", std::move(offers)}};
}

http::PendingResponse acceptMultiOffers(const std::vector<DataAcceptOffer>& dataAcceptsOffers) {
    return Network::sendGame(kAcceptMultiOffers, acceptMultiOffersBody(dataAcceptsOffers));
}

http::PendingResponse acceptNPCOffer(ItemStack boughtIs, unsigned int price) {
    return Network::sendGame(kAcceptNpcOffer, json{{"is_bought", boughtIs}, {"price", price}});
}

json sellToNPCBody(const Inventory& soldInv, const ItemStack& vehicle, std::uint64_t askedPrice,
                   sf::Time fullTravelTime) {
    return json{{"inv_sold", soldInv},
                {"vehicle", vehicle},
                {"asked_total_price", askedPrice},
                {"full_travel_time", fullTravelTime}};
}

http::PendingResponse sellToNPC(const Inventory& soldInv, const ItemStack& vehicle, std::uint64_t askedPrice,
                                sf::Time fullTravelTime) {
    return Network::sendGame(kSellToNpc, sellToNPCBody(soldInv, vehicle, askedPrice, fullTravelTime));
}

} // namespace MarketService
