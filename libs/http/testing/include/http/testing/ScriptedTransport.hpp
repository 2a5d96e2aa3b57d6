#pragma once

// A transport for tests: records requests and answers them from a script, on the calling
// thread, so tests are deterministic and never sleep.

#include "http/Transport.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace http::testing {

class ScriptedTransport : public Transport {
public:
    // Returns the reply to complete at once, or nullopt to leave the request pending.
    using Handler = std::function<std::optional<Response>(const Request&)>;

    // Without a handler every request stays pending.
    explicit ScriptedTransport(Handler handler = {});

    void start(Request request, Completion done) override;

    // Every request started so far, in order.
    std::vector<Request> requests() const;
    std::size_t count() const;

    // Whether request `index` is still waiting for its reply.
    bool pending(std::size_t index) const;

    // Completes pending request `index` now, on the calling thread. Throws std::logic_error for
    // an unknown index or a request already completed.
    void complete(std::size_t index, Response response);

private:
    struct Entry {
        Request request;
        Completion done; // empty once completed
    };

    Handler m_handler;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

// Installs a transport for the lifetime of the guard, then restores the libcurl one.
class TransportGuard {
public:
    explicit TransportGuard(std::shared_ptr<Transport> transport) { setTransport(std::move(transport)); }
    ~TransportGuard() { setTransport(nullptr); }
    TransportGuard(const TransportGuard&) = delete;
    TransportGuard& operator=(const TransportGuard&) = delete;
};

} // namespace http::testing
