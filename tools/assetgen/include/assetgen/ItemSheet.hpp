#pragma once

#include "assetgen/ItemList.hpp"
#include "assetgen/Raster.hpp"

#include <SFML/Graphics/Image.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace assetgen {

inline constexpr int itemCell = 96;
inline constexpr int itemColumns = 11;

// Ids the item sheet knows how to draw.
std::set<std::string> paintedItemIds();

// The 11 x 11 sheet. pictures holds the already drawn entity and vehicle pictures by path
// ("entities/chest.png"), used for the reduced drawings of kinds.
Canvas paintItemSheet(const std::vector<ItemType>& items, const std::map<std::string, sf::Image>& pictures);

} // namespace assetgen
