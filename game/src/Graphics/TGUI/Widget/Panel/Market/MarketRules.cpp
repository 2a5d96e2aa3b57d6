#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/VehicleType.hpp"
#include "Item/ItemType.hpp"
#include "Network/Reply.hpp"
#include "Utils/common.hpp"
#include "WorldMap/WorldMap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace MarketRules {

unsigned int pageCount(std::uint64_t nbTotal) {
    const float pages = std::ceil(static_cast<float>(nbTotal) / static_cast<float>(kOffersPerPage));
    const auto count = static_cast<unsigned int>(pages);
    return count == 0 ? 1 : count;
}

Arrows arrows(unsigned int page, unsigned int count) {
    return {page > 0, static_cast<std::uint64_t>(page) + 1 < count};
}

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

bool isMarked(const Marking& m, Tab tab) {
    return tab == m.tab || (m.page && tab == *m.page);
}

AllOffers readAllOffers(const nlohmann::json& body) {
    AllOffers page;
    page.nbTotal = Reply::u64(body, "nb_total");
    page.serverTime = Reply::time(body, "server_time");
    const nlohmann::json& offers = Reply::array(body, "offers");
    page.offers.reserve(offers.size());
    for (const nlohmann::json& element : offers) {
        const nlohmann::json& offer = Reply::asObject(element, "offers[]");
        page.offers.push_back(
            {Reply::u64(offer, "id"), Reply::stack(offer, "is_sold"), Reply::u64(offer, "unit_price")});
    }
    return page;
}

std::uint32_t readPrice(const gui::String& text) {
    return text.toUInt(0);
}

std::optional<std::string> putOnMarketFault(bool hasStack, const gui::String& priceText) {
    if (!hasStack)
        return "You must select something to sell";
    if (readPrice(priceText) == 0)
        return "You must select a valid price";
    return std::nullopt;
}

std::optional<std::string> savePresetFault(bool hasStack, const gui::String& presetName, const gui::String& priceText) {
    if (presetName.empty())
        return "You must enter a preset name";
    return putOnMarketFault(hasStack, priceText);
}

nlohmann::json presetJson(const std::string& name, const ItemStack& item, std::uint32_t price) {
    return {{"name", name}, {"item", item}, {"price", price}};
}

PresetRow readPreset(const nlohmann::json& entry) {
    PresetRow row{"?", std::nullopt};
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string())
        return row;
    row.label = entry["name"].get<std::string>();
    try {
        Preset preset{row.label, Reply::stack(entry, "item"), Reply::u64(entry, "price")};
        row.preset = std::move(preset);
    } catch (const Reply::Malformed&) {
    } catch (const nlohmann::json::exception&) {
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return row;
}

bool rowIsCurrent(const nlohmann::json& presets, std::size_t index, const nlohmann::json& copy) {
    return presets.is_array() && index < presets.size() && presets[index] == copy;
}

std::optional<BestRoute> bestLand(WorldMap& worldMap, sf::Vector2i sellerLand, const ItemTypeMetaData& vehicle) {
    return ::bestLand(worldMap.getAvailableLands(),
                      [&](sf::Vector2i land) { return worldMap.getIndexPathAndTime(land, sellerLand, vehicle); });
}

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
        if (saturated)
            continue;
        const int digit = c - '0';
        if (negative ? value < (lowest + digit) / 10 : value > (highest - digit) / 10) {
            value = negative ? lowest : highest;
            saturated = true;
            continue;
        }
        value = value * 10 + (negative ? -digit : digit);
    }
    return value;
}

// ---- Buying several offers, selling to the automatic buyer, the price history ----

