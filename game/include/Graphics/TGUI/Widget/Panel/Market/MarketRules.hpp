#pragma once

// The market window's rules, without widgets: page counts and arrows, which tab buttons each page shows and
// marks, the make-offer page's checks, the readers of its replies and of the presets kept in the settings file;
// the purchase window's checks and totals, the automatic sale's checks and successes, the price history's chart.
// Pure functions; the window and its pages apply what they return.

#include "Item/CloudStorage.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Item/ItemTypeMetaData.hpp"
#include "Item/MetaDataItem.hpp"
#include "WorldMap/BestLand.hpp"

#include <ecs/registry.hpp>

#include <gui/String.hpp>
#include <nlohmann/json.hpp>

#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ItemType;
class VehicleType;
class WorldMap;

namespace MarketRules {

// Offers on one page of all public offers.
inline constexpr std::uint32_t kOffersPerPage = 40;
// Tiles on one row of the offer grid.
inline constexpr std::uint32_t kTilesPerRow = 10;

// The ceiling of nbTotal / 40, at least 1 and at most the pages whose first offer's index fits in 32 bits
// (107 374 183), so every page it counts can be asked for.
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
// The whole reply object; throws (Reply::Malformed, an unknown item id) on anything missing or mistyped, and on
// more offers than one page holds.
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

// The market pages: search, choosers, own offers, demand, starter offers.

// The search page's chart axes for a price history: x from 0 to n by n, y from 0 to 1.1 x the highest value by a
// tenth of that; 0-10 by 1 and 0-10 by 10 without history. A history of zeros gives a y step of 0.
struct ChartAxes {
    float xMin = 0, xMax = 10, yMin = 0, yMax = 10, xStep = 1, yStep = 10;
    bool operator==(const ChartAxes&) const = default;
};
ChartAxes chartAxes(const std::vector<float>& history);

// The chart in its canvas: 90 % of each side, at least 100 pixels, centred (overflowing a small canvas).
struct ChartPlace {
    sf::Vector2f size;
    sf::Vector2f position;
    bool operator==(const ChartPlace&) const = default;
};
ChartPlace chartPlace(sf::Vector2f canvas);

// Grids of square tiles in an area: `perRow` tiles a row, margins of 2 % of the width between columns and of the
// height between rows. The order book has 4 a row, the demand page 10.
inline constexpr std::uint32_t kBookTilesPerRow = 4;
inline constexpr std::uint32_t kDemandTilesPerRow = 10;
inline constexpr float kGridMargin = 0.02f;
// A tile's side as a fraction of the area's width.
float tileWidthFraction(std::uint32_t perRow);
// The top-left corner of tile `i`, in pixels of an area of that size.
sf::Vector2f tilePosition(sf::Vector2f area, std::size_t i, std::uint32_t perRow);

// One offer of "/market/get_prices_and_offers_for".
struct SearchOffer {
    std::uint64_t id = 0;
    std::uint64_t sellerId = 0;
    sf::Vector2i sellerLand;
    ItemStack isSold;
    std::uint64_t unitPrice = 0;
};
struct SearchReply {
    sf::Time serverTime;
    std::uint32_t nbTotal = 0;
    std::vector<float> history;
    std::vector<SearchOffer> offers;
};
// The whole reply object; throws (Reply::Malformed, an unknown item id) on anything missing or mistyped, and on more
// than kMaxOffersPerPage offers (Utils/InputBounds.hpp, the page asked for).
SearchReply readSearch(const nlohmann::json& body);
// The items of other players than `playerId`.
std::uint64_t buyableCount(const std::vector<SearchOffer>& offers, std::uint64_t playerId);

// What buying `amount` takes from each offer: (index in the list, items), in list order, the player's own offers
// passed over, each taking what it can until nothing remains. None when the offers cannot cover the amount.
struct Supply {
    std::uint64_t sellerId = 0;
    std::uint32_t nb = 0;
};
struct Take {
    std::size_t index = 0;
    std::uint32_t nb = 0;
    bool operator==(const Take&) const = default;
};
std::optional<std::vector<Take>> selectPurchase(const std::vector<Supply>& offers, std::uint64_t playerId,
                                                std::uint64_t amount);

// The amount box's text rule against the slider's bounds and value: the text to write instead (the bound it
// passed), and the value to give the slider when the number differs from it. The text is read saturating, so a
// number too long for any integer counts as beyond the maximum; an empty text counts as 0.
struct AmountFix {
    std::optional<std::string> text;
    std::optional<std::uint64_t> value;
    bool operator==(const AmountFix&) const = default;
};
AmountFix searchAmountRule(const gui::String& text, std::uint64_t minimum, std::uint64_t maximum, std::uint64_t value);

// The three choosers of the advanced search and their rows: "None" first (no item type), then one row per element
// of allPresetEntities, allSkins or allDyes that has an item in the catalogue, in that order. `element` is the
// index in that list.
enum class Chooser { EntityTarget, Skin, Dye };
struct ChooserRow {
    std::shared_ptr<const ItemType> it;
    std::size_t element = 0;
};
std::vector<ChooserRow> chooserRows(Chooser chooser);
// Sets the chooser's own part from a row, or clears it for "None"; the other parts stay.
void applyChoice(MetaDataItem& md, Chooser chooser, const ChooserRow& row);

// One offer of "/market/get_owned_waiting_offers".
struct OwnOffer {
    std::uint64_t id = 0;
    std::uint64_t unitPrice = 0;
    sf::Vector2i sellerLand;
    ItemStack isSold;
};
// The readable offers in reply order, an element lacking a key or mistyped skipped; throws (Reply::Malformed)
// when the body has no "offers" array or more than kMaxOpenOffers of them (Utils/InputBounds.hpp).
std::vector<OwnOffer> readOwnOffers(const nlohmann::json& body);

// "public_demand" whole; throws on any element that is no item of the catalogue, and on more than kMaxDemandList.
std::vector<ItemTypeMetaData> readDemand(const nlohmann::json& body);

// The six starter offers at that money: one unsalable item each, the first four at min(100, money), the last two
// at 300.
struct StarterOffer {
    ItemStack stack;
    std::uint32_t price = 0;
};
std::vector<StarterOffer> starterOffers(std::uint64_t money);
// Whether the current land already holds what the offer places: an entity of that kind (previews included), or
// the same item (its metadata included) in a container. Items that place nothing never count. Other lands are
// not looked at.
bool alreadyOnLand(const ecs::registry& reg, const ItemTypeMetaData& offered);

// The offer panel: the offer it reads, the purchase's total and stacks, and the own-offer view's amount, range and
// price. Counts and money are integers throughout; the sliders' floats are truncated first.

// An offer of "/market/get_offer", also a purchase's "new_offer".
struct Offer {
    sf::Vector2i sellerLand;
    std::uint64_t sellerId = 0;
    ItemStack soldIs;
    std::uint64_t unitPrice = 0;
    sf::Time serverTime;
    sf::Time lastUpdate;
    std::string sellerPseudo;
};
// Every key first; throws (Reply::Malformed, an unknown item id) on anything missing or mistyped, a unit price above
// 4294967295 included.
Offer readOffer(const nlohmann::json& offer);

// A slider's value as a whole number: truncated toward zero, NaN as 0.
std::int64_t truncated(float value);
// The asked total of a purchase: the exact product, saturated at the largest u64 (never reached by u32 factors).
std::uint64_t totalPrice(std::uint64_t unitPrice, std::uint64_t amount);
// The stacks `amount` items fill: the ceiling of amount / maxStack in integers; a maximum of 0 counts as 1.
std::uint64_t stacksFilled(std::uint64_t amount, std::uint32_t maxStack);
// |ax - bx| + |ay - by| without wrapping.
std::uint64_t landDistance(sf::Vector2i a, sf::Vector2i b);

// The items of exactly `itmd` (same type and metadata, no unsalable mark) available at `serverTime`, summed.
std::uint64_t storageCount(const CloudStorage& storage, sf::Time serverTime, const ItemTypeMetaData& itmd);

// The own-offer slider: from minus the count on offer to the count in storage, within i32 ("nb_added" is i32).
struct AmountRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    bool operator==(const AmountRange&) const = default;
};
AmountRange ownOfferRange(std::uint64_t onOffer, std::uint64_t inStorage);

