#pragma once

// A market purchase as the end-to-end programs make it: one item of the first offer of a seller that the buyer's
// money covers, carried by the starter van along the route the client chose.

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Network/MarketService.hpp"
#include "WorldMap/BestLand.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace worldmap_test {

inline ItemTypeMetaData starterVan() {
    return ItemTypeMetaData(DataLoader::tryGetItemTypeFromVehicleType(DataLoader::getVehicleType(VehicleEnum::VAN)));
}

// In the order of "/market/get_all_offers"'s "offers".
inline std::optional<nlohmann::json> firstOfferUnder(const nlohmann::json& offers, std::uint64_t sellerId,
                                                     std::uint64_t money) {
    for (const nlohmann::json& offer : offers.at("offers"))
        if (offer["seller_id"] == sellerId && offer["unit_price"].get<std::uint64_t>() <= money)
            return offer;
    return std::nullopt;
}

inline MarketService::DataAcceptOffer oneItemByVan(const nlohmann::json& offer, const LandRoute& route) {
    MarketService::DataAcceptOffer purchase;
    purchase.idOffer = offer["id"].get<std::uint64_t>();
    purchase.buyerLand = route.land;
    purchase.oneWayTravelTime = route.oneWay;
    purchase.vehicle = ItemStack(starterVan(), 1);
    purchase.indexPath = route.path;
    purchase.amountBought = 1;
    purchase.askedPrice = offer["unit_price"].get<std::uint64_t>();
    return purchase;
}

} // namespace worldmap_test
