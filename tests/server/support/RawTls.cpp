/*
 * Opens a loopback TCP connection, with TLS on top if asked, using plain socket and OpenSSL calls.
 * A failed connection or handshake does not throw from the constructor; it leaves the descriptor
 * or session unset, which connected() checks. Sending throws on failure, while reading returns
 * whatever had arrived.
 */
#include "RawTls.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace server::test {

RawConnection::RawConnection(int port, bool tls, const char* tls12Ciphers) : m_tls(tls) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    if (!tls)
        return;
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    m_ctx = ctx;
    if (tls12Ciphers) {
        // The cipher list below governs TLS 1.2 and older only. Without this cap, both sides could
        // settle on TLS 1.3 and ignore it.
        SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_cipher_list(ctx, tls12Ciphers);
    }
    SSL* ssl = SSL_new(ctx);
    SSL_set_fd(ssl, m_fd);
    SSL_set_tlsext_host_name(ssl, "localhost");
    if (SSL_connect(ssl) != 1) {
        // m_ssl stays null, so connected() is false although the socket is still open; the
        // destructor closes it.
        SSL_free(ssl);
        return;
    }
    m_ssl = ssl;
}

RawConnection::~RawConnection() {
    if (m_ssl)
        SSL_free(static_cast<SSL*>(m_ssl));
    if (m_ctx)
        SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
    // SSL_set_fd leaves the descriptor with its caller, so freeing the session did not close it.
    if (m_fd >= 0)
        ::close(m_fd);
}

void RawConnection::send(const std::string& bytes) {
    if (m_tls) {
        if (!m_ssl || SSL_write(static_cast<SSL*>(m_ssl), bytes.data(), static_cast<int>(bytes.size())) <= 0)
            throw std::runtime_error("TLS write failed");
    } else if (::write(m_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("write failed");
    }
}

void RawConnection::shutdownWrite() {
    ::shutdown(m_fd, SHUT_WR);
}

std::string RawConnection::readUntilClosed(std::chrono::milliseconds limit) {
    std::string got;
    // The end is fixed once, so the limit covers the whole read: with 500 ms, data after 200 ms
    // leaves the next poll at most 300.
    const auto end = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (true) {
        // Bytes OpenSSL has already decrypted don't make the socket readable, so polling first
        // could wait in vain while they sit in its buffer.
        if (!(m_tls && m_ssl && SSL_pending(static_cast<SSL*>(m_ssl)) > 0)) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return got;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                return got;
        }
        int n = m_tls ? (m_ssl ? SSL_read(static_cast<SSL*>(m_ssl), buf, sizeof buf) : 0)
                      : static_cast<int>(::read(m_fd, buf, sizeof buf));
        if (n <= 0)
            return got;
        got.append(buf, static_cast<size_t>(n));
    }
}

int statusOf(const std::string& reply) {
    // "HTTP/1.1 400 Bad Request"
    if (reply.size() < 12 || reply.compare(0, 5, "HTTP/") != 0)
        return 0;
    // "HTTP/1.1 " is nine characters long, so the code is at 9 to 11. Text that isn't a number
    // gives 0.
    return std::atoi(reply.substr(9, 3).c_str());
}

} // namespace server::test