// The amount box's text against the slider: `nb` is readAmount's value; `text` the end of the range the box is
// rewritten to when nb lies beyond it; `setsSlider` whether nb differs from the slider's value.
struct AmountOutcome {
    std::int64_t nb = 0;
    std::optional<std::int64_t> text;
    bool setsSlider = false;
    bool operator==(const AmountOutcome&) const = default;
};
AmountOutcome amountRule(const gui::String& text, std::int64_t minimum, std::int64_t maximum, std::int64_t value);

// The new unit price of "Set changes": an empty or blank box keeps `current`; a whole number from 1 to 4294967295
// is taken; anything else is refused (none).
std::optional<std::uint32_t> newUnitPrice(const gui::String& text, std::uint32_t current);

// Buying several offers, selling to the automatic buyer, the price history.

// Totals at or below which no success is reported.
inline constexpr std::uint64_t kNoSuccessUpTo = 9999;
// The automatic buyer's distance, in pixels: a vehicle is away for its time per pixel times this.
inline constexpr float kPxlToSellNPC = 1000.f;

// One row of the purchase window: the offer, the amount taken from it at the price shown when it was chosen,
// and the player's choices (a land and route once a vehicle has one).
struct BuyOffer {
    std::uint64_t idOffer = 0;
    ItemStack isSold;
    std::uint64_t unitPrice = 0;
    sf::Vector2i buyerLand;
    sf::Time oneWayTravelTime;
    std::optional<std::vector<sf::Vector2i>> indexPath;
    std::optional<ItemStack> vehicle;
};

struct PurchaseTotal {
    std::uint64_t amount = 0;
    std::uint64_t price = 0;
    // price / amount, 0 for no item.
    double average = 0.0;
};
// The total line over the rows' own unit prices; the sums saturate as totalPrice does.
PurchaseTotal purchaseTotal(const std::vector<BuyOffer>& rows);

