/*
 * Holds the market's decisions apart from its widgets: which tabs a page shows, how typed text
 * becomes an amount or a price, how offers are chosen and checked, and how tiles and charts are
 * laid out. The read… functions turn server JSON into plain structs through the Reply helpers.
 * Some refuse a whole reply for one bad element, others drop just that element. The …Fault
 * functions answer the first reason against an action, or nothing when it may go ahead. Sums of
 * money stop at the largest value instead of wrapping, and the functions keep no state between
 * calls.
 */
#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"

#include "Components/C_FromPresetEntity.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"
#include "Utils/FunctionToString.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/TimeArithmetic.hpp"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>

namespace MarketRules {

namespace {

// A list of more elements than the server sends (each one a tile or a row) makes the reply unusable.
const nlohmann::json& atMost(const nlohmann::json& list, std::size_t most, const char* key) {
    // A list of exactly `most` elements still passes. The same reference is handed back, so the
    // call can wrap a list directly in a loop.
    if (list.size() > most)
        throw Reply::Malformed("\"" + std::string(key) + "\" holds " + std::to_string(list.size()) +
                               " elements, more than " + std::to_string(most));
    return list;
}

} // namespace

// Answers at least 1, so an empty market reads "1 / 1", and at most as many pages as a 32-bit
// index can reach. With 20 offers a page, 41 offers would make 3 pages.
unsigned int pageCount(std::uint64_t nbTotal) {
    // The request names a page by the 32-bit index of its first offer.
    constexpr std::uint64_t lastPage = std::numeric_limits<std::uint32_t>::max() / kOffersPerPage;
    // The remainder decides on the extra page; adding kOffersPerPage - 1 before dividing could
    // overflow for a huge total.
    const std::uint64_t pages = nbTotal / kOffersPerPage + (nbTotal % kOffersPerPage != 0 ? 1 : 0);
    return static_cast<unsigned int>(std::clamp<std::uint64_t>(pages, 1, lastPage + 1));
}

// `page` counts from 0 and `count` from 1: page 2 of 3 is the last and has no next arrow. The sum
// is widened so that the largest page number does not wrap to 0.
Arrows arrows(unsigned int page, unsigned int count) {
    return {page > 0, static_cast<std::uint64_t>(page) + 1 < count};
}

// Gives the tab family to show, the main tab and the tab below it. A search for one item counts as
// the "Market" tab. Making an offer belongs to no lower tab, so there all three public ones stay
// clickable.
Marking marking(Page page) {
    switch (page) {
        case Page::AllOffers:
        case Page::Specific:
            return {true, Tab::PublicMarket, Tab::Market};
        case Page::MyOffers:
            return {true, Tab::PublicMarket, Tab::MyOffers};
        case Page::Demand:
            return {true, Tab::PublicMarket, Tab::Demand};
        case Page::MakeOffer:
            return {true, Tab::PublicMarket, std::nullopt};
        case Page::AutoSale:
            return {false, Tab::AutoMarket, Tab::AutoSale};
        case Page::AutoOffers:
            return {false, Tab::AutoMarket, Tab::AutoOffers};
    }
    return {};
}

// The two main tabs stay visible on every page, so the player can switch between the two families;
// the lower tabs show with their own family only.
bool isShown(const Marking& m, Tab tab) {
    switch (tab) {
        case Tab::PublicMarket:
        case Tab::AutoMarket:
            return true;
        case Tab::Market:
        case Tab::MyOffers:
        case Tab::Demand:
            return m.publicPages;
        case Tab::AutoSale:
        case Tab::AutoOffers:
            return !m.publicPages;
    }
    return false;
}

// Two tabs can be marked at once, the main one and the lower one; a page without a lower tab marks
// just the main one.
bool isMarked(const Marking& m, Tab tab) {
    return tab == m.tab || (m.page && tab == *m.page);
}

// One offer that can't be read makes the whole page fail, unlike readOwnOffers, since nothing is
// caught here.
AllOffers readAllOffers(const nlohmann::json& body) {
    AllOffers page;
    page.nbTotal = Reply::u64(body, "nb_total");
    page.serverTime = Reply::time(body, "server_time");
    const nlohmann::json& offers = Reply::array(body, "offers");
    // One page was asked for: more offers than a page holds make no page.
    atMost(offers, kOffersPerPage, "offers");
    page.offers.reserve(offers.size());
    for (const nlohmann::json& element : offers) {
        const nlohmann::json& offer = Reply::asObject(element, "offers[]");
        page.offers.push_back(
            {Reply::u64(offer, "id"), Reply::stack(offer, "is_sold"), Reply::u64(offer, "unit_price")});
    }
    return page;
}

// Text that is no number gives 0, which putOnMarketFault treats as a missing price, so 0 can't be
// offered.
std::uint32_t readPrice(const gui::String& text) {
    return text.toUInt(0);
}

// The stack is checked before the price, so with both missing the player is told about the stack
// first.
std::optional<std::string> putOnMarketFault(bool hasStack, const gui::String& priceText) {
    if (!hasStack)
        return "You must select something to sell";
    if (readPrice(priceText) == 0)
        return "You must select a valid price";
    return std::nullopt;
}

// A preset needs all that a sale needs and a name as well; the name is reported first.
std::optional<std::string> savePresetFault(bool hasStack, const gui::String& presetName, const gui::String& priceText) {
    if (presetName.empty())
        return "You must enter a preset name";
    return putOnMarketFault(hasStack, priceText);
}

// The keys are the ones readPreset looks up, so a change here has to be made there too, and
// presets already saved must stay readable.
nlohmann::json presetJson(const std::string& name, const ItemStack& item, std::uint32_t price) {
    return {{"name", name}, {"item", item}, {"price", price}};
}

// A broken entry still gives a row, so the list keeps one row for each entry and the indexes
// match. Without a usable name the label is "?"; with a name but a bad item or price, the row
// keeps its name and has no preset.
PresetRow readPreset(const nlohmann::json& entry) {
    PresetRow row{"?", std::nullopt};
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
        return row;
    row.label = entry["name"].get<std::string>();
    try {
        // The preset is built whole before it is stored, so a failure in the second or third value
        // leaves row.preset empty and not half filled.
        Preset preset{row.label, Reply::stack(entry, "item"), Reply::u64(entry, "price")};
        row.preset = std::move(preset);
    } catch (const Reply::Malformed&) {
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return row;
}

// An index alone is not enough: once an entry is removed, the same index names another preset.
// Comparing with the copy taken earlier shows whether the row still stands for the same entry.
bool rowIsCurrent(const nlohmann::json& presets, std::size_t index, const nlohmann::json& copy) {
    return presets.is_array() && index < presets.size() && presets[index] == copy;
}

// The leading :: picks the global function, because inside this namespace the bare name finds this
// one. Each route runs from the player's land to the seller's, for the given vehicle.
std::optional<BestRoute> bestLand(WorldMap& worldMap, sf::Vector2i sellerLand, const ItemTypeMetaData& vehicle) {
    return ::bestLand(worldMap.getAvailableLands(),
                      [&](sf::Vector2i land) { return worldMap.getIndexPathAndTime(land, sellerLand, vehicle); });
}

// Reads a whole number with an optional sign. Empty text, a lone sign or any other character gives
// 0, so "12a" is 0 and not 12. Numbers too large for 64 bits stop at the end of the range on their
// side.
std::int64_t readAmount(const gui::String& text) {
    const std::string digits = text.toStdString();
    std::size_t i = 0;
    const bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+'))
        i = 1;
    if (i == digits.size())
        return 0;
    // Accumulated towards the sign's end of the range, where the magnitude of INT64_MIN fits.
    std::int64_t value = 0;
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    bool saturated = false;
    for (; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c < '0' || c > '9')
            return 0;
        // The loop goes on after the limit is reached, so that a stray character further on still
        // turns the result into 0.
        if (saturated)
            continue;
        const int digit = c - '0';
        // Tests before multiplying, as signed overflow is undefined. At 922337203685477580 a
        // further 7 still fits and gives the highest value, while an 8 stops there; on the
        // negative side an 8 still fits and gives the lowest.
        if (negative ? value < (lowest + digit) / 10 : value > (highest - digit) / 10) {
            value = negative ? lowest : highest;
            saturated = true;
            continue;
        }
        // Negative numbers are built by subtracting digits: "-12" goes from 0 to -1 to -12.
        value = value * 10 + (negative ? -digit : digit);
    }
    return value;
}

// The market pages.

ChartAxes chartAxes(const std::vector<float>& history) {
    if (history.empty())
        return {};
    float highest = history.front();
    for (const float v : history)
        if (v > highest)
            highest = v;
    const auto n = static_cast<float>(history.size());
    const float top = 1.1f * highest;
    return {0.f, n, 0.f, top, n, top / 10.f};
}

// Takes nine tenths of the canvas and centres the chart: 400 by 200 gives 360 by 180 at (20, 10).
// No side goes below 100, so on a smaller canvas the position turns negative and the chart
// overlaps both edges equally.
ChartPlace chartPlace(sf::Vector2f canvas) {
    const sf::Vector2f size(std::max(100.f, 0.9f * canvas.x), std::max(100.f, 0.9f * canvas.y));
    return {size, canvas / 2.f - size / 2.f};
}

// `perRow` must not be 0. The tiles and the perRow + 1 margins around them add up to the full
// width.
float tileWidthFraction(std::uint32_t perRow) {
    return (1.f - kGridMargin * static_cast<float>(perRow + 1)) / static_cast<float>(perRow);
}

// The row step uses the side taken from the width, as the tiles are square, while the margin above
// each row is taken from the height. With 5 a row, tile 7 sits in column 2, row 1.
sf::Vector2f tilePosition(sf::Vector2f area, std::size_t i, std::uint32_t perRow) {
    const float side = tileWidthFraction(perRow) * area.x;
    const auto column = static_cast<float>(i % perRow);
    const auto row = static_cast<float>(i / perRow);
    return {kGridMargin * area.x + column * (side + kGridMargin * area.x),
            kGridMargin * area.y + row * (side + kGridMargin * area.y)};
}

// Reads one page of a search for a single item. As in readAllOffers, one bad offer or history
// value fails the whole reply.
SearchReply readSearch(const nlohmann::json& body) {
    SearchReply reply;
    reply.serverTime = Reply::time(body, "server_time");
    reply.nbTotal = Reply::u32(body, "nb_total");
    const nlohmann::json& history = Reply::array(body, "history");
    reply.history.reserve(history.size());
    for (const nlohmann::json& value : history)
        reply.history.push_back(Reply::asF32(value, "history[]"));
    const nlohmann::json& offers = Reply::array(body, "offers");
    atMost(offers, kMaxOffersPerPage, "offers");
    reply.offers.reserve(offers.size());
    for (const nlohmann::json& element : offers) {
        const nlohmann::json& offer = Reply::asObject(element, "offers[]");
        reply.offers.push_back({Reply::u64(offer, "id"), Reply::u64(offer, "seller_id"),
                                Reply::vector2i(offer, "seller_land"), Reply::stack(offer, "is_sold"),
                                Reply::u64(offer, "unit_price")});
    }
    return reply;
}

// The player's own offers are left out, just as selectPurchase skips them, so for the same offers
// this is the largest amount that function can fill.
std::uint64_t buyableCount(const std::vector<SearchOffer>& offers, std::uint64_t playerId) {
    std::uint64_t count = 0;
    for (const SearchOffer& offer : offers)
        if (offer.sellerId != playerId)
            count += offer.isSold.getNb();
    return count;
}

// Takes from the offers in the order given, so the caller's sorting decides what is bought first.
// With an own offer of 5, then offers of 3 and 10, an amount of 7 takes 3 from index 1 and 4 from
// index 2. An amount of 0 gives an empty list, which is not a failure.
std::optional<std::vector<Take>> selectPurchase(const std::vector<Supply>& offers, std::uint64_t playerId,
                                                std::uint64_t amount) {
    std::vector<Take> takes;
    for (std::size_t i = 0; i < offers.size() && amount != 0; ++i) {
        if (offers[i].sellerId == playerId)
            continue;
        const auto nb = static_cast<std::uint32_t>(std::min<std::uint64_t>(offers[i].nb, amount));
        // An offer with nothing left would otherwise add a purchase of zero items.
        if (nb == 0)
            continue;
        takes.push_back({i, nb});
        amount -= nb;
    }
    // All or nothing: if the offers can't cover the amount, no partial selection is returned.
    if (amount != 0)
        return std::nullopt;
    return takes;
}

// `text` is set only when the typed amount has to be corrected, and `value` only when it differs
// from the current one, so the caller does not trigger needless updates. With a range of 1 to 50
// and a value of 50, "80" sets the text to "50" and leaves the value unset.
AmountFix searchAmountRule(const gui::String& text, std::uint64_t minimum, std::uint64_t maximum, std::uint64_t value) {
    const std::int64_t n = readAmount(text);
    AmountFix fix;
    std::uint64_t wanted = 0;
    // The sign is tested before the cast, since -1 as an unsigned number would be huge and end up
    // at the maximum. Unreadable text counts as 0 and so becomes the minimum whenever that is
    // above 0.
    if (n < 0 || static_cast<std::uint64_t>(n) < minimum) {
        fix.text = std::to_string(minimum);
        wanted = minimum;
    } else if (static_cast<std::uint64_t>(n) > maximum) {
        fix.text = std::to_string(maximum);
        wanted = maximum;
    } else {
        wanted = static_cast<std::uint64_t>(n);
    }
    if (wanted != value)
        fix.value = wanted;
    return fix;
}

// The first row has no item and stands for no choice. Entries without an item type are skipped, so
// a row's place differs from its place in the source list, which is why each row stores that
// index: if entry 1 has no item, the rows after the first are 0 and 2.
std::vector<ChooserRow> chooserRows(Chooser chooser) {
    std::vector<ChooserRow> rows{{nullptr, 0}};
    const auto add = [&rows](const auto& list, const auto& lookup) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (auto it = lookup(list[i]))
                rows.push_back({std::move(it), i});
    };
    switch (chooser) {
        case Chooser::EntityTarget:
            add(allPresetEntities, DataLoader::tryGetItemTypeFromPresetEntity);
            break;
        case Chooser::Skin:
            add(allSkins, DataLoader::tryGetItemTypeFromSkinEnum);
            break;
        case Chooser::Dye:
            add(allDyes, DataLoader::tryGetItemTypeFromDyeEnum);
            break;
    }
    return rows;
}

