/*
 * Takes one request for a known route from its raw body and authorization header to a finished
 * reply. dispatch parses the body, runs the route's optional precheck outside any transaction,
 * then runs the handler inside a transaction of the route's mode, started anew while the database
 * is busy. The handler decides the fate of its writes through its reply, since a refusal is not
 * committed. The JSON readers here also serve the route handlers, which rely on them for shape and
 * range before they cast or dereference.
 */
#include "server/Game/Routes.hpp"

#include "server/Auth/Token.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Items/ItemCodec.hpp"
#include "server/Market/MarketRoutes.hpp"
#include "server/Util/JsonScan.hpp"
#include "Utils/common.hpp"
#include "server/WorldMap/WorldMapRoutes.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace server::game {
namespace {

// Handed to the scan, which runs before nlohmann parses anything, so a body that the scan rejects
// is never parsed.
constexpr int kMaxBodyDepth = 64;

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, and a plain char may be negative, hence
               // the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The account of a valid token; `banned` is set for a valid token of a banned account.
struct Caller {
    // Empty for every refused caller; the flag below only tells which refusal applies.
    std::optional<uint64_t> id;
    bool banned = false;
};

Caller accountFromHeader(ServerContext& s, db::Transaction& tx, const std::optional<std::string>& authorization,
                         int64_t nowUs) {
    if (!authorization)
        return {};
    // "Bearer" fills indexes 0 to 5, the space is at 6 and the token starts at 7. The least
    // accepted length is therefore 8, as in "bearer x", whose token is "x".
    const std::string& h = *authorization;
    // The scheme is case-insensitive; one space before the token.
    if (h.size() < 8 || h[6] != ' ' || !equalsIgnoreCase(std::string_view(h).substr(0, 6), "Bearer"))
        return {};
    // The clock counts microseconds and the token check takes whole seconds: 1'999'999 becomes 1.
    auto claims = auth::readToken(s.config.tokenSecret, std::string_view(h).substr(7), nowUs / 1'000'000);
    if (!claims)
        return {};
    auto acc = findAccountById(tx, claims->accountId);
    // A token whose version differs from the stored one is refused, so changing the stored version
    // ends the tokens issued under the old one.
    if (!acc || acc->tokenVersion != claims->tokenVersion)
        return {};
    if (acc->banned)
        return {std::nullopt, true};
    return {acc->id};
}

// On a route without bannedGets401 a banned account gets the same 403 as a caller with a bad
// token.
Reply refusedCaller(const Route& route, const Caller& caller) {
    if (caller.banned && route.bannedGets401)
        return Reply::code(401);
    return {403, nlohmann::json{{"error", "Invalid token"}}.dump(), true, true, {}};
}

} // namespace

Reply badRequest() {
    return {400, nlohmann::json{{"error", "Bad request"}}.dump(), true, true, {}};
}

bool isU32(const nlohmann::json& v) {
    return items::isU32(v);
}
// The parser stores non-negative integers as unsigned, so a parsed value reaches the second branch
// only when negative and needs just the lower bound there. 2147483648 fails the first branch, and
// 3.0 is a float and fails both.
bool isI32(const nlohmann::json& v) {
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int32_t>::max());
    if (v.is_number_integer())
        return v.get<int64_t>() >= std::numeric_limits<int32_t>::min();
    return false;
}
// is_number_integer is also true for unsigned values, so the unsigned case must come first, or
// 9223372036854775808 would pass.
bool isI64(const nlohmann::json& v) {
    if (v.is_number_unsigned())
        return v.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max());
    return v.is_number_integer();
}

// The size is tested before the elements are indexed, and isI32 makes both narrowing casts exact.
std::optional<std::pair<int32_t, int32_t>> readCoo(const nlohmann::json& v) {
    if (!v.is_array() || v.size() != 2 || !isI32(v[0]) || !isI32(v[1]))
        return std::nullopt;
    return std::pair{static_cast<int32_t>(v[0].get<int64_t>()), static_cast<int32_t>(v[1].get<int64_t>())};
}

std::optional<int64_t> readTime(const nlohmann::json& v) {
    if (!v.is_object() || !v.contains("us") || !isI64(v["us"]))
        return std::nullopt;
    return v["us"].get<int64_t>();
}

