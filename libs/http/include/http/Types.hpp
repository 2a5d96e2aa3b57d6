#pragma once

// Plain values of a request and its reply.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace http {

// Text of an address, such as "https://host:3000/game/get_successes".
class Url : public std::string {
public:
    using std::string::string;
    Url(std::string text) : std::string(std::move(text)) {}
};

// The bytes of a request body, sent exactly (NUL and non-UTF-8 bytes included).
class Body : public std::string {
public:
    using std::string::string;
    Body(std::string text) : std::string(std::move(text)) {}
};

// Orders header names without regard to ASCII case.
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const noexcept;
};

// Header entries by name. "content-type" and "Content-Type" are one entry: the spelling of the
// first insertion stays, a later assignment replaces the value.
using Header = std::map<std::string, std::string, CaseInsensitiveLess>;

// TLS options copied into each request. Peer certificate and host-name verification are always
// on (no member turns them off), no certificate-status (OCSP) check is requested and no client
// certificate is sent.
struct SslOptions {
    // When set, the certificates of this file are the only trust anchors; otherwise the system's
    // store is used.
    std::optional<std::filesystem::path> ca_file;
};

enum class ErrorCode {
    OK,
    INVALID_REQUEST,    // unsupported scheme, malformed address or bad header: nothing was sent
    CONNECTION_FAILURE, // name not resolved, nothing listening, connection refused
    TLS_FAILURE,        // certificate not trusted, name mismatch, expired, unreadable CA file
    TRANSFER_FAILURE,   // anything else that broke the exchange, a cut reply or one above the bound included
    TIMED_OUT,          // no connection within the connect limit, or no byte moved within the idle limit
    ABORTED,            // shut down before the reply arrived
};

struct Error {
    ErrorCode code = ErrorCode::OK;
    std::string message; // readable; libcurl's own text for transfer failures
};

// A reply, or the failure that took its place. A failed transfer has status 0 and empty text,
// even if a status line had already arrived: a cut reply is never taken for a reply.
struct Response {
    long status_code = 0; // 0 when no complete reply was received
    std::string text;     // the body's bytes, exactly
    Error error;
};

// What ends a request that takes too long or brings too much, and whether connections are kept.
struct TransferOptions {
    // The connection with its TLS handshake.
    std::chrono::milliseconds connectLimit{10'000};
    // No byte received or sent for this long, once connected (whole seconds, at least one).
    std::chrono::seconds idleLimit{30};
    // A reply body above this is a failure: above the largest the server sends (a land's save).
    std::size_t maxReplyBytes = std::size_t{64} << 20;
    // False opens a new connection (and TLS handshake) for each request.
    bool reuseConnections = true;
};

// What a transport is asked to send.
struct Request {
    Url url;
    Header header;
    std::optional<std::string> body; // absent: no body at all; present and empty: an empty body
    SslOptions ssl;
    TransferOptions transfer;
};

} // namespace http