// The row must come from chooserRows with the same chooser, because row.element is an index into
// that chooser's list. A null item clears the field; the other two fields are left as they are.
void applyChoice(MetaDataItem& md, Chooser chooser, const ChooserRow& row) {
    const bool none = row.it == nullptr;
    switch (chooser) {
        case Chooser::EntityTarget:
            md.m_entityTarget =
                none ? std::nullopt : std::optional(MetaDataItem::EntityTarget{allPresetEntities.at(row.element)});
            break;
        case Chooser::Skin:
            md.m_skinInside = none ? std::nullopt : std::optional(MetaDataItem::SkinInside{allSkins.at(row.element)});
            break;
        case Chooser::Dye:
            md.m_dyeInside = none ? std::nullopt : std::optional(MetaDataItem::DyeInside{allDyes.at(row.element)});
            break;
    }
}

// An offer that can't be read is dropped so that the player still sees the others. A missing or
// overlong list is not caught, because it is checked outside the try.
std::vector<OwnOffer> readOwnOffers(const nlohmann::json& body) {
    std::vector<OwnOffer> offers;
    for (const nlohmann::json& element : atMost(Reply::array(body, "offers"), kMaxOpenOffers, "offers")) {
        try {
            offers.push_back({Reply::u64(element, "id"), Reply::u64(element, "unit_price"),
                              Reply::vector2i(element, "seller_land"), Reply::stack(element, "is_sold")});
        } catch (const Reply::Malformed&) {
        } catch (const nlohmann::json::exception&) {
        } catch (const std::invalid_argument&) {
        } catch (const std::out_of_range&) {
        }
    }
    return offers;
}

