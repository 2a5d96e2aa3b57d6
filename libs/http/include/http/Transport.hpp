#pragma once

// The seam between PostAsync and the code that puts requests on the wire.

#include "http/Types.hpp"

#include <functional>
#include <memory>

namespace http {

class Transport {
public:
    using Completion = std::function<void(Response)>;

    virtual ~Transport() = default;

    // Starts `request` and calls `done` exactly once with its reply, from any thread (possibly
    // before returning). Must not block on the network.
    virtual void start(Request request, Completion done) = 0;
};

// Replaces the process-wide transport; nullptr restores the libcurl one. Requests already
// started stay with the transport that took them.
void setTransport(std::shared_ptr<Transport> transport);

// The transfer options of the requests posted from now on (the defaults until called).
void setTransferOptions(const TransferOptions& options);

} // namespace http
