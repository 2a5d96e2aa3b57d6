#pragma once

#include <chrono>
#include <string>

namespace server::test {

// A TCP connection to 127.0.0.1 that sends what a test writes, byte for byte: to send a cut-off
// request, or to hold a socket open without a word. TLS when asked (no certificate check).
class RawConnection {
public:
    // With tls12Ciphers, the client speaks only TLS 1.2 and offers only those suites.
    RawConnection(int port, bool tls, const char* tls12Ciphers = nullptr);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return m_fd >= 0 && (!m_tls || m_ssl); }
    void send(const std::string& bytes);
    // Reads until the peer closes or `limit` passes; what came in.
    std::string readUntilClosed(std::chrono::milliseconds limit);
    // Shuts the writing side, so the server sees the end of the body.
    void shutdownWrite();

private:
    int m_fd = -1;
    bool m_tls = false;
    void* m_ctx = nullptr;
    void* m_ssl = nullptr;
};

// The HTTP status of a reply's first line, or 0.
int statusOf(const std::string& reply);

} // namespace server::test