// Here a single bad element fails the whole list, in contrast to readOwnOffers.
std::vector<ItemTypeMetaData> readDemand(const nlohmann::json& body) {
    std::vector<ItemTypeMetaData> items;
    for (const nlohmann::json& element : atMost(Reply::array(body, "public_demand"), kMaxDemandList, "public_demand"))
        items.push_back(Reply::asItemTypeMetaData(element, "public_demand[]"));
    return items;
}

// The first four items cost 100, or all the player has if that is less, so they stay affordable:
// 40 in money makes the price 40, and 0 makes it 0. The other two cost 300 whatever the player
// owns.
std::vector<StarterOffer> starterOffers(std::uint64_t money) {
    const auto low = static_cast<std::uint32_t>(std::min<std::uint64_t>(100, money));
    std::vector<StarterOffer> offers;
    // A braced list needs one type for all its pairs, hence the explicit std::uint32_t around 300.
    for (const auto& [id, price] :
         {std::pair{"MINERAL_DRILL", low}, std::pair{"INSERTER", low}, std::pair{"CHEST", low}, std::pair{"DRONE", low},
          std::pair{"PARTS_ASS", std::uint32_t{300}}, std::pair{"FURNACE", std::uint32_t{300}}})
        offers.push_back({ItemStack(DataLoader::getItemType(id), 1).makeUnsalable(), price});
    return offers;
}

