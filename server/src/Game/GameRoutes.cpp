/*
 * Answers the success, item type, leader board and chat requests and registers their routes. Each
 * handler works in the transaction that dispatch opened and returns a reply, so a check and the
 * write that depends on it are committed together. Successes are rows per account that gain a
 * rewarded flag once their items are handed out. Chat writes answer with the fresh message list,
 * and the two moderation routes test their password in a precheck that must run before the
 * handler.
 */
#include "server/Auth/Password.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Game/Routes.hpp"
#include "server/Game/StorageOps.hpp"

#include "Utils/ChatText.hpp"
#include "Utils/InputBounds.hpp"

#include <algorithm>
#include <limits>
#include <string>

namespace server::game {
namespace {

using nlohmann::json;

// The row itself means achieved. rewarded is written only when the row exists, so the caller has
// to initialise it.
bool isAchieved(RequestContext& rc, const std::string& id, bool* rewarded = nullptr) {
    auto st = rc.tx.prepare("SELECT rewarded FROM successes_progress WHERE account_id = ? AND success_id = ?");
    st->bind(1, rc.accountId).bind(2, id);
    if (!st->step())
        return false;
    if (rewarded)
        *rewarded = st->getInt(0) != 0;
    // Ends the read, which stopped at its first row, before the caller goes on to write.
    st->reset();
    return true;
}

Reply setSuccess(RequestContext& rc, const json& body) {
    if (!body.is_string())
        return badRequest();
    const auto* def = rc.server.data.findSuccess(body.get<std::string>());
    if (!def)
        return Reply::error("Unknown success");
    // Tested before claimedByClient, so repeating a claim, or claiming what the server already
    // recorded, gets an empty reply and not an error.
    if (isAchieved(rc, def->id))
        return Reply::empty();
    // Only the client's own claims are taken on its word; the others come from server records.
    if (!def->claimedByClient)
        return Reply::error("Success not achieved");
    // A conflict leaves the existing row alone, so its rewarded flag cannot fall back to 0 and pay
    // out twice.
    auto st = rc.tx.prepare("INSERT INTO successes_progress (account_id, success_id, rewarded) VALUES (?, ?, 0) "
                            "ON CONFLICT DO NOTHING");
    st->bind(1, rc.accountId).bind(2, def->id);
    st->run();
    return Reply::empty();
}

Reply requestSuccessReward(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("success") || !body["success"].is_string())
        return badRequest();
    const auto* def = rc.server.data.findSuccess(body["success"].get<std::string>());
    if (!def)
        return Reply::error("Unknown success");
    bool rewarded = false;
    if (!isAchieved(rc, def->id, &rewarded))
        return Reply::error("Success not achieved");
    if (rewarded)
        return Reply::error("Reward already received");
    // dispatch found this account in the same transaction, which is why the result is dereferenced
    // without a test.
    auto acc = findAccountById(rc.tx, rc.accountId);
    if (auto refusal = addAvailable(rc, *acc, def->reward))
        return Reply::error(*refusal);
    // The flag is set in the transaction that added the items: either both are committed or
    // neither is.
    auto st = rc.tx.prepare("UPDATE successes_progress SET rewarded = 1 WHERE account_id = ? AND success_id = ?");
    st->bind(1, rc.accountId).bind(2, def->id);
    st->run();
    return Reply::empty();
}

Reply getSuccesses(RequestContext& rc, const json&) {
    json data = json::object(), progression = json::object();
    for (const auto& d : rc.server.data.successes)
        data[d.id] = {{"title", d.title}, {"description", d.description}, {"reward", items::inventoryJson(d.reward)}};
    auto st = rc.tx.prepare("SELECT success_id, rewarded FROM successes_progress WHERE account_id = ?");
    st->bind(1, rc.accountId);
    while (st->step()) {
        // A stored id that the game data does not list is skipped, so each key in progression has
        // its entry in data.
        std::string id = st->getText(0);
        if (data.contains(id))
            progression[id] = {{"rewarded", st->getInt(1) != 0}};
    }
    return Reply::json({{"data", std::move(data)}, {"progression", std::move(progression)}});
}

// Sends the text the item catalogue provides, without building a JSON object here.
Reply getItemTypes(RequestContext& rc, const json&) {
    return {200, rc.server.data.items.replyText(), true, false, {}};
}

// Chooses the total that ranks the accounts; Profit is earned minus spent and can be negative.
enum class Board { Profit, Seller, Buyer };

// A plain cast would drop the high bits of a large total. Here 2^63 becomes 2^63 - 1 instead.
int64_t clampToI64(__int128 v) {
    constexpr __int128 lo = std::numeric_limits<int64_t>::min(), hi = std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(std::clamp(v, lo, hi));
}

Reply leaderBoard(RequestContext& rc, Board board) {
    // Earned: sales to players and to the automatic buyer. Spent: public and starter offers.
    // A lifetime of trades can pass 64 bits, where SQL's SUM fails: each total is summed as
    // billions and remainder, which cannot overflow, and the boards clamp the exact result.
    const char* earned = "CASE WHEN t.seller = a.id AND t.kind IN ('player', 'automatic') THEN t.total ELSE 0 END";
    // An account's joined rows mix its sales and purchases, so ELSE 0 keeps each row out of the
    // total it does not belong to.
    const char* spent = "CASE WHEN t.buyer = a.id AND t.kind IN ('player', 'starter') THEN t.total ELSE 0 END";
    // A total of 2'500'000'007 adds 2 to the first sum and 500'000'007 to the second.
    auto parts = [](const char* e) {
        return std::string("SUM((") + e + ") / 1000000000), SUM((" + e + ") % 1000000000)";
    };
    // The inner join leaves out accounts without a counted trade. The two sides are joined by OR,
    // so a trade of an account with itself is one row and counts as earned and as spent.
    auto st = rc.tx.prepare("SELECT a.pseudo, " + parts(earned) + ", " + parts(spent) +
                            " FROM accounts a JOIN trades t ON (t.seller = a.id AND t.kind IN ('player', 'automatic')) "
                            "OR (t.buyer = a.id AND t.kind IN ('player', 'starter')) "
                            "WHERE a.pw_hash IS NOT NULL GROUP BY a.id, a.pseudo");
    std::vector<std::pair<std::string, int64_t>> rows;
    while (st->step()) {
        const __int128 billion = 1'000'000'000;
        // billion is a 128-bit value, so the multiplication is done in 128 bits: 2 and 500'000'007
        // give back 2'500'000'007. Columns 1 and 2 are the earned parts, 3 and 4 the spent parts.
        __int128 e = st->getInt(1) * billion + st->getInt(2), s = st->getInt(3) * billion + st->getInt(4);
        rows.emplace_back(st->getText(0), clampToI64(board == Board::Seller ? e : board == Board::Buyer ? s : e - s));
    }
    // Equal totals are ordered by name, so that the cut below does not depend on the order in
    // which the rows arrived.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    if (rows.size() > kMaxLeaders)
        rows.resize(kMaxLeaders);
    json leaders = json::array();
    // Each entry becomes a two-element array such as ["name", 12], since leaders is an array and
    // not an object.
    for (auto& [p, v] : rows)
        leaders.push_back({p, v});
    return Reply::json({{"leaders", std::move(leaders)}});
}

// The newest messages come first, so the limit cuts off the oldest. A deleted message keeps its
// place in the list with an empty text. Chat writes call this in their own transaction and so see
// their own change.
json chatJson(RequestContext& rc) {
    auto st = rc.tx.prepare("SELECT m.account_id, a.pseudo, m.message, m.time_post, m.deleted FROM chat_messages m "
                            "JOIN accounts a ON a.id = m.account_id ORDER BY m.time_post DESC LIMIT " +
                            std::to_string(chat_text::kMessagesPerReply));
    json messages = json::array();
    while (st->step()) {
        bool deleted = st->getInt(4) != 0;
        messages.push_back({{"id", static_cast<uint64_t>(st->getInt(0))},
                            {"pseudo", st->getText(1)},
                            {"message", deleted ? std::string() : st->getText(2)},
                            {"time_post", timeJson(st->getInt(3))},
                            {"deleted", deleted}});
    }
    return {{"server_time", timeJson(rc.nowUs)}, {"chat", {{"messages", std::move(messages)}}}};
}

Reply getChat(RequestContext& rc, const json&) {
    return Reply::json(chatJson(rc));
}

// Only these four count as blank for the empty test; the command test uses the separate
// chat_text::isWhiteSpace.
bool isBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decodes UTF-8 that the parser already checked.
std::u32string codePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0xC3 means 2 bytes and 0xE2 means 3.
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the lead byte; the loop adds 6 bits for each byte that
        // follows. For C3 A9, v starts at 3 and becomes (3 << 6) | 0x29 = 0xE9.
        char32_t v = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        // The size test keeps the read inside the string should the last sequence be cut short.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(v);
        i += n;
    }
    return out;
}

