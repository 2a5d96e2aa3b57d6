#pragma once

#include "server/Game/Routes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace server::market {

// The "/market/" routes.
void addMarketRoutes(std::vector<game::Route>& table);
// accept_offer and accept_multi_offers.
void addPurchaseRoutes(std::vector<game::Route>& table);
// accept_npc_offer: the six fixed starter offers.
void addStarterRoutes(std::vector<game::Route>& table);
// The automatic buyer: quotes, sales and the price history.
void addAutoBuyerRoutes(std::vector<game::Route>& table);

// Records a success of the data files as achieved by the caller (once).
void recordAchieved(RequestContext& rc, const char* successId);

// The automatic buyer's current unit price of an item, nothing when it is unsalable.
std::optional<uint64_t> currentUnitPrice(RequestContext& rc, const std::string& key);

} // namespace server::market
