#pragma once

#include "Game/Routes.hpp"

#include <vector>

namespace server::market {

// The "/market/" routes.
void addMarketRoutes(std::vector<game::Route>& table);
// accept_offer and accept_multi_offers.
void addPurchaseRoutes(std::vector<game::Route>& table);
// accept_npc_offer: the six fixed starter offers.
void addStarterRoutes(std::vector<game::Route>& table);

} // namespace server::market