std::optional<std::string> chatRefusal(const std::string& text) {
    // The limit counts code points, not bytes, so an accented letter of two bytes counts once. An
    // empty text is refused by the first test, because all_of is true for an empty range.
    auto cps = codePoints(text);
    if (std::all_of(cps.begin(), cps.end(), isBlank))
        return "Empty message";
    if (cps.size() > chat_text::kMaxMessageCodePoints)
        return "Message too long";
    // Newline and tab are the only control characters let through. A carriage return counts as
    // blank above but is refused inside a text: "a\rb" is invalid, while "\r" alone is an empty
    // message.
    for (char32_t c : cps)
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            return "Invalid text";
    // The first word after the white space the client skips before a command.
    auto start = std::find_if_not(cps.begin(), cps.end(), chat_text::isWhiteSpace);
    // The whole first word has to equal the command. The command later in the text, or as the
    // start of a longer word, is posted as usual.
    auto end = std::find_if(start, cps.end(), chat_text::isWhiteSpace);
    if (std::u32string(start, end) == chat_text::kModerationCommand)
        return "Moderation commands are not posted";
    return std::nullopt;
}

Reply postChatMessage(RequestContext& rc, const json& body) {
    if (!body.is_object() || !body.contains("message") || !body["message"].is_string())
        return badRequest();
    const std::string text = body["message"].get<std::string>();
    if (auto refusal = chatRefusal(text))
        return Reply::error(*refusal);
    // One query counts both windows: the WHERE clause limits it to the last 60 seconds, and the
    // CASE picks out the last second.
    auto rate = rc.tx.prepare("SELECT COUNT(*), SUM(CASE WHEN time_us > ? THEN 1 ELSE 0 END) FROM chat_rate "
                              "WHERE account_id = ? AND time_us > ?");
    rate->bind(1, rc.nowUs - 1'000'000).bind(2, rc.accountId).bind(3, rc.nowUs - 60'000'000);
    rate->step();
    // SUM over no rows is NULL, which is what an account without recent messages gets; COUNT gives
    // 0 there.
    int64_t lastMinute = rate->getInt(0), lastSecond = rate->isNull(1) ? 0 : rate->getInt(1);
    rate->reset();
    // At most one message per second and 20 per minute. A refusal returns before the insert into
    // chat_rate, so refused attempts do not prolong the wait.
    if (lastSecond >= 1 || lastMinute >= 20)
        return Reply::error("You are sending messages too fast");
    // Removes exactly the rows that the count above no longer sees, which keeps the table small.
    auto prune = rc.tx.prepare("DELETE FROM chat_rate WHERE account_id = ? AND time_us <= ?");
    prune->bind(1, rc.accountId).bind(2, rc.nowUs - 60'000'000);
    prune->run();
    // Deleting finds a message by its time_post, so each new one must be later than all stored
    // ones. If the newest has 1000 and the clock reads 1000 or less, the new message gets 1001.
    auto last = rc.tx.prepare("SELECT MAX(time_post) FROM chat_messages");
    last->step();
    int64_t t = rc.nowUs;
    if (!last->isNull(0))
        t = std::max(t, last->getInt(0) + 1);
    last->reset();
    auto ins = rc.tx.prepare("INSERT INTO chat_messages (account_id, time_post, message) VALUES (?, ?, ?)");
    ins->bind(1, rc.accountId).bind(2, t).bind(3, text);
    ins->run();
    // Records the clock's time and not the possibly shifted t, because the windows above are
    // measured against the clock.
    auto rec = rc.tx.prepare("INSERT INTO chat_rate (account_id, time_us) VALUES (?, ?)");
    rec->bind(1, rc.accountId).bind(2, rc.nowUs);
    rec->run();
    return Reply::json(chatJson(rc));
}

