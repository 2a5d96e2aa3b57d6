#pragma once

#include "http/Transport.hpp"

namespace http::detail {

// The process-wide libcurl transport; created on first use, never destroyed.
Transport& curlTransport();

// See http::shutdown().
void shutdownCurl();

} // namespace http::detail
