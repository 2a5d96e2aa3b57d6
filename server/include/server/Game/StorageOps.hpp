#pragma once

#include "server/Game/Accounts.hpp"
#include "server/Game/Storage.hpp"

#include <optional>
#include <string>

namespace server::game {

// Adds items as available now after settling; refuses when slot use would rise above the slot
// count. With countWarehouses, each warehouse unit put back takes its slots off the credit.
std::optional<std::string> addAvailable(RequestContext& rc, const Account& acc,
                                        const std::vector<items::Counted>& merged, bool countWarehouses);

// Takes items from the available-now rows; each warehouse unit taken adds to the credit.
std::optional<std::string> removeAvailable(RequestContext& rc, const Account& acc,
                                           const std::vector<items::Counted>& merged);

// {"server_time", "storage"} of the account as it stands in the transaction.
nlohmann::json storageReply(RequestContext& rc, uint64_t account);

} // namespace server::game