// Looks first for a placed entity of that kind, then for the item in a container. An item that
// places no entity answers false at once, even if a container holds it. A placed entity matches by
// kind alone, a stored stack must match in its metadata too.
bool alreadyOnLand(const ecs::registry& reg, const ItemTypeMetaData& offered) {
    const auto kind = DataLoader::tryGetPresetEntityTypeFromItemType(offered.getIT());
    if (!kind)
        return false;
    const auto entities = reg.view<C_FromPresetEntity>();
    for (const ecs::entity e : entities)
        if (entities.get<C_FromPresetEntity>(e).m_presetEntityType == kind)
            return true;
    const auto containers = reg.view<C_ItemContainer>();
    for (const ecs::entity e : containers)
        for (const ItemStack& stack : containers.get<C_ItemContainer>(e).m_inv.getItemsWithoutConstraint())
            if (stack.getITMD() == offered)
                return true;
    return false;
}

// The offer panel.

Offer readOffer(const nlohmann::json& offer) {
    // The keys both readers share are read by readOfferDetails only.
    const OfferDetails details = readOfferDetails(offer);
    return {details.sellerLand,  details.sellerId,   Reply::stack(offer, "is_sold"),
            details.unitPrice,   details.serverTime, details.lastUpdate,
            details.sellerPseudo};
}

// Drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3. Converting NaN or a value out of
// range to an integer is undefined, so both are handled first.
std::int64_t truncated(float value) {
    if (std::isnan(value))
        return 0;
    // Slightly below 2^63. The highest 64-bit integer itself would round up to 2^63 as a float,
    // which no longer fits.
    constexpr float kBound = 9.2e18f;
    return static_cast<std::int64_t>(std::clamp(value, -kBound, kBound));
}

// Stops at the largest value instead of wrapping to a small price. The test divides so that it
// can't overflow itself, and an amount of 0 skips that division. The two factors can be swapped,
// which purchase and purchaseTotal rely on.
std::uint64_t totalPrice(std::uint64_t unitPrice, std::uint64_t amount) {
    if (amount != 0 && unitPrice > std::numeric_limits<std::uint64_t>::max() / amount)
        return std::numeric_limits<std::uint64_t>::max();
    return unitPrice * amount;
}

// A partly filled stack counts as one: 250 items in stacks of 100 need 3. A stack size of 0 is
// taken as 1 to avoid dividing by zero.
std::uint64_t stacksFilled(std::uint64_t amount, std::uint32_t maxStack) {
    const std::uint64_t per = maxStack == 0 ? 1 : maxStack;
    return amount / per + (amount % per != 0 ? 1 : 0);
}

// Adds the horizontal and vertical gaps, with no diagonal: from (0, 0) to (3, -4) is 7. The
// coordinates are widened before the subtraction, because the gap between two far ends does not
// fit in an int.
std::uint64_t landDistance(sf::Vector2i a, sf::Vector2i b) {
    const auto gap = [](int p, int q) {
        return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(p) - static_cast<std::int64_t>(q)));
    };
    return gap(a.x, b.x) + gap(a.y, b.y);
}

std::uint64_t storageCount(const CloudStorage& storage, sf::Time serverTime, const ItemTypeMetaData& itmd) {
    std::uint64_t count = 0;
    // Named so that the inventory lives as long as the loop that reads its stacks.
    const Inventory available = storage.getValidInventory(serverTime);
    for (const ItemStack& stack : available.getItemsWithConstraint())
        if (!stack.getITMD().m_metaData.m_unsalable && stack.getITMD() == itmd)
            count += stack.getNb();
    return count;
}

// The lower end is minus what is on offer, the upper end what the storage holds: 30 on offer and
// 12 stored give -30 to 12. Both are cut to 32 bits, and the lower end may go one further because
// the negative range is one longer.
AmountRange ownOfferRange(std::uint64_t onOffer, std::uint64_t inStorage) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int64_t minimum = -static_cast<std::int64_t>(std::min<std::uint64_t>(onOffer, kMax + 1));
    return {static_cast<std::int32_t>(minimum), static_cast<std::int32_t>(std::min(inStorage, kMax))};
}

// Unlike searchAmountRule, `nb` keeps the amount as typed and only `text` carries the correction.
// With a range of -30 to 12 and a value of 12, "50" gives nb 50, text 12 and setsSlider true,
// since 50 is compared with the value and not 12.
AmountOutcome amountRule(const gui::String& text, std::int64_t minimum, std::int64_t maximum, std::int64_t value) {
    AmountOutcome outcome;
    outcome.nb = readAmount(text);
    if (outcome.nb < minimum)
        outcome.text = minimum;
    else if (outcome.nb > maximum)
        outcome.text = maximum;
    outcome.setsSlider = outcome.nb != value;
    return outcome;
}

