/*
 * Builds a whole server inside the test process, together with the small worlds it can run on. The
 * constructor makes a temporary folder, fills a Config, opens the instance on a manual clock and
 * starts the HTTP servers if asked; the destructor takes this down in reverse. Tests can call
 * routes straight through the dispatcher, without sockets. Tokens are made from the configured
 * secret and the manual clock, so a test that moves the clock also moves the times in later
 * tokens.
 */
#include "LocalServer.hpp"

#include "server/Auth/Token.hpp"
#include "server/Game/Accounts.hpp"
#include "server/Game/Routes.hpp"
#include "Utils/BuildPaths.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace server::test {
namespace fs = std::filesystem;

nlohmann::json grassDisc(int radius, const std::vector<std::pair<int, int>>& oceans) {
    nlohmann::json lands = nlohmann::json::array();
    // The bounds on r also keep -q - r within the radius, which cuts the square down to a hexagon.
    // For radius 1, the columns hold 2, 3 and 2 lands, 7 in all.
    for (int q = -radius; q <= radius; ++q)
        for (int r = std::max(-radius, -q - radius); r <= std::min(radius, -q + radius); ++r) {
            // An ocean place outside the disc matches no land and has no effect.
            const bool ocean = std::find(oceans.begin(), oceans.end(), std::pair{q, r}) != oceans.end();
            lands.push_back({{"coo", {q, r}},
                             {"owner", nullptr},
                             {"owner_pseudo", nullptr},
                             {"stats",
                              {{"size_tile", {16, 16}},
                               {"resources", nlohmann::json::object()},
                               {"building_area", 70},
                               {"biome", ocean ? "Ocean" : "Grassland"},
                               {"color", {1, 2, 3}},
                               {"base_price", 1000}}}});
        }
    return {{"lands", lands}};
}

nlohmann::json smallWorld() {
    // Fills in the fields that stay the same, in the JSON shape grassDisc also uses, so either
    // world can go into world.json.
    auto land = [](int q, int r, const char* biome, int w, int h, int area, nlohmann::json res) {
        return nlohmann::json{{"coo", {q, r}},
                              {"owner", nullptr},
                              {"owner_pseudo", nullptr},
                              {"stats",
                               {{"size_tile", {w, h}},
                                {"resources", std::move(res)},
                                {"building_area", area},
                                {"biome", biome},
                                {"color", {10, 20, 30}},
                                {"base_price", 1000}}}};
    };
    return {{"lands",
             {land(0, 0, "Grassland", 20, 18, 70, {{"TREE", 12}, {"ROCK", 3}}),
              land(1, 0, "Mountain", 16, 16, 40, {{"IRON", 5}, {"COAL", 4}, {"GOLD", 1}}),
              land(0, 1, "Ocean", 16, 16, 0, nlohmann::json::object()),
              land(-1, 0, "Desert", 24, 16, 60, {{"PETROL", 6}, {"CLAY", 2}}),
              land(0, -1, "Grassland", 16, 16, 30, {{"TREE", 2}}),
              land(1, -1, "Tundra", 16, 20, 50, nlohmann::json::object()),
              land(-1, 1, "Polar", 18, 16, 45, {{"ROCK", 1}})}}};
}

fs::path LocalServer::certDir() {
    return build_paths::binaryDir() / "test-certs";
}

LocalServer::LocalServer(LocalServerOptions opt) {
    char tmpl[] = "/tmp/qm-server-test-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array.
    if (!mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    m_dir = tmpl;
    Config c;
    c.configFile = m_dir / "config.json";
    c.dataDir = m_dir;
    c.dbFile = m_dir / "quellmark.db";
    c.tlsCert = certDir() / "server.pem";
    c.tlsKey = certDir() / "server.key";
    c.tokenSecret = std::string(32, '\x42');
    c.moderationPassword = auth::makePasswordRecord(kModerationPassword, 1000);
    c.pbkdf2Iterations = 1000;
    c.threads = opt.threads;
    // Port 0 lets the system pick a free port, so servers in parallel tests don't collide. The
    // real numbers come from gamePort() and authPort().
    c.gamePort = 0;
    c.authPort = 0;
    c.baseSlots = opt.baseSlots;
    if (opt.world) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the instance opens.
        std::ofstream(m_dir / "world.json") << opt.world->dump();
        c.world.file = m_dir / "world.json";
    } else {
        c.world.seed = 7;
        c.world.radius = 4;
    }
    // Runs after the defaults, so it can override each of them, and before openInstance, which
    // takes the result.
    if (opt.configure)
        opt.configure(c);
    auto clock = std::make_unique<ManualClock>(kStartUs);
    // The plain pointer is taken before the move leaves `clock` null. It doesn't own the clock and
    // must not be used once the instance is gone.
    m_clock = clock.get();
    m_inst = openInstance(c, std::move(clock));
    if (opt.https) {
        m_http = std::make_unique<http::HttpServers>(*m_inst->ctx);
        m_http->bind();
        m_http->start();
    }
}

LocalServer::~LocalServer() {
    // The HTTP servers were built on the instance's context, so they stop and go first. The folder
    // is removed last, and the error code keeps a failed removal from throwing out of the
    // destructor.
    if (m_http)
        m_http->stop();
    m_http.reset();
    m_inst.reset();
    std::error_code ec;
    fs::remove_all(m_dir, ec);
}

uint64_t LocalServer::addAccount(const std::string& email, const std::string& pseudo, const std::string& password,
                                 uint32_t iterations) {
    // The slow key derivation is done before the write transaction opens, so it doesn't lengthen
    // it.
    auto rec = auth::makePasswordRecord(password, iterations);
    return db::withTransaction(ctx().db, db::Mode::Write, [&](db::Transaction& tx) {
        return game::createAccount(ctx(), tx, email, pseudo, rec, m_clock->nowUs());
    });
}

std::string LocalServer::tokenFor(uint64_t account) {
    auto acc = db::withTransaction(ctx().db, db::Mode::Read,
                                   [&](db::Transaction& tx) { return game::findAccountById(tx, account); });
    if (!acc)
        throw std::runtime_error("no such account");
    // Claims hold seconds while the clock counts microseconds: 1'800'000'000'000'000 becomes
    // 1'800'000'000. The token carries the account's version as it is now.
    auth::TokenClaims c{account, acc->tokenVersion, m_clock->nowUs() / 1'000'000,
                        m_clock->nowUs() / 1'000'000 + ctx().config.tokenLifetimeS};
    return auth::makeToken(ctx().config.tokenSecret, c);
}

Reply LocalServer::call(const std::string& route, const std::optional<std::string>& body, const std::string& token) {
    return callFrom("", route, body, token);
}

Reply LocalServer::callFrom(const std::string& peer, const std::string& route, const std::optional<std::string>& body,
                            const std::string& token) {
    const game::Route* r = game::findRoute(route);
    // A mistyped route throws here instead of coming back as a reply that a test might take for
    // the server's answer.
    if (!r)
        throw std::runtime_error("no route " + route);
    std::optional<std::string> header;
    // An empty token sends no header at all, which lets a test call a route as a signed-out
    // client.
    if (!token.empty())
        header = "Bearer " + token;
    return game::dispatch(ctx(), *r, header, body.value_or(""), peer).reply;
}

} // namespace server::test
