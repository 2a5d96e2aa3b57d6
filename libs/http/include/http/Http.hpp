#pragma once

// Asynchronous HTTPS POST over libcurl.
//
// PostAsync returns an http::PendingResponse (a shared pointer to an AsyncResponse that completes
// with a Response) at once: the caller's thread never resolves names, connects or waits. Every
// failure is a completed Response (status 0 and an ErrorCode), never an exception or a crash.
// This library does not log.
//
// Checks made before anything is sent (failing ones complete at once with status 0 and
// INVALID_REQUEST, and the transport is not called):
// - the address parses and its scheme is https;
// - every header name is a non-empty token and no name or value holds CR, LF or NUL.
//
// The libcurl transport:
// - runs every transfer at once on one thread, started by the first request (a request that stalls
//   delays no other); requests to one server share kept-alive connections, TLS sessions, the
//   name cache and the CA store read once, and an idle connection older than 4 s is not reused
//   (the local server keeps them 5 s);
// - sends a POST with exactly the caller's header entries (plus the protocol's own Host and
//   Content-Length; libcurl's default Accept and Content-Type are not added), the body's bytes
//   with an explicit length, "Content-Length: 0" when there is no body, and no
//   "Expect: 100-continue" round trip;
// - follows no redirect (a 3xx reply reaches the caller as it is), uses no proxy (the
//   environment is not read), accepts only https;
// - never resends a request: one whose kept connection closes after the request went out
//   fails (it may have reached the server) rather than being sent again on a new one;
// - ends a request with TIMED_OUT past TransferOptions' connect or idle limit, and with
//   TRANSFER_FAILURE for a reply above its bound;
// - verifies the peer's certificate and host name (SslOptions::ca_file or the system's store);
// - gives a complete reply of any status with its body; a transfer libcurl reports as failed
//   gives status 0, empty text, the matching ErrorCode and libcurl's error text.

#include "http/AsyncResponse.hpp"
#include "http/Transport.hpp"
#include "http/Types.hpp"

namespace http {

// A POST without any body.
PendingResponse PostAsync(const Url& url, const Header& header, const SslOptions& sslOptions);

// A POST with `body` (an empty body is still a body).
PendingResponse PostAsync(const Url& url, const Header& header, const Body& body, const SslOptions& sslOptions);

// Why `request` cannot be sent, or nullopt when it can: the checks listed above.
std::optional<std::string> checkRequest(const Request& request);

// Stops taking requests, aborts running transfers, completes every unfinished pending response
// of the libcurl transport with status 0 and ABORTED, and joins its thread. Requests posted
// afterwards complete at once with ABORTED. It also runs at process exit, so exit never hangs
// on a server that never answers.
void shutdown();

} // namespace http
