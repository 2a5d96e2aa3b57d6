#pragma once

#include "server/Auth/Password.hpp"
#include "server/Game/Context.hpp"

#include <optional>
#include <string>

namespace server::game {

struct Account {
    uint64_t id = 0;
    std::string email;
    std::string pseudo;
    std::optional<auth::PasswordRecord> password; // none for non-player accounts
    int64_t tokenVersion = 1;
    bool banned = false;
    uint64_t money = 0;
    // Storage slots above the base: for a player, what it announced, never more than what the
    // warehouses in the stored saves of its lands give; for a non-player account, as stored.
    uint32_t extraSlots = 0;
    uint32_t announcedSlots = 0; // the announced count as stored
    uint32_t placedSlots = 0;    // what the warehouses of its lands give
    std::optional<uint64_t> mainLand;
};

// Lower-cases ASCII letters; nothing is trimmed.
std::string normaliseEmail(const std::string& email);
bool isValidEmail(const std::string& email);
bool isValidPseudo(const std::string& pseudo);

std::optional<Account> findAccountById(db::Transaction& tx, uint64_t id);
std::optional<Account> findAccountByEmail(db::Transaction& tx, const std::string& email);

class AccountError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Creates the account with the starter money, storage and land; throws AccountError
// ("no free land left", a taken e-mail or pseudo, an invalid one).
uint64_t createAccount(ServerContext& s, db::Transaction& tx, const std::string& email, const std::string& pseudo,
                       const std::optional<auth::PasswordRecord>& password, int64_t nowUs);

// A password change or a ban revokes every token of the account.
void setPassword(db::Transaction& tx, uint64_t id, const auth::PasswordRecord& record);
void setBanned(db::Transaction& tx, uint64_t id, bool banned);

void addMoneyEvent(db::Transaction& tx, uint64_t account, int64_t delta, const std::string& reason, int64_t nowUs);

} // namespace server::game
