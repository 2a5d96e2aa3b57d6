#pragma once

#include "server/Game/Context.hpp"
#include "server/Game/Routes.hpp"

#include <memory>
#include <thread>

namespace httplib {
class Server;
class SSLServer;
} // namespace httplib

namespace server::http {

// Sets one listener's limits, timeouts and handlers for the routes of `port`: the declared and the read body
// bounded by the route's (413), a body cut off or badly chunked refused (400), any other method refused (405, 404).
void install(httplib::Server& srv, ServerContext& ctx, game::Port port);

// The two HTTPS listeners (game and sign-in) over one context. The HTTP layer only does TLS,
// limits, authentication headers, body reading and logging; the route table does the rest.
class HttpServers {
public:
    explicit HttpServers(ServerContext& ctx);
    ~HttpServers();

    // Binds both ports (0 = any free port); throws std::runtime_error naming the failure.
    void bind();
    // Serves on background threads until stop().
    void start();
    // Stops both listeners; requests in progress finish first.
    void stop();

    int gamePort() const { return m_gamePort; }
    int authPort() const { return m_authPort; }

private:
    ServerContext& m_ctx;
    std::unique_ptr<httplib::SSLServer> m_game;
    std::unique_ptr<httplib::SSLServer> m_auth;
    int m_gamePort = 0;
    int m_authPort = 0;
    std::thread m_gameThread;
    std::thread m_authThread;
};

} // namespace server::http
