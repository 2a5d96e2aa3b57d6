// The market's readers of the server's replies, each over the same body: the offers of a page and of a search,
// one offer, the player's offers, the demand, the sale, the price history, the money, the lowest and the automatic
// prices, a purchase's changed offer and an offer's success. Inside the reply guard none ends
// the program; a sale reply is refused exactly when the body is a refusal, and a reader that accepts a body
// keeps only what it holds. What the window does next runs too: a page's count and arrows (every page whose first
// offer's index fits the request, no page past the last), a search's chart axes, buyable count and the purchase
// of any amount up to it.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using MarketRules::kOffersPerPage;

// The pages whose first offer's index, sent as an unsigned 32-bit start, fits.
constexpr std::uint64_t kPagesThatFit = std::numeric_limits<std::uint32_t>::max() / kOffersPerPage + 1;

void followPage(const MarketRules::AllOffers& all) {
    const unsigned int count = MarketRules::pageCount(all.nbTotal);
    const std::uint64_t exact = all.nbTotal / kOffersPerPage + (all.nbTotal % kOffersPerPage != 0);
    fuzz::require(count == std::clamp<std::uint64_t>(exact, 1, kPagesThatFit),
                  "the page count covers every offer, up to the last page that fits");
    for (const unsigned int page : {0u, count - 1, count}) {
        const MarketRules::Arrows arrows = MarketRules::arrows(page, count);
        fuzz::require(arrows.previous == (page > 0) && arrows.next == (std::uint64_t{page} + 1 < count),
                      "arrows to the pages there are");
    }
    fuzz::require(std::uint64_t{count - 1} * kOffersPerPage <= std::numeric_limits<std::uint32_t>::max(),
                  "the last page's start fits the request");
}

void followSearch(const MarketRules::SearchReply& search) {
    (void)MarketRules::chartAxes(search.history);
    // The player sells some of the offers, or none.
    const std::uint64_t player = search.offers.empty() ? 0 : search.offers.front().sellerId;
    const std::uint64_t buyable = MarketRules::buyableCount(search.offers, player);
    std::vector<MarketRules::Supply> supply;
    for (const MarketRules::SearchOffer& offer : search.offers)
        supply.push_back({offer.sellerId, offer.isSold.getNb()});
    for (const std::uint64_t amount : {std::uint64_t{0}, std::uint64_t{1}, buyable / 2, buyable, buyable + 1}) {
        const auto takes = MarketRules::selectPurchase(supply, player, amount);
        if (amount > buyable) {
            fuzz::require(!takes, "no purchase beyond the buyable items");
            continue;
        }
        fuzz::require(takes.has_value(), "any amount up to the buyable items is bought");
        std::uint64_t taken = 0;
        for (const MarketRules::Take& take : *takes) {
            fuzz::require(take.index < supply.size() && supply[take.index].sellerId != player &&
                              take.nb <= supply[take.index].nb,
                          "a take from another player's offer, within it");
            taken += take.nb;
        }
        fuzz::require(taken == amount, "a purchase takes the amount asked");
    }
}

// The size of the body's array `key`, 0 when it has none.
std::size_t arraySize(const Reply::Body& body, const char* key) {
    if (body.kind != Reply::Kind::Object || !body.value.contains(key) || !body.value[key].is_array())
        return 0;
    return body.value[key].size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    catalogue_support::loadFixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Reply::Body body = Reply::classify(text);
    try {
        if (body.kind == Reply::Kind::Object) {
            const nlohmann::json& object = body.value;
            MarketRules::AllOffers all;
            if (Reply::guard(MarketService::kGetAllOffers, [&] { all = MarketRules::readAllOffers(object); })) {
                fuzz::require(all.offers.size() == arraySize(body, "offers"), "every offer of a page read whole");
                followPage(all);
            }
            MarketRules::SearchReply search;
            if (Reply::guard("search", [&] { search = MarketRules::readSearch(object); })) {
                fuzz::require(search.offers.size() == arraySize(body, "offers") &&
                                  search.history.size() == arraySize(body, "history"),
                              "a search read whole");
                followSearch(search);
            }
            Reply::guard("offer", [&] { MarketRules::readOffer(object); });
            Reply::guard("offer details", [&] { MarketRules::readOfferDetails(object); });
            std::vector<MarketRules::OwnOffer> own;
            if (Reply::guard("own offers", [&] { own = MarketRules::readOwnOffers(object); }))
                fuzz::require(own.size() <= arraySize(body, "offers"), "no own offer beyond the reply's");
            std::vector<ItemTypeMetaData> demand;
            if (Reply::guard("demand", [&] { demand = MarketRules::readDemand(object); }))
                fuzz::require(demand.size() == arraySize(body, "public_demand"), "the demand read whole");
            MarketRules::PriceHistory history;
            if (Reply::guard("history", [&] { history = MarketRules::readPriceHistory(object); })) {
                for (const auto& [type, values] : history.history)
                    fuzz::require(type != nullptr, "history of a known item type only");
                const auto type = history.base.empty() ? nullptr : history.base.begin()->first;
                const auto past = history.history.find(type);
                const std::size_t points = past == history.history.end() ? 0 : past->second.size();
                fuzz::require(MarketRules::priceChart(history, type).points.size() == points + 1,
                              "a chart holds the past values and the current one");
            }
        }
        std::optional<std::uint64_t> lowest;
        if (Reply::guard("lowest price", [&] { lowest = MarketRules::readLowestPrice(body); }))
            fuzz::require(lowest.has_value() != body.value.at("lowest_price").is_null(), "no price exactly for null");
        Reply::guard("money", [&] { MarketRules::readMoney(body); });
        Reply::guard("automatic price", [&] { MarketRules::readAutoPrice(body); });
        std::optional<MarketRules::Offer> changed;
        if (Reply::guard("purchase", [&] { changed = MarketRules::readPurchase(body); }) && changed)
            fuzz::require(body.value.contains("new_offer"), "a changed offer only from \"new_offer\"");
        std::optional<std::string> success;
        if (Reply::guard("put on market", [&] { success = MarketRules::readPutOnMarket(body); }) && success)
            fuzz::require(body.value.at("success_achieved") == *success, "the success the reply names");
        const MarketRules::SaleReply sale = MarketRules::readSale(text);
        fuzz::require((sale.kind == MarketRules::SaleReply::Kind::Refused) == (body.kind == Reply::Kind::Refusal),
                      "a sale is refused exactly by a refusal");
        if (sale.kind == MarketRules::SaleReply::Kind::Refused)
            fuzz::require(sale.detail == body.detail, "a refused sale names its id");
    } catch (...) {
        fuzz::fail("a market reader threw past the reply guard");
    }
    return 0;
}
