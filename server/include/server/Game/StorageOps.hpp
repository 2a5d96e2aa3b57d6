#pragma once

#include "server/Game/Accounts.hpp"
#include "server/Game/Storage.hpp"

#include <optional>
#include <string>

namespace server::game {

// Adds items as available now after settling; refuses when slot use would rise above the slot
// count. Warehouses in the storage give no slot: only placed ones do (see the lands' saves).
std::optional<std::string> addAvailable(RequestContext& rc, const Account& acc,
                                        const std::vector<items::Counted>& merged);

// Takes items from the available-now rows.
std::optional<std::string> removeAvailable(RequestContext& rc, const Account& acc,
                                           const std::vector<items::Counted>& merged);

// {"server_time", "storage"} of the account as it stands in the transaction, written after the
// commit from the rows read now.
Reply storageReply(RequestContext& rc, uint64_t account);

} // namespace server::game
