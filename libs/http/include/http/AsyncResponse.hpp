#pragma once

// The pending response of an asynchronous request.

#include "http/Types.hpp"

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace http {

// Filled once by a transport (from any thread), polled and taken by one owner. The hand-over is
// thread-safe.
class AsyncResponse {
public:
    AsyncResponse() = default;
    AsyncResponse(const AsyncResponse&) = delete;
    AsyncResponse& operator=(const AsyncResponse&) = delete;

    // True until the reply has been taken by get().
    bool valid() const;

    // std::future_status::ready once the reply is there, timeout otherwise (call it with zero to
    // poll). Throws std::logic_error once the reply has been taken.
    template <class Rep, class Period>
    std::future_status wait_for(const std::chrono::duration<Rep, Period>& limit) const {
        std::unique_lock lock(m_mutex);
        throwIfTaken();
        // A poll never sleeps: waiting with a past deadline still gives up the processor, which on a busy
        // machine costs milliseconds before the thread runs again.
        if (limit <= limit.zero())
            return m_response.has_value() ? std::future_status::ready : std::future_status::timeout;
        if (!m_done.wait_for(lock, limit, [this] { return m_response.has_value(); }))
            return std::future_status::timeout;
        return std::future_status::ready;
    }

    // Waits for the reply, hands it over and consumes it: valid() turns false. A second get()
    // throws std::logic_error.
    Response get();

    // Stores the reply; a second completion is ignored. Called by transports.
    void complete(Response response);

private:
    void throwIfTaken() const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_done;
    std::optional<Response> m_response;
    bool m_taken = false;
};

using PendingResponse = std::shared_ptr<AsyncResponse>;

} // namespace http
