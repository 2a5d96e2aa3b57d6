#pragma once

#include <memory>
#include <optional>
#include <string>

namespace server::test {

struct HttpReply {
    long status = 0; // 0 when no connection was made
    std::string body;
    std::string contentType;
    std::string error;
};

// HTTPS client over libcurl with peer and host verification on, trusting only the given CA.
// Keeps its connection alive between requests; one client per thread.
class TestClient {
public:
    explicit TestClient(std::string caFile);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // POST (or another method) to https://host:port + route; a body of nullopt sends none.
    HttpReply send(const std::string& host, int port, const std::string& route, const std::optional<std::string>& body,
                   const std::string& token = "", const std::string& method = "POST");

    // Connects from this local address (e.g. "127.0.0.2", as another client on loopback).
    void setSourceAddress(std::string address) { m_source = std::move(address); }

private:
    std::string m_ca;
    std::string m_source;
    void* m_curl;
};

} // namespace server::test
