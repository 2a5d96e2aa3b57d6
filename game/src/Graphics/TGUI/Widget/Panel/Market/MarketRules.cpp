#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"

#include "Network/Reply.hpp"
#include "WorldMap/WorldMap.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

Offer readOffer(const nlohmann::json& offer) {
    Offer read;
    read.sellerLand = Reply::vector2i(offer, "seller_land");
    read.sellerId = Reply::u64(offer, "seller_id");
    read.soldIs = Reply::stack(offer, "is_sold");
    read.unitPrice = Reply::u32(offer, "unit_price");
    read.serverTime = Reply::time(offer, "server_time");
    read.lastUpdate = Reply::time(offer, "last_update");
    read.sellerPseudo = Reply::text(offer, "seller_pseudo");
    return read;
}

std::int64_t truncated(float value) {
    if (std::isnan(value))
        return 0;
    constexpr float kBound = 9.2e18f;
    return static_cast<std::int64_t>(std::clamp(value, -kBound, kBound));
}

std::uint64_t totalPrice(std::uint64_t unitPrice, std::uint64_t amount) {
    if (amount != 0 && unitPrice > std::numeric_limits<std::uint64_t>::max() / amount)
        return std::numeric_limits<std::uint64_t>::max();
    return unitPrice * amount;
}

std::uint64_t stacksFilled(std::uint64_t amount, std::uint32_t maxStack) {
    const std::uint64_t per = maxStack == 0 ? 1 : maxStack;
    return amount / per + (amount % per != 0 ? 1 : 0);
}

std::uint64_t landDistance(sf::Vector2i a, sf::Vector2i b) {
    const auto gap = [](int p, int q) {
        return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(p) - static_cast<std::int64_t>(q)));
    };
    return gap(a.x, b.x) + gap(a.y, b.y);
}

std::uint64_t storageCount(const CloudStorage& storage, sf::Time serverTime, const ItemTypeMetaData& itmd) {
    std::uint64_t count = 0;
    const Inventory available = storage.getValidInventory(serverTime);
    for (const ItemStack& stack : available.getItemsWithConstraint())
        if (!stack.getITMD().m_metaData.m_unsalable && stack.getITMD() == itmd)
            count += stack.getNb();
    return count;
}

AmountRange ownOfferRange(std::uint64_t onOffer, std::uint64_t inStorage) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int64_t minimum = -static_cast<std::int64_t>(std::min<std::uint64_t>(onOffer, kMax + 1));
    return {static_cast<std::int32_t>(minimum), static_cast<std::int32_t>(std::min(inStorage, kMax))};
}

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

std::optional<std::uint32_t> newUnitPrice(const gui::String& text, std::uint32_t current) {
    if (text.trim().empty())
        return current;
    const std::int64_t price = readAmount(text.trim());
    if (price < 1 || price > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(price);
}

} // namespace MarketRules
