/*
 * Reads, creates and changes accounts inside a transaction that the caller owns and commits. The
 * lookups share one SELECT and one reader, and e-mails are lowercased before they are stored or
 * searched. createAccount joins the rest: it checks the input, picks a land, inserts the row, then
 * records the starting money, storage and ownership.
 */
#include "server/Game/Accounts.hpp"

#include "server/Game/Storage.hpp"
#include "server/Game/WorldStore.hpp"

#include <algorithm>

namespace server::game {
namespace {

// Reads at most one row, by the column positions of kSelect; nullopt means no match.
std::optional<Account> readAccount(db::Statement& st) {
    if (!st.step())
        return std::nullopt;
    Account a;
    a.id = static_cast<uint64_t>(st.getInt(0));
    a.email = st.getText(1);
    a.pseudo = st.getText(2);
    // A NULL salt stands for an account without a password; createAccount and setPassword write
    // the three columns together.
    if (!st.isNull(3))
        a.password = auth::PasswordRecord{st.getBlob(3), static_cast<uint32_t>(st.getInt(4)), st.getBlob(5)};
    a.tokenVersion = st.getInt(6);
    a.banned = st.getInt(7) != 0;
    a.money = static_cast<uint64_t>(st.getInt(8));
    a.announcedSlots = static_cast<uint32_t>(st.getInt(9));
    // Capped before the cast, so a sum above UINT32_MAX does not wrap to a small number.
    a.placedSlots = static_cast<uint32_t>(std::min<int64_t>(st.getInt(10), UINT32_MAX));
    // With 10 announced and 4 placed slots, an account with a password gets 4 and one without gets
    // 10.
    a.extraSlots = a.password ? std::min(a.announcedSlots, a.placedSlots) : a.announcedSlots;
    if (!st.isNull(11))
        a.mainLand = static_cast<uint64_t>(st.getInt(11));
    st.reset();
    return a;
}

// The column order is tied to the indexes 0 to 11 in readAccount; change both together. COALESCE
// covers an account without lands, where SUM gives NULL. The trailing space lets callers append
// WHERE.
constexpr const char* kSelect = "SELECT id, email, pseudo, pw_salt, pw_iterations, pw_hash, token_version, banned, "
                                "money, extra_slots, (SELECT COALESCE(SUM(warehouse_slots), 0) FROM lands "
                                "WHERE owner = accounts.id), main_land FROM accounts ";

// Changes just A to Z, whatever the locale, and leaves other bytes as they are.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

std::string normaliseEmail(const std::string& email) {
    return lowerAscii(email);
}

bool isValidEmail(const std::string& email) {
    // A check of shape, in bytes: one @ with something on both sides, so "a@b" is the shortest
    // that passes.
    if (email.size() < 3 || email.size() > 254)
        return false;
    size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == email.size() || email.find('@', at + 1) != std::string::npos)
        return false;
    // Unsigned, so bytes from 0x80 up pass instead of counting as negative control characters.
    for (unsigned char c : email)
        if (c <= 0x20 || c == 0x7f)
            return false;
    return true;
}

bool isValidPseudo(const std::string& pseudo) {
    if (pseudo.size() < 3 || pseudo.size() > 20)
        return false;
    for (char c : pseudo)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

std::optional<Account> findAccountById(db::Transaction& tx, uint64_t id) {
    auto st = tx.prepare(std::string(kSelect) + "WHERE id = ?");
    st->bind(1, id);
    return readAccount(*st);
}

std::optional<Account> findAccountByEmail(db::Transaction& tx, const std::string& email) {
    auto st = tx.prepare(std::string(kSelect) + "WHERE email = ?");
    st->bind(1, normaliseEmail(email));
    return readAccount(*st);
}

// Writes the log row and leaves the balance alone; the caller changes the money in the same
// transaction.
void addMoneyEvent(db::Transaction& tx, uint64_t account, int64_t delta, const std::string& reason, int64_t nowUs) {
    auto st = tx.prepare("INSERT INTO money_events (account_id, delta, reason, time_us) VALUES (?, ?, ?, ?)");
    st->bind(1, account).bind(2, delta).bind(3, reason).bind(4, nowUs);
    st->run();
}

// Throws AccountError when the request cannot be met. Nothing is committed here, so the caller's
// rollback removes whatever was already written.
uint64_t createAccount(ServerContext& s, db::Transaction& tx, const std::string& emailIn, const std::string& pseudo,
                       const std::optional<auth::PasswordRecord>& password, int64_t nowUs) {
    const std::string email = normaliseEmail(emailIn);
    if (!isValidEmail(email))
        throw AccountError("invalid e-mail");
    if (!isValidPseudo(pseudo))
        throw AccountError("invalid pseudo (3-20 characters of A-Z a-z 0-9 _ -)");
    {
        // pseudo_key is the lowercased name, so "Bob" and "bob" collide. The UNIQUE columns would
        // stop them too, but as a DbError instead of this clear message.
        auto st = tx.prepare("SELECT COUNT(*) FROM accounts WHERE email = ? OR pseudo_key = ?");
        st->bind(1, email).bind(2, lowerAscii(pseudo));
        st->step();
        if (st->getInt(0) > 0)
            throw AccountError("e-mail or pseudo already taken");
    }
    auto land = pickStarterLand(tx);
    if (!land)
        throw AccountError("no free land left");
    const auto& starter = s.data.starter;
    auto ins = tx.prepare("INSERT INTO accounts (email, pseudo, pseudo_key, pw_salt, pw_iterations, pw_hash, money, "
                          "main_land) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
    ins->bind(1, email).bind(2, pseudo).bind(3, lowerAscii(pseudo));
    if (password)
        ins->bindBlob(4, password->salt).bind(5, password->iterations).bindBlob(6, password->hash);
    else
        ins->bindNull(4).bindNull(5).bindNull(6);
    ins->bind(7, starter.money).bind(8, *land);
    // RETURNING hands the new id back as a row, so this insert needs step and getInt.
    if (!ins->step())
        throw db::DbError("account insert returned no id");
    uint64_t id = static_cast<uint64_t>(ins->getInt(0));
    ins->reset();
    // The insert already set the balance; this adds the matching log entry.
    if (starter.money > 0)
        addMoneyEvent(tx, id, static_cast<int64_t>(starter.money), "starter", nowUs);
    for (const auto& c : starter.storage)
        storage::addToRow(tx, id, c.item.key, storage::kAvailableAt, 0, c.count);
    // Comes after the insert because owner refers to accounts(id), which must exist by then. Name,
    // sale flag and save time start afresh.
    auto own = tx.prepare("UPDATE lands SET owner = ?, name = NULL, for_sale = 0, last_save_us = ? WHERE id = ?");
    own->bind(1, id).bind(2, nowUs).bind(3, *land);
    own->run();
    return id;
}

// Raising token_version makes tokens issued before the change fail the comparison in
// signInWithJwt.
void setPassword(db::Transaction& tx, uint64_t id, const auth::PasswordRecord& r) {
    auto st = tx.prepare("UPDATE accounts SET pw_salt = ?, pw_iterations = ?, pw_hash = ?, "
                         "token_version = token_version + 1 WHERE id = ?");
    st->bindBlob(1, r.salt).bind(2, r.iterations).bindBlob(3, r.hash).bind(4, id);
    st->run();
}

// A ban ends the tokens issued so far; lifting it leaves the version alone, so tokens issued
// during the ban stay usable.
void setBanned(db::Transaction& tx, uint64_t id, bool banned) {
    auto st = tx.prepare(banned ? "UPDATE accounts SET banned = 1, token_version = token_version + 1 WHERE id = ?"
                                : "UPDATE accounts SET banned = 0 WHERE id = ?");
    st->bind(1, id);
    st->run();
}

} // namespace server::game
