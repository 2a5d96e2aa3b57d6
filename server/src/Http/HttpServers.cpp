/*
 * Runs two HTTPS listeners, one for the game and one for sign-in, over the same server context.
 * install gives each its limits and a catch-all POST handler that finds the route, reads a bounded
 * body, dispatches it and logs the access. Calls go in the order bind, start, stop: bind creates
 * the servers and takes the ports, start runs each on its own thread, and the destructor calls
 * stop.
 */
#include "server/Http/HttpServers.hpp"

#include "server/Game/Routes.hpp"
#include "Utils/common.hpp"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace server::http {
namespace {

using game::Port;

// Each cipher appears for both ECDSA and RSA, so either kind of certificate finds a match.
constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
                                      "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                      "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

// Without SO_REUSEPORT a second server on the same port fails to bind instead of sharing it.
void listenerOptions(int sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

std::unique_ptr<httplib::SSLServer> makeServer(const Config& c) {
    const std::string cert = c.tlsCert.string(), key = c.tlsKey.string();
    // The paths are captured by value. The key check comes last because it compares the private
    // key with the certificate loaded before it; a false result makes the server invalid, which is
    // tested below.
    auto srv = std::make_unique<httplib::SSLServer>([cert, key](SSL_CTX& ctx) {
        SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
        SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION | SSL_OP_CIPHER_SERVER_PREFERENCE);
        // TLS 1.2 offers only forward-secret AEAD suites; TLS 1.3 keeps its defaults.
        return SSL_CTX_set_cipher_list(&ctx, kTls12Ciphers) == 1 &&
               SSL_CTX_use_certificate_chain_file(&ctx, cert.c_str()) == 1 &&
               SSL_CTX_use_PrivateKey_file(&ctx, key.c_str(), SSL_FILETYPE_PEM) == 1 &&
               SSL_CTX_check_private_key(&ctx) == 1;
    });
    if (!srv->is_valid())
        throw std::runtime_error("cannot load the TLS certificate " + cert + " or key " + key);
    return srv;
}

// Gives 0 for a missing, unreadable or overflowing length. It is only an early hint: the handler
// still counts the bytes that really arrive.
uint64_t declaredLength(const httplib::Request& req) {
    if (!req.has_header("Content-Length"))
        return 0;
    try {
        return std::stoull(req.get_header_value("Content-Length"));
    } catch (...) {
        return 0;
    }
}

const game::Route* routeFor(const std::string& path, Port port) {
    const game::Route* r = game::findRoute(path);
    // A route that belongs to the other port is treated as unknown, so each listener answers only
    // its own paths.
    return r && r->port == port ? r : nullptr;
}

void answer(httplib::Response& res, const Reply& reply) {
    res.status = reply.status;
    if (!reply.body.empty())
        res.set_content(reply.body, "application/json");
}

using Clock = std::chrono::steady_clock;

// One line per request: never a header, a token or a body, only its size.
void logAccess(const std::string& path, int status, uint64_t account, Clock::time_point start, size_t bodyBytes) {
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    // Account 0 stands for a request without a known account and is logged as a dash.
    const std::string who = account ? std::to_string(account) : "-";
    LOG_INFO(logger, "access {} account={} status={} us={} body={}", path, who, status, us, bodyBytes);
}

void refuse(httplib::Response& res, const std::string& path, int status, Clock::time_point start, size_t bytes) {
    res.status = status;
    // The body may be unread or only partly read here. On a connection kept open, its remaining
    // bytes would be taken for the next request.
    res.set_header("Connection", "close");
    if (status == 400)
        res.set_content(game::badRequest().body, "application/json");
    logAccess(path, status, 0, start, bytes);
}

void serveRoute(ServerContext& ctx, const game::Route& route, const httplib::Request& req, httplib::Response& res,
                const std::string& body, Clock::time_point start) {
    // A missing header stays empty, so dispatch can tell it from a header with an empty value.
    std::optional<std::string> authorization;
    if (req.has_header("Authorization"))
        authorization = req.get_header_value("Authorization");
    game::Outcome out = game::dispatch(ctx, route, authorization, body, req.remote_addr);
    answer(res, out.reply);
    logAccess(route.path, out.reply.status, out.accountId, start, body.size());
}

} // namespace

