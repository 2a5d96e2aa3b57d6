// The market's readers of the server's replies, each over the same body: the offers of a page and of a search,
// one offer, the player's offers, the demand, the sale and the price history. Inside the reply guard none ends
// the program; a sale reply is refused exactly when the body is a refusal, and a reader that accepts a body
// keeps only what it holds.

#include "FuzzSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Graphics/TGUI/Widget/Panel/Market/MarketRules.hpp"
#include "Network/MarketService.hpp"
#include "Network/Reply.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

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
            if (Reply::guard(MarketService::kGetAllOffers, [&] { all = MarketRules::readAllOffers(object); }))
                fuzz::require(all.offers.size() == arraySize(body, "offers"), "every offer of a page read whole");
            MarketRules::SearchReply search;
            if (Reply::guard("search", [&] { search = MarketRules::readSearch(object); }))
                fuzz::require(search.offers.size() == arraySize(body, "offers") &&
                                  search.history.size() == arraySize(body, "history"),
                              "a search read whole");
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