struct Purchase {
    // The text id of the first failing row, or none and the request's elements, one per row.
    std::optional<std::string> fault;
    std::vector<MarketService::DataAcceptOffer> offers;
    std::uint64_t askedTotalPrice = 0;
};
// The Buy checks, row by row: a vehicle, of a vehicle kind, carrying the row's stacks, with a route; then the request
// within the server's bound on a body (long routes to many sellers may pass it).
Purchase purchase(const std::vector<BuyOffer>& rows);

// One reply of "/market/get_offer" without its stack, the reader of readOffer's other keys; throws (Reply::Malformed)
// on anything missing or mistyped, a unit price above 4294967295 included.
struct OfferDetails {
    sf::Vector2i sellerLand;
    std::uint64_t sellerId = 0;
    std::uint64_t unitPrice = 0;
    std::string sellerPseudo;
    sf::Time serverTime;
    sf::Time lastUpdate;
};
OfferDetails readOfferDetails(const nlohmann::json& body);
// How long ago the offer was last updated, as its panel and the purchase rows show it: the difference saturates, so
// any two times a reply gives make a text.
std::string lastUpdateText(sf::Time serverTime, sf::Time lastUpdate);

// The vehicle's time away on a sale to the automatic buyer, at its quality (none: the base one).
sf::Time fullTravelTime(const VehicleType& vehicle, const ItemStack& vehicleStack);
// The first failing check of a sale, as a text id, or none.
std::optional<std::string> saleFault(const Inventory& soldItems, const std::optional<ItemStack>& vehicle);
// The successes a sale of `soldItems` at `value` earns, in the order they are reported. An outfit whose items the
// catalogue lacks is not checked (a Warning).
std::vector<std::string> saleSuccesses(const Inventory& soldItems, std::uint64_t value);

// The replies the market's windows read for one value; each throws (Reply::Malformed) on a body that is no object or
// lacks its key or mistypes it.
// "/market/get_money": the player's money.
std::uint64_t readMoney(const Reply::Body& body);
// "/market/get_lowest_public_market_price": the lowest unit price on offer, none (null) without an offer.
std::optional<std::uint64_t> readLowestPrice(const Reply::Body& body);
// The line the offer pages show for it, in the game's language: the price, or the word for none.
std::string lowestPriceText(std::optional<std::uint64_t> lowest);
// "/market/get_auto_market_price": what the automatic buyer pays for the items asked.
std::uint64_t readAutoPrice(const Reply::Body& body);
// "/market/accept_offer": done (an empty body, or an object without "new_offer"), or the offer as the server changed
// it before the purchase (readOffer's rules).
std::optional<Offer> readPurchase(const Reply::Body& body);
// "/market/put_on_market": done (an empty body or an object), with the success it achieved when "success_achieved"
// is a text; any other "success_achieved" is logged and ignored.
std::optional<std::string> readPutOnMarket(const Reply::Body& body);

// The reader of a route that only says done, for a window's scope (which keeps refusals and broken JSON): true for
// an empty body or an object; throws Reply::Malformed for other JSON.
bool acceptedBody(const Reply::Body& body);

// A reply of "/market/sell_to_npc".
struct SaleReply {
    enum class Kind {
        Sold,     // an empty body, or JSON without "error" and "new_price" (null and arrays included)
        NewPrice, // {"new_price": n}: no sale, the price changed
        Refused,  // {"error": id}
        Unusable, // anything else; logged
    };
    Kind kind = Kind::Sold;
    std::uint64_t newPrice = 0;
    std::string detail;
};
SaleReply readSale(const std::string& text);
SaleReply readSale(const Reply::Body& body);

// The values of "/market/get_price_history" by item type. Keys naming no item type are skipped; so are values
// that are no number, with a Warning. Throws (Reply::Malformed) unless the body is an object holding the three
// objects.
struct PriceHistory {
    std::unordered_map<std::shared_ptr<const ItemType>, std::vector<float>> history;
    std::unordered_map<std::shared_ptr<const ItemType>, float> current;
    std::unordered_map<std::shared_ptr<const ItemType>, float> base;
};
PriceHistory readPriceHistory(const nlohmann::json& body);

// The chart of one item type: its past values at 0, 1, …, then its current value; the x axis over the points in
// one step, the y axis from 0.2 to 5.5 times the base value in ten steps. A type missing from a map reads as no
// history, a current value of 0, a base of 0.
struct PriceChart {
    std::vector<sf::Vector2f> points;
    float xmin = 0.f;
    float xmax = 0.f;
    float ymin = 0.f;
    float ymax = 0.f;
    float xstep = 0.f;
    float ystep = 0.f;
};
PriceChart priceChart(const PriceHistory& values, const std::shared_ptr<const ItemType>& itemType);
// The chart's dimension on a canvas of that size: at least 100 × 100.
sf::Vector2f chartDimension(sf::Vector2f canvasSize);

} // namespace MarketRules