// An empty or blank field keeps the current price. Otherwise the price must lie between 1 and the
// 32-bit maximum; "0", "-5" and "abc" give no price, as unreadable text counts as 0.
std::optional<std::uint32_t> newUnitPrice(const gui::String& text, std::uint32_t current) {
    if (text.trim().empty())
        return current;
    const std::int64_t price = readAmount(text.trim());
    if (price < 1 || price > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(price);
}

// Buying several offers, selling to the automatic buyer, the price history.

namespace {

// Compares with the room left above `a`, so the test itself can't overflow.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::optional<QualityEnum> qualityOf(const ItemStack& stack) {
    const auto& quality = stack.getITMD().m_metaData.m_quality;
    return quality ? std::optional<QualityEnum>(quality->quality) : std::nullopt;
}

// The catalogue's item type of that id, none when it has no such item (no throw).
std::shared_ptr<const ItemType> findItemType(const std::string& id) {
    const auto& types = DataLoader::getItemTypes();
    const auto found = types.find(id);
    return found == types.end() ? nullptr : found->second;
}

// The plain items of those ids, or none when the catalogue lacks one of them (a Warning).
std::optional<Inventory> plainItems(std::initializer_list<const char*> ids, const char* success) {
    Inventory items(std::nullopt);
    for (const char* id : ids) {
        const auto type = findItemType(id);
        if (!type) {
            LOG_WARNING(logger, "The catalogue has no item {}: \"{}\" not checked", id, success);
            return std::nullopt;
        }
        items.addItem(ItemStack(type, 1));
    }
    return items;
}

} // namespace

// 10 items at 3 and 30 at 5 make 40 items for 180, an average of 4.5 weighted by amount. No items
// give an average of 0 and not a division by zero. If the price reached its limit, the average
// comes from that limit.
PurchaseTotal purchaseTotal(const std::vector<BuyOffer>& rows) {
    PurchaseTotal total;
    for (const BuyOffer& row : rows) {
        total.amount += row.isSold.getNb();
        total.price = saturatingAdd(total.price, totalPrice(row.isSold.getNb(), row.unitPrice));
    }
    total.average = total.amount == 0 ? 0.0 : static_cast<double>(total.price) / static_cast<double>(total.amount);
    return total;
}

// Checks each row for a vehicle, then its room, then a path, and stops at the first fault, so only
// one message is given. The rows succeed together or not at all.
Purchase purchase(const std::vector<BuyOffer>& rows) {
    Purchase result;
    for (const BuyOffer& row : rows) {
        const std::shared_ptr<const VehicleType> kind =
            row.vehicle ? DataLoader::tryGetVehicleTypeFromItemType(row.vehicle->getIT()) : nullptr;
        if (!kind) {
            result.fault = "You must select a valid vehicle for each offer";
            break;
        }
        // Without an item type each item counts as a stack of its own, which asks for the most
        // room.
        const std::uint32_t maxStack = row.isSold.getIT() ? row.isSold.getIT()->getMaxStack() : 1;
        if (kind->getNbSlotMax(qualityOf(*row.vehicle)) < stacksFilled(row.isSold.getNb(), maxStack)) {
            result.fault = "A vehicle can't carry all the item of one offer";
            break;
        }
        if (!row.indexPath) {
            result.fault = "No path between you and the seller for one offer";
            break;
        }
        // The price the player saw goes with each offer, and the total is summed from the same
        // figures, so both agree.
        const std::uint64_t asked = totalPrice(row.isSold.getNb(), row.unitPrice);
        result.offers.push_back({row.idOffer, row.buyerLand, row.oneWayTravelTime, *row.vehicle, *row.indexPath,
                                 row.isSold.getNb(), asked});
        result.askedTotalPrice = saturatingAdd(result.askedTotalPrice, asked);
    }
    // The server refuses a larger body with a status the client takes for a lost session.
    if (!result.fault && dumpBody(MarketService::acceptMultiOffersBody(result.offers)).size() > kMaxRequestBody)
        result.fault = "Too many items for one request: select fewer";
    // Rows before the faulty one are already in the list, so it is emptied; a caller that looks at
    // the offers alone then finds none.
    if (result.fault) {
        result.offers.clear();
        result.askedTotalPrice = 0;
    }
    return result;
}

// The unit price must fit in 32 bits here, while the lists of offers read it as 64 bits. readOffer
// relies on this function for all but the stack.
OfferDetails readOfferDetails(const nlohmann::json& body) {
    return {Reply::vector2i(body, "seller_land"), Reply::u64(body, "seller_id"),    Reply::u32(body, "unit_price"),
            Reply::text(body, "seller_pseudo"),   Reply::time(body, "server_time"), Reply::time(body, "last_update")};
}

std::string lastUpdateText(sf::Time serverTime, sf::Time lastUpdate) {
    return timeToStringBigger(::saturatingSub(serverTime, lastUpdate));
}