// Moderation: attempts are limited per account and client address, counted before the check.
std::optional<Reply> checkModeration(ServerContext& s, const Precall& pre, const std::string& password) {
    const std::string key = std::to_string(pre.account);
    // When the limit is reached the password is not compared at all.
    if (!s.moderationLimits.begin(key, pre.peer, s.clock.nowUs()))
        return Reply::error("Too many attempts, try again later");
    if (!auth::verifyPassword(s.config.moderationPassword, password))
        return Reply::error("Wrong password");
    // Reached only with the right password; a wrong one leaves the attempt counted.
    s.moderationLimits.succeeded(key, pre.peer);
    return std::nullopt;
}

// The whole body is the password as a JSON string.
std::optional<Reply> clearPrecheck(ServerContext& s, Precall& pre, const json& body) {
    if (!body.is_string())
        return badRequest();
    return checkModeration(s, pre, body.get<std::string>());
}

// The handler does not test the password itself and depends on clearPrecheck being registered with
// its route.
Reply clearChat(RequestContext& rc, const json&) {
    // chat_rate is left alone, so clearing the chat does not give anyone a new message allowance.
    rc.tx.prepare("DELETE FROM chat_messages")->run();
    return Reply::json(chatJson(rc));
}

// Checks post_time too, although only the handler uses it: deleteChatMessage dereferences readTime
// on the strength of this test.
std::optional<Reply> deletePrecheck(ServerContext& s, Precall& pre, const json& body) {
    if (!body.is_object() || !body.contains("password") || !body["password"].is_string() ||
        !body.contains("post_time") || !readTime(body["post_time"]))
        return badRequest();
    return checkModeration(s, pre, body["password"].get<std::string>());
}