std::optional<nlohmann::json> parseBody(const std::string& text) {
    jsonscan::Scan scan = jsonscan::scan(text, kMaxBodyDepth);
    if (!scan.valid)
        return std::nullopt;
    try {
        // A body may be a bare string or number, as some routes take; it is parsed whole.
        if (!scan.isObject)
            return nlohmann::json::parse(text);
        // Members are parsed one by one so that a long plain string (a save) is copied, not lexed.
        nlohmann::json obj = nlohmann::json::object();
        // A plain string loses its two quotes by substr: "abc" with quotes has 5 characters, of
        // which the middle 3 are kept. If the scan lists a key twice, the later member wins.
        for (const jsonscan::Member& m : scan.members)
            obj[m.key] =
                m.plainString ? nlohmann::json(m.value.substr(1, m.value.size() - 2)) : nlohmann::json::parse(m.value);
        return obj;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// The match is exact. The pointer stays valid because the table is static and does not change once
// built.
const Route* findRoute(const std::string& path) {
    for (const auto& r : routeTable())
        if (r.path == path)
            return &r;
    return nullptr;
}

const std::vector<Route>& routeTable() {
    static const std::vector<Route> table = [] {
        std::vector<Route> t;
        addAuthRoutes(t);
        addGameRoutes(t);
        addMapRoutes(t);
        market::addMarketRoutes(t);
        worldmap::addWorldMapRoutes(t);
        return t;
    }();
    return table;
}

Outcome dispatch(ServerContext& s, const Route& route, const std::optional<std::string>& authorization,
                 const std::string& body, std::string_view peer) {
    Outcome out;
    nlohmann::json parsed;
    // Without a needed body, parsed stays JSON null and the body text is not looked at.
    if (route.needsBody) {
        auto p = parseBody(body);
        if (!p) {
            out.reply = badRequest();
            return out;
        }
        parsed = std::move(*p);
    }
    // Declared outside the retry so that what the precheck prepared is still there for each new
    // attempt.
    Precall pre{0, peer, {}};
    try {
        if (route.precheck) {
            // The slow check runs outside any transaction; the account is checked again inside.
            // A fault armed by a test is left for the write transaction.
            Caller caller = [&] {
                // This transaction ends with the lambda, before the slow check starts.
                db::Transaction tx(s.db.connection(), db::Mode::Read);
                return accountFromHeader(s, tx, authorization, s.clock.nowUs());
            }();
            if (!caller.id) {
                out.reply = refusedCaller(route, caller);
                return out;
            }
            out.accountId = *caller.id;
            pre.account = *caller.id;
            if (auto early = route.precheck(s, pre, parsed)) {
                out.reply = std::move(*early);
                return out;
            }
        }
        // The lambda may run several times. Each attempt opens its own transaction, reads the
        // clock again and checks the account again, because a ban or a new token version may have
        // come in the meantime.
        out = db::retryWhileBusy([&] {
            db::Transaction tx(s.db.connection(), route.mode);
            db::armPendingFault(s.db);
            RequestContext rc{s, tx, s.clock.nowUs(), 0, peer, &pre.prepared};
            if (route.needsAccount) {
                Caller caller = accountFromHeader(s, tx, authorization, rc.nowUs);
                if (!caller.id) {
                    out.reply = refusedCaller(route, caller);
                    return out;
                }
                rc.accountId = *caller.id;
                out.accountId = *caller.id;
            }
            Reply reply = route.handler(rc, parsed);
            // Skipping the commit drops whatever the handler wrote before it refused, so handlers
            // may refuse after a partial change.
            if (!reply.refusal)
                tx.commit();
            out.reply = std::move(reply);
            return out;
        });
        // Long replies are written once the write lock is released.
        if (out.reply.render) {
            // Still inside the try, so a render that throws is answered with 500, although the
            // handler's writes are already committed.
            out.reply.body = out.reply.render();
            out.reply.render = nullptr;
        }
        return out;
    } catch (const db::BusyError&) {
        LOG_WARNING(logger, "{}: database busy, giving up", route.path);
        out.reply = Reply::code(503);
        return out;
    } catch (const std::exception& e) {
        LOG_ERROR(logger, "{}: internal error: {}", route.path, e.what());
    } catch (...) {
        LOG_ERROR(logger, "{}: internal error", route.path);
    }
    // Reached only from the two catch blocks that log an internal error; it replaces any reply set
    // before the exception.
    out.reply = Reply::code(500);
    return out;
}

} // namespace server::game
