#pragma once

// Plain values of a request and its reply.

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
    TRANSFER_FAILURE,   // anything else that broke the exchange, a cut reply included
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

// What a transport is asked to send.
struct Request {
    Url url;
    Header header;
    std::optional<std::string> body; // absent: no body at all; present and empty: an empty body
    SslOptions ssl;
};

} // namespace http