Reply deleteChatMessage(RequestContext& rc, const json& body) {
    int64_t t = *readTime(body["post_time"]);
    // The text is erased and not just hidden, so it cannot be brought back by resetting the flag.
    auto st = rc.tx.prepare("UPDATE chat_messages SET deleted = 1, message = '' WHERE time_post = ?");
    st->bind(1, t);
    st->run();
    // Counts rows whatever their deleted flag, so deleting the same message twice succeeds, and
    // only an unknown time is an error.
    auto chk = rc.tx.prepare("SELECT COUNT(*) FROM chat_messages WHERE time_post = ?");
    chk->bind(1, t);
    chk->step();
    if (chk->getInt(0) == 0)
        return Reply::error("Message not found");
    return Reply::json(chatJson(rc));
}

} // namespace

// The entries are filled by position, so their order must follow the fields of Route. Handlers
// that change the database need Mode::Write, and the last member is the precheck, empty for most
// routes here.
void addGameRoutes(std::vector<Route>& t) {
    using db::Mode;
    const size_t k64 = 64 * 1024;
    t.push_back({"/game/set_success", Port::Game, true, k64, Mode::Write, true, setSuccess, {}});
    t.push_back({"/game/request_success_reward", Port::Game, true, k64, Mode::Write, true, requestSuccessReward, {}});
    t.push_back({"/game/get_successes", Port::Game, false, k64, Mode::Read, true, getSuccesses, {}});
    t.push_back({"/game/get_item_types", Port::Game, false, k64, Mode::Read, true, getItemTypes, {}});
    // The three boards share one handler; each lambda only fixes which total is ranked.
    t.push_back({"/game/get_profit_leader_board",
                 Port::Game,
                 false,
                 k64,
                 Mode::Read,
                 true,
                 [](RequestContext& rc, const json&) { return leaderBoard(rc, Board::Profit); },
                 {}});
    t.push_back({"/game/get_best_seller_leader_board",
                 Port::Game,
                 false,
                 k64,
                 Mode::Read,
                 true,
                 [](RequestContext& rc, const json&) { return leaderBoard(rc, Board::Seller); },
                 {}});
    t.push_back({"/game/get_best_buyer_leader_board",
                 Port::Game,
                 false,
                 k64,
                 Mode::Read,
                 true,
                 [](RequestContext& rc, const json&) { return leaderBoard(rc, Board::Buyer); },
                 {}});
    t.push_back({"/game/get_chat", Port::Game, false, k64, Mode::Read, true, getChat, {}});
    t.push_back({"/game/post_chat_message", Port::Game, true, k64, Mode::Write, true, postChatMessage, {}});
    t.push_back({"/game/clear_chat", Port::Game, true, k64, Mode::Write, true, clearChat, clearPrecheck});
    t.push_back(
        {"/game/delete_chat_message", Port::Game, true, k64, Mode::Write, true, deleteChatMessage, deletePrecheck});
}

} // namespace server::game
