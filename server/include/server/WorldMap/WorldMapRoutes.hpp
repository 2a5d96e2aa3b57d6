#pragma once

#include "server/Game/Routes.hpp"

#include <vector>

namespace server::worldmap {

// The "/world_map/" routes.
void addWorldMapRoutes(std::vector<game::Route>& table);

} // namespace server::worldmap