// The sale to the automatic buyer uses one fixed distance, so only the vehicle and its quality
// change the time.
sf::Time fullTravelTime(const VehicleType& vehicle, const ItemStack& vehicleStack) {
    return vehicle.getTimePerPxl(qualityOf(vehicleStack)) * kPxlToSellNPC;
}

// The item check comes first, so an empty sale is reported before a missing vehicle.
std::optional<std::string> saleFault(const Inventory& soldItems, const std::optional<ItemStack>& vehicle) {
    if (soldItems.getItemsWithConstraint().empty())
        return "You must sell something";
    if (!vehicle)
        return "You must select a vehicle";
    const std::shared_ptr<const VehicleType> kind = DataLoader::tryGetVehicleTypeFromItemType(vehicle->getIT());
    if (!kind)
        return "You must select a valid vehicle";
    // Counts stacks, not items, as each stack takes one slot: five stacks need a vehicle with at
    // least five slots.
    const auto stacks = static_cast<std::uint64_t>(soldItems.getItemsWithConstraint().size());
    if (kind->getNbSlotMax(qualityOf(*vehicle)) < stacks)
        return "This vehicle can't carry so many items";
    return std::nullopt;
}

// One sale can earn several of these. The value has to be above kNoSuccessUpTo, not equal to it.
// If the catalogue lacks an item of a set, only that success is skipped.
std::vector<std::string> saleSuccesses(const Inventory& soldItems, std::uint64_t value) {
    std::vector<std::string> successes;
    if (value > kNoSuccessUpTo)
        successes.emplace_back("Good seller");
    // canRemoveItems only asks whether the sale contains the whole set; the inventory is const and
    // loses nothing.
    if (const auto outfit = plainItems({"SHIRT", "PANTS", "SNEAKERS", "HAT"}, "Full outfit");
        outfit && soldItems.canRemoveItems(*outfit))
        successes.emplace_back("Full outfit");
    if (const auto dress = plainItems({"VESPERINE_DRESS"}, "Vesperine"); dress && soldItems.canRemoveItems(*dress))
        successes.emplace_back("Vesperine");
    return successes;
}

std::uint64_t readMoney(const Reply::Body& body) {
    return Reply::u64(Reply::expectObject(body), "money");
}

// An empty result means that the market has no price for the item, which lowestPriceText writes as
// "None".
std::optional<std::uint64_t> readLowestPrice(const Reply::Body& body) {
    return Reply::nullableU64(Reply::expectObject(body), "lowest_price");
}

std::string lowestPriceText(std::optional<std::uint64_t> lowest) {
    return tr("Lowest public market price") + ": " + (lowest ? std::to_string(*lowest) : tr("None"));
}

std::uint64_t readAutoPrice(const Reply::Body& body) {
    return Reply::u64(Reply::expectObject(body), "price");
}

// An empty body or an object without "new_offer" means there is no offer to show next. If the key
// is there, its content has to be a complete offer, as errors from readOffer are passed on.
std::optional<Offer> readPurchase(const Reply::Body& body) {
    if (body.kind == Reply::Kind::Empty)
        return std::nullopt;
    const nlohmann::json& reply = Reply::expectObject(body);
    if (!reply.contains("new_offer"))
        return std::nullopt;
    return readOffer(reply.at("new_offer"));
}

// The achieved success is only an extra, so a value of the wrong type is logged and ignored and
// does not turn an accepted offer into an error.
std::optional<std::string> readPutOnMarket(const Reply::Body& body) {
    if (body.kind == Reply::Kind::Empty)
        return std::nullopt;
    const nlohmann::json& reply = Reply::expectObject(body);
    if (!reply.contains("success_achieved"))
        return std::nullopt;
    // The key must have been checked before this point, because operator[] on a const JSON object
    // requires it to exist.
    if (!reply["success_achieved"].is_string()) {
        LOG_WARNING(logger, "{}: \"success_achieved\" is not a text", MarketService::kPutOnMarket);
        return std::nullopt;
    }
    return reply["success_achieved"].get<std::string>();
}

// Answers true or throws, and never answers false. Only JSON that is not an object is turned down
// here.
bool acceptedBody(const Reply::Body& body) {
    if (body.kind == Reply::Kind::Value)
        throw Reply::Malformed("not an object");
    return true;
}

SaleReply readSale(const std::string& text) {
    return readSale(Reply::classify(text));
}

