#pragma once

// Player offers. The offered items stay in the seller's cloud storage in a row reserved by the
// offer, whose count always equals the offer's count.

#include "server/Game/Context.hpp"
#include "Utils/InputBounds.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server::market {

inline constexpr uint64_t kMaxUnitPrice = 4294967295ULL;

struct Offer {
    uint64_t id = 0;
    uint64_t seller = 0;
    uint64_t sellerLand = 0;
    int32_t landQ = 0, landR = 0;
    std::string itemKey;
    uint64_t count = 0;
    uint64_t unitPrice = 0;
    int64_t createdUs = 0;
    int64_t updatedUs = 0;
    std::string sellerPseudo;
};

// An integer (never a float) within the unsigned 64-bit range.
bool isU64(const nlohmann::json& v);

std::optional<Offer> findOffer(db::Transaction& tx, uint64_t id);

// The select of every offer column; callers append a fixed WHERE / ORDER BY text.
extern const char* const kOfferSelect;
// Reads the rows of a statement built on kOfferSelect.
std::vector<Offer> readOffers(db::Statement& st);

// {"id", "is_sold", "unit_price", "seller_land", "seller_id"}.
nlohmann::json offerJson(const Offer& o);
// The same plus "seller_pseudo", "server_time" and "last_update".
nlohmann::json offerDetailJson(const Offer& o, int64_t nowUs);

// Sets the offer's count and its reserved row; both go at 0.
void setOfferCount(db::Transaction& tx, const Offer& o, uint64_t count, int64_t nowUs);

// Removes the offer and returns its reserved items to the seller as available now.
void withdrawOffer(db::Transaction& tx, const Offer& o);

} // namespace server::market