// The handlers keep ctx by reference, so it must outlive the server.
void install(httplib::Server& srv, ServerContext& ctx, Port port) {
    const Config& c = ctx.config;
    srv.new_task_queue = [n = c.threads] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
    srv.set_socket_options(listenerOptions);
    srv.set_keep_alive_timeout(c.keepAliveTimeoutS);
    srv.set_keep_alive_max_count(static_cast<size_t>(c.keepAliveMaxRequests));
    // Replies go out at once rather than waiting on the peer's delayed acknowledgement.
    srv.set_tcp_nodelay(true);
    srv.set_read_timeout(c.readTimeoutS, 0);
    // A ceiling for the whole port, 64 KiB for sign-in and 33 MiB for the game; the POST handler
    // also applies each route's own maxBody.
    srv.set_payload_max_length(port == Port::Auth ? 64 * 1024 : 33 * 1024 * 1024);

    srv.Post(".*",
             [&ctx, port](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                 const auto start = Clock::now();
                 const game::Route* route = routeFor(req.path, port);
                 if (!route)
                     return refuse(res, req.path, 404, start, 0);
                 // Refuses an oversized upload before reading any of it, and bounds the reserve
                 // below, which trusts the declared length.
                 if (declaredLength(req) > static_cast<uint64_t>(route->maxBody))
                     return refuse(res, route->path, 413, start, 0);
                 std::string body;
                 body.reserve(static_cast<size_t>(declaredLength(req)));
                 bool tooLarge = false;
                 // A request that gives neither length nor chunks has no body: it is not read until
                 // the timeout.
                 const bool hasBody = req.has_header("Content-Length") || req.has_header("Transfer-Encoding");
                 const bool complete = !hasBody || reader([&](const char* data, size_t len) {
                     // Checked before appending, so the body never grows past maxBody: with a
                     // limit of 100 and 90 bytes held, a piece of 10 is kept and one of 11 stops
                     // the reading.
                     if (body.size() + len > route->maxBody) {
                         tooLarge = true;
                         return false;
                     }
                     body.append(data, len);
                     return true;
                 });
                 // Must come before the test of complete: stopping the reader makes that false as
                 // well, and the client would get 400 instead of 413.
                 if (tooLarge)
                     return refuse(res, route->path, 413, start, body.size());
                 // A body cut off by a timeout or a broken chunk is never executed.
                 if (!complete)
                     return refuse(res, route->path, 400, start, body.size());
                 serveRoute(ctx, *route, req, res, body, start);
             });
    auto notAllowed = [port](const httplib::Request& req, httplib::Response& res) {
        // A path that exists on this port but not for this method gives 405; an unknown one gives
        // 404.
        res.status = routeFor(req.path, port) ? 405 : 404;
    };
    srv.Get(".*", notAllowed);
    srv.Put(".*", notAllowed);
    srv.Patch(".*", notAllowed);
    srv.Delete(".*", notAllowed);
    srv.Options(".*", notAllowed);
}

HttpServers::HttpServers(ServerContext& ctx) : m_ctx(ctx) {}

HttpServers::~HttpServers() {
    stop();
}

void HttpServers::bind() {
    m_game = makeServer(m_ctx.config);
    m_auth = makeServer(m_ctx.config);
    install(*m_game, m_ctx, Port::Game);
    install(*m_auth, m_ctx, Port::Auth);
    auto bindOne = [&](httplib::SSLServer& s, int port, const char* what) {
        // Port 0 lets the system pick a free port, and the number it picked is returned.
        // bind_to_port only reports success, so its result is mapped to the port or -1 to share
        // one error test.
        int got = port == 0 ? s.bind_to_any_port(m_ctx.config.bindAddress)
                            : (s.bind_to_port(m_ctx.config.bindAddress, port) ? port : -1);
        if (got <= 0)
            throw std::runtime_error(std::string("cannot listen on ") + m_ctx.config.bindAddress + " for the " + what +
                                     " port " + std::to_string(port) + ": " + std::strerror(errno) +
                                     " (is another server running on it?)");
        return got;
    };
    m_gamePort = bindOne(*m_game, m_ctx.config.gamePort, "game");
    m_authPort = bindOne(*m_auth, m_ctx.config.authPort, "sign-in");
}

// Needs bind first, since the threads use the servers it created. It returns once both are
// running, or throws after 10 seconds; the threads then stay joinable until stop is called.
void HttpServers::start() {
    m_gameThread = std::thread([this] { m_game->listen_after_bind(); });
    m_authThread = std::thread([this] { m_auth->listen_after_bind(); });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_game->is_running() || !m_auth->is_running()) {
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the listeners did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Both listeners are told to stop before either thread is joined, as a join waits until
// listen_after_bind returns. The tests for null and joinable let it run before bind or start, and
// a second time from the destructor.
void HttpServers::stop() {
    if (m_game)
        m_game->stop();
    if (m_auth)
        m_auth->stop();
    if (m_gameThread.joinable())
        m_gameThread.join();
    if (m_authThread.joinable())
        m_authThread.join();
}

} // namespace server::http