namespace {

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

std::uint64_t rowTotal(std::uint64_t count, std::uint64_t unitPrice) {
    if (count != 0 && unitPrice > std::numeric_limits<std::uint64_t>::max() / count)
        return std::numeric_limits<std::uint64_t>::max();
    return count * unitPrice;
}

std::uint32_t stacksNeeded(std::uint32_t count, std::uint32_t maxStack) {
    const std::uint32_t stack = maxStack == 0 ? 1 : maxStack;
    return count / stack + (count % stack != 0 ? 1 : 0);
}

PurchaseTotal purchaseTotal(const std::vector<BuyOffer>& rows) {
    PurchaseTotal total;
    for (const BuyOffer& row : rows) {
        total.amount += row.isSold.getNb();
        total.price = saturatingAdd(total.price, rowTotal(row.isSold.getNb(), row.unitPrice));
    }
    total.average = total.amount == 0 ? 0.0 : static_cast<double>(total.price) / static_cast<double>(total.amount);
    return total;
}

Purchase purchase(const std::vector<BuyOffer>& rows) {
    Purchase result;
    for (const BuyOffer& row : rows) {
        const std::shared_ptr<const VehicleType> kind =
            row.vehicle ? DataLoader::tryGetVehicleTypeFromItemType(row.vehicle->getIT()) : nullptr;
        if (!kind) {
            result.fault = "You must select a valid vehicle for each offer";
            break;
        }
        const std::uint32_t maxStack = row.isSold.getIT() ? row.isSold.getIT()->getMaxStack() : 1;
        if (kind->getNbSlotMax(qualityOf(*row.vehicle)) < stacksNeeded(row.isSold.getNb(), maxStack)) {
            result.fault = "A vehicle can't carry all the item of one offer";
            break;
        }
        if (!row.indexPath) {
            result.fault = "No path between you and the seller for one offer";
            break;
        }
        const std::uint64_t asked = rowTotal(row.isSold.getNb(), row.unitPrice);
        result.offers.push_back({row.idOffer, row.buyerLand, row.oneWayTravelTime, *row.vehicle, *row.indexPath,
                                 row.isSold.getNb(), asked});
        result.askedTotalPrice = saturatingAdd(result.askedTotalPrice, asked);
    }
    if (result.fault) {
        result.offers.clear();
        result.askedTotalPrice = 0;
    }
    return result;
}

OfferDetails readOfferDetails(const nlohmann::json& body) {
    return {Reply::vector2i(body, "seller_land"), Reply::u64(body, "seller_id"),    Reply::u64(body, "unit_price"),
            Reply::text(body, "seller_pseudo"),   Reply::time(body, "server_time"), Reply::time(body, "last_update")};
}

sf::Time fullTravelTime(const VehicleType& vehicle, const ItemStack& vehicleStack) {
    return vehicle.getTimePerPxl(qualityOf(vehicleStack)) * kPxlToSellNPC;
}

std::optional<std::string> saleFault(const Inventory& soldItems, const std::optional<ItemStack>& vehicle) {
    if (soldItems.getItemsWithConstraint().empty())
        return "You must sell something";
    if (!vehicle)
        return "You must select a vehicle";
    const std::shared_ptr<const VehicleType> kind = DataLoader::tryGetVehicleTypeFromItemType(vehicle->getIT());
    if (!kind)
        return "You must select a valid vehicle";
    const auto stacks = static_cast<std::uint64_t>(soldItems.getItemsWithConstraint().size());
    if (kind->getNbSlotMax(qualityOf(*vehicle)) < stacks)
        return "This vehicle can't carry so many items";
    return std::nullopt;
}

std::vector<std::string> saleSuccesses(const Inventory& soldItems, std::uint64_t value) {
    std::vector<std::string> successes;
    if (value > kNoSuccessUpTo)
        successes.emplace_back("Good seller");
    if (const auto outfit = plainItems({"SHIRT", "PANTS", "SNEAKERS", "HAT"}, "Full outfit");
        outfit && soldItems.canRemoveItems(*outfit))
        successes.emplace_back("Full outfit");
    if (const auto dress = plainItems({"VESPERINE_DRESS"}, "Vesperine"); dress && soldItems.canRemoveItems(*dress))
        successes.emplace_back("Vesperine");
    return successes;
}

SaleReply readSale(const std::string& text) {
    SaleReply reply;
    const Reply::Body body = Reply::classify(text);
    switch (body.kind) {
        case Reply::Kind::Empty:
            return reply;
        case Reply::Kind::Refusal:
            reply.kind = SaleReply::Kind::Refused;
            reply.detail = body.detail;
            return reply;
        case Reply::Kind::Object:
            if (!body.value.contains("new_price"))
                return reply;
            if (Reply::guard(MarketService::kSellToNpc,
                             [&] { reply.newPrice = Reply::u64(body.value, "new_price"); })) {
                reply.kind = SaleReply::Kind::NewPrice;
                return reply;
            }
            reply.detail = "\"new_price\" is no unsigned integer";
            break;
        case Reply::Kind::Value:
        case Reply::Kind::Malformed:
            LOG_ERROR(logger, "Unusable reply to {}: {}", MarketService::kSellToNpc,
                      body.kind == Reply::Kind::Value ? std::string("not an object") : body.detail);
            reply.detail = body.detail;
            break;
    }
    reply.kind = SaleReply::Kind::Unusable;
    return reply;
}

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
    readValues(current, "current_item_values", [&](const auto& type, const nlohmann::json& value, const char* what) {
        if (!value.is_number()) {
            LOG_WARNING(logger, "{}: {} of {} is no number", MarketService::kGetPriceHistory, what,
                        type->getTypeEnum());
            return;
        }
        values.current[type] = value.get<float>();
    });
    readValues(base, "base_values", [&](const auto& type, const nlohmann::json& value, const char* what) {
        if (!value.is_number()) {
            LOG_WARNING(logger, "{}: {} of {} is no number", MarketService::kGetPriceHistory, what,
                        type->getTypeEnum());
            return;
        }
        values.base[type] = value.get<float>();
    });
    readValues(history, "history_item_values", [&](const auto& type, const nlohmann::json& value, const char* what) {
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

PriceChart priceChart(const PriceHistory& values, const std::shared_ptr<const ItemType>& itemType) {
    PriceChart chart;
    if (const auto found = values.history.find(itemType); found != values.history.end())
        for (const float v : found->second)
            chart.points.emplace_back(static_cast<float>(chart.points.size()), v);
    const auto current = values.current.find(itemType);
    chart.points.emplace_back(static_cast<float>(chart.points.size()),
                              current == values.current.end() ? 0.f : current->second);
    const auto base = values.base.find(itemType);
    const float b = base == values.base.end() ? 0.f : base->second;
    const auto n = static_cast<float>(chart.points.size());
    chart.xmax = n;
    chart.xstep = n;
    chart.ymin = 0.2f * b;
    chart.ymax = 5.5f * b;
    chart.ystep = (5.5f * b - 0.2f * b) / 10.f;
    return chart;
}

sf::Vector2f chartDimension(sf::Vector2f canvasSize) {
    return {std::max(100.f, canvasSize.x), std::max(100.f, canvasSize.y)};
}

} // namespace MarketRules
