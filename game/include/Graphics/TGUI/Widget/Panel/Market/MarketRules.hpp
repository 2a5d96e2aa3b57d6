#pragma once

// The market window's rules, without widgets: page counts and arrows, which tab buttons each page shows and
// marks, the make-offer page's checks, the readers of its replies and of the presets kept in the settings file.
// Pure functions; the window and its pages apply what they return.

#include "Item/ItemStack.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "WorldMap/BestLand.hpp"

#include <gui/String.hpp>
#include <nlohmann/json.hpp>

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WorldMap;

namespace MarketRules {

// Offers on one page of all public offers.
inline constexpr std::uint32_t kOffersPerPage = 40;
// Tiles on one row of the offer grid.
inline constexpr std::uint32_t kTilesPerRow = 10;

// The ceiling of nbTotal / 40 in single precision; at least 1.
unsigned int pageCount(std::uint64_t nbTotal);

struct Arrows {
    bool previous = false;
    bool next = false;
    bool operator==(const Arrows&) const = default;
};
// Enabled arrows on page `page` (from 0) of `count`: next is off whenever page + 1 >= count, so a page past
// the last one (offers gone meanwhile) offers no further page.
Arrows arrows(unsigned int page, unsigned int count);

// The seven tab buttons: the two tabs, then the page buttons.
enum class Tab { PublicMarket, Market, MyOffers, Demand, AutoMarket, AutoSale, AutoOffers };
enum class Page { AllOffers, Specific, MyOffers, Demand, MakeOffer, AutoSale, AutoOffers };

struct Marking {
    // Market, My offers and Demand shown; otherwise Auto sale and Help me I'm stuck !.
    bool publicPages = true;
    Tab tab = Tab::PublicMarket;
    // The page button marked, none on the make-offer page.
    std::optional<Tab> page;
};
Marking marking(Page page);
// The two tab buttons are always shown.
bool isShown(const Marking& m, Tab tab);
// Marked means disabled.
bool isMarked(const Marking& m, Tab tab);

// One offer of "/market/get_all_offers".
struct ListedOffer {
    std::uint64_t id = 0;
    ItemStack isSold;
    std::uint64_t unitPrice = 0;
};
struct AllOffers {
    std::uint64_t nbTotal = 0;
    sf::Time serverTime;
    std::vector<ListedOffer> offers;
};
// The whole reply object; throws (Reply::Malformed, an unknown item id) on anything missing or mistyped.
AllOffers readAllOffers(const nlohmann::json& body);

// A price typed in the box: an unsigned 32-bit number, 0 for an empty text or one that is not such a number
// (beyond 4294967295 included: it is never narrowed).
std::uint32_t readPrice(const gui::String& text);
// The first failing check of putting on the market, as a text id, or none.
std::optional<std::string> putOnMarketFault(bool hasStack, const gui::String& priceText);
// The same for saving a preset: the name first.
std::optional<std::string> savePresetFault(bool hasStack, const gui::String& presetName, const gui::String& priceText);

// A preset of the settings file: {"name", "item", "price"}.
struct Preset {
    std::string name;
    ItemStack item;
    std::uint64_t price = 0;
};
nlohmann::json presetJson(const std::string& name, const ItemStack& item, std::uint32_t price);
// A row of the presets list: its button text ("?" without a readable name) and the preset, none when the entry
// cannot be read (not an object, no text "name", an "item" that is no stack, a "price" that is no unsigned
// integer).
struct PresetRow {
    std::string label;
    std::optional<Preset> preset;
};
PresetRow readPreset(const nlohmann::json& entry);
// A row built from `copy` at `index` may act only while the array still holds an equal entry there.
bool rowIsCurrent(const nlohmann::json& presets, std::size_t index, const nlohmann::json& copy);

// The buyer's land, the path from it to the seller's land, the one-way time.
using BestRoute = LandRoute;
// The world map's best-land rule over the player's lands, each asked for its route to `sellerLand` with `vehicle`.
std::optional<BestRoute> bestLand(WorldMap& worldMap, sf::Vector2i sellerLand, const ItemTypeMetaData& vehicle);

// A typed amount as a signed 64-bit number: one beyond the range counts as the range's end, never as 0; an empty
// text, a lone sign or a text that is no integer counts as 0.
std::int64_t readAmount(const gui::String& text);

} // namespace MarketRules
