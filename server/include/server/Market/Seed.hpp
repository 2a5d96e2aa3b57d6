#pragma once

// The non-player "Merchant": three lands, a large storage, and fixed offers of basic goods, so that a
// fresh world has something to buy.

#include "server/Game/Context.hpp"

#include <cstdint>
#include <optional>

namespace server::market {

inline constexpr const char* kMerchantPseudo = "Merchant";
inline constexpr const char* kMerchantEmail = "merchant@localhost";

// Creates the Merchant with its storage and offers when it does not exist yet. Returns its id, or
// nothing when the world has no three free lands for it (nothing is written then).
std::optional<uint64_t> seedMarket(ServerContext& s);

// Brings the Merchant's offers back to their full counts; returns the number of items added.
uint64_t restockMarket(ServerContext& s);

} // namespace server::market
