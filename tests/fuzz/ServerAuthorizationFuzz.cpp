// An arbitrary Authorization header on the routes that need an account, through dispatch: the first byte picks the
// route and how the rest becomes the header (as it stands, after "Bearer ", or spliced into a valid token at a point
// the second byte picks). No header ends in an internal error, and one is taken only when it carries the signed-in
// account's token (the scheme "Bearer" in any case, one space, then the token's header and claims unchanged), and
// always with it.

#include "FuzzSupport.hpp"

#include "LocalServer.hpp"

#include "server/Game/Routes.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::unique_ptr<server::test::LocalServer> srv;
std::string token;
std::vector<const server::game::Route*> routes;

bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != (b[i] | 0x20))
            return false;
    return true;
}

// The token the header sends, none without the scheme "Bearer" (any case) and one space.
std::optional<std::string> sentToken(const std::string& header) {
    if (header.size() < 7 || !sameLetters(header.substr(0, 6), "bearer") || header[6] != ' ')
        return std::nullopt;
    return header.substr(7);
}

// Whether a token is the account's up to its signature's encoding: the signed part unchanged.
bool signsAsToken(const std::string& sent) {
    const std::size_t signedPart = token.rfind('.');
    return sent.size() == token.size() && sent.compare(0, signedPart + 1, token, 0, signedPart + 1) == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    server::test::LocalServerOptions options;
    options.threads = 1;
    srv = std::make_unique<server::test::LocalServer>(options);
    token = srv->tokenFor(srv->addAccount("player@example.org", "Player"));
    // Routes that read no body, so that only the header decides.
    for (const server::game::Route& route : server::game::routeTable())
        if (route.needsAccount && !route.needsBody && route.precheck == nullptr)
            routes.push_back(&route);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || routes.empty())
        return 0;
    const server::game::Route& route = *routes[(data[0] >> 2) % routes.size()];
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string header;
    switch (data[0] & 3) {
        case 0:
            header = rest;
            break;
        case 1:
            header = "Bearer " + rest;
            break;
        default: {
            const std::string valid = "Bearer " + token;
            const std::size_t at = data[1] % (valid.size() + 1);
            header = valid.substr(0, at) + rest + valid.substr(std::min(valid.size(), at + rest.size()));
        }
    }
    server::game::Outcome out;
    try {
        out = server::game::dispatch(srv->ctx(), route, header, "", "127.0.0.1");
    } catch (...) {
        fuzz::fail("dispatch threw");
    }
    fuzz::require(out.reply.status != 500, "no header ends in an internal error");
    const bool taken = out.reply.status != 403 && out.reply.status != 401;
    const std::optional<std::string> sent = sentToken(header);
    if (taken)
        fuzz::require(sent && signsAsToken(*sent), "a header is taken only with the account's token");
    if (sent == token)
        fuzz::require(taken, "the account's token is taken");
    return 0;
}
