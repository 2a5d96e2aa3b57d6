// The server's HTTP layer over a plain loopback listener set up as the HTTPS ones are: the input is the bytes a
// client sends on one connection (request lines, headers with any Content-Length, Transfer-Encoding and
// Authorization, bodies whole, cut off, chunked or too long), then the client stops writing. The listener answers
// every request or closes, never with an internal error (500), and stays up for the next connection.

#include "FuzzSupport.hpp"

#include "LocalServer.hpp"

#include "server/Http/HttpServers.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Both live until the process ends: the listener's threads serve to the last input.
server::test::LocalServer* srv = nullptr;
httplib::Server* listener = nullptr;
int port = 0;

// Sends the bytes, stops writing, and reads the replies until the listener closes (or 5 s pass).
std::string exchange(const std::uint8_t* data, std::size_t size) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Hundreds of connections a second leave the loopback's ports in TIME_WAIT: a connect refused for want of a
    // local port is tried again for a second before the listener is blamed, as one that libFuzzer's timer signal
    // interrupted.
    int sock = -1;
    int error = 0;
    for (int attempt = 0; sock < 0 && attempt < 50; ++attempt) {
        sock = ::socket(AF_INET, SOCK_STREAM, 0);
        if (sock < 0) {
            error = errno;
            break;
        }
        if (::connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            break;
        error = errno;
        ::close(sock);
        sock = -1;
        if (error != EADDRNOTAVAIL && error != EAGAIN && error != EINTR)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (sock < 0)
        fuzz::fail(std::string("the listener takes no connection: ") + std::strerror(error));
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(sock, data + sent, size - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(sock, SHUT_WR);
    std::string replies;
    char buffer[4096];
    pollfd ready{sock, POLLIN, 0};
    for (;;) {
        const int polled = ::poll(&ready, 1, 5000);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        const ssize_t n = ::recv(sock, buffer, sizeof(buffer), 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        replies.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(sock);
    return replies;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    server::test::LocalServerOptions options;
    options.threads = 2;
    // A short read timeout: a request the input leaves unfinished ends at the client's close anyway.
    options.configure = [](server::Config& config) { config.readTimeoutS = 1; };
    srv = new server::test::LocalServer(options);
    listener = new httplib::Server();
    server::http::install(*listener, srv->ctx(), server::game::Port::Game);
    port = listener->bind_to_any_port("127.0.0.1");
    if (port <= 0)
        std::abort();
    std::thread([] { listener->listen_after_bind(); }).detach();
    while (!listener->is_running())
        std::this_thread::yield();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string replies = exchange(data, size);
    for (std::size_t at = replies.find("HTTP/1.1 "); at != std::string::npos; at = replies.find("HTTP/1.1 ", at + 1))
        fuzz::require(replies.compare(at + 9, 3, "500") != 0, "no request ends in an internal error");
    fuzz::require(listener->is_running(), "the listener stays up");
    return 0;
}
