// Every route of the server in process, through dispatch with a signed-in account: the first byte picks the
// route, the second whether the token is sent, the rest is the body. No request ends in an internal error
// (500: a handler threw) and every JSON reply is JSON; an account that a request made unusable is replaced, on a
// fresh server once the world has no free land left for a new player.

#include "FuzzSupport.hpp"

#include "LocalServer.hpp"

#include "server/Game/Accounts.hpp"
#include "server/Game/Routes.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace {

std::unique_ptr<server::test::LocalServer> srv;
std::string token;
unsigned accounts = 0;

void startServer() {
    server::test::LocalServerOptions options;
    options.threads = 1;
    srv = std::make_unique<server::test::LocalServer>(options);
}

std::uint64_t addAccount() {
    ++accounts;
    return srv->addAccount("player" + std::to_string(accounts) + "@example.org", "Player" + std::to_string(accounts));
}

void signIn() {
    std::uint64_t id = 0;
    try {
        id = addAccount();
    } catch (const server::game::AccountError&) {
        startServer();
        id = addAccount();
    }
    token = srv->tokenFor(id);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startServer();
    signIn();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto& table = server::game::routeTable();
    const server::game::Route& route = table[data[0] % table.size()];
    const bool withToken = (data[1] & 1) == 0;
    const std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::optional<std::string> header;
    if (withToken)
        header = "Bearer " + token;

    // A minute per request, so that attempt limits and timed offers move on.
    srv->clock().advance(60'000'000);
    server::game::Outcome out;
    try {
        out = server::game::dispatch(srv->ctx(), route, header, body, "127.0.0.1");
    } catch (...) {
        fuzz::fail("dispatch threw");
    }
    fuzz::require(out.reply.status != 500, "no request ends in an internal error");
    if (out.reply.isJson)
        fuzz::require(nlohmann::json::accept(out.reply.body), "a JSON reply is JSON");
    // Sign-out, a password change or a ban leave the token unusable for what follows.
    if (withToken && out.reply.status == 401)
        signIn();
    return 0;
}