// Separates a refusal, a changed price and a reply that can't be used from a sale that took place,
// for which the reply is returned with its defaults. Nothing is thrown for a bad "new_price"; the
// caller finds the outcome in `kind`.
SaleReply readSale(const Reply::Body& body) {
    SaleReply reply;
    switch (body.kind) {
        case Reply::Kind::Empty:
            return reply;
        case Reply::Kind::Refusal:
            reply.kind = SaleReply::Kind::Refused;
            reply.detail = body.detail;
            return reply;
        case Reply::Kind::Value:
            // JSON without "error" and "new_price": the sale took place.
            return reply;
        case Reply::Kind::Object:
            if (!body.value.contains("new_price"))
                return reply;
            // The kind is set only after the price was read, so NewPrice always comes with a
            // number. If the read fails, the case ends in the Unusable result below.
            if (Reply::guard(MarketService::kSellToNpc,
                             [&] { reply.newPrice = Reply::u64(body.value, "new_price"); })) {
                reply.kind = SaleReply::Kind::NewPrice;
                return reply;
            }
            reply.detail = "\"new_price\" is no unsigned integer";
            break;
        case Reply::Kind::Malformed:
            LOG_ERROR(logger, "Unusable reply to {}: {}", MarketService::kSellToNpc, body.detail);
            reply.detail = body.detail;
            break;
    }
    reply.kind = SaleReply::Kind::Unusable;
    return reply;
}

// The three members must be objects or the reply fails. Inside them the reading is lenient: an id
// the catalogue does not know is skipped silently, a value of the wrong type is skipped with a
// warning, and the other items keep their values.
PriceHistory readPriceHistory(const nlohmann::json& body) {
    const nlohmann::json& current = Reply::object(body, "current_item_values");
    const nlohmann::json& base = Reply::object(body, "base_values");
    const nlohmann::json& history = Reply::object(body, "history_item_values");
    PriceHistory values;
    const auto readValues = [](const nlohmann::json& members, const char* what, auto&& store) {
        for (const auto& [id, value] : members.items()) {
            const auto type = findItemType(id);
            if (!type)
                continue;
            store(type, value, what);
        }
    };
    // One number a type, into `into`.
    const auto number = [](auto& into) {
        return [&into](const auto& type, const nlohmann::json& value, const char* what) {
            if (!value.is_number()) {
                LOG_WARNING(logger, "{}: {} of {} is no number", MarketService::kGetPriceHistory, what,
                            type->getTypeEnum());
                return;
            }
            into[type] = value.get<float>();
        };
    };
    readValues(current, "current_item_values", number(values.current));
    readValues(base, "base_values", number(values.base));
    readValues(history, "history_item_values", [&](const auto& type, const nlohmann::json& value, const char* what) {
        // One wrong element drops the item's whole history, since leaving out a single value would
        // shift all later points on the chart. An empty array passes and gives an empty history.
        if (!value.is_array() ||
            !std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); })) {
            LOG_WARNING(logger, "{}: {} of {} is no array of numbers", MarketService::kGetPriceHistory, what,
                        type->getTypeEnum());
            return;
        }
        std::vector<float> past;
        past.reserve(value.size());
        for (const nlohmann::json& v : value)
            past.push_back(v.get<float>());
        values.history[type] = std::move(past);
    });
    return values;
}

// Past values come first and the current one last, each placed at its index. A history of {4, 5},
// a current value of 6 and a base of 2 give points at 0, 1 and 2, xmax 3, and a vertical axis from
// 0.4 to 11 in steps of 1.06. The vertical range depends on the base value alone, not on the
// points.
PriceChart priceChart(const PriceHistory& values, const std::shared_ptr<const ItemType>& itemType) {
    PriceChart chart;
    if (const auto found = values.history.find(itemType); found != values.history.end())
        for (const float v : found->second)
            chart.points.emplace_back(static_cast<float>(chart.points.size()), v);
    const auto current = values.current.find(itemType);
    // This point is added even without a known price, as 0, so the chart has at least one point.
    chart.points.emplace_back(static_cast<float>(chart.points.size()),
                              current == values.current.end() ? 0.f : current->second);
    const auto base = values.base.find(itemType);
    const float b = base == values.base.end() ? 0.f : base->second;
    // Counted after the current value was added, so the axis has room for that point too.
    const auto n = static_cast<float>(chart.points.size());
    chart.xmax = n;
    chart.xstep = n;
    chart.ymin = 0.2f * b;
    chart.ymax = 5.5f * b;
    chart.ystep = (5.5f * b - 0.2f * b) / 10.f;
    return chart;
}

// Uses the whole canvas, where chartPlace leaves a border, but keeps the same minimum: 640 by 40
// gives 640 by 100.
sf::Vector2f chartDimension(sf::Vector2f canvasSize) {
    return {std::max(100.f, canvasSize.x), std::max(100.f, canvasSize.y)};
}

} // namespace MarketRules
