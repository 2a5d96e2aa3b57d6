/*
 * Collects the steps of a chain, its optional owner and its end step; GameClient runs the steps in
 * the order they were added.
 */
#include "Network/LinkedRequests.hpp"

#include "Utils/Assert.hpp"

#include <utility>

void LinkedRequests::addAsyncTask(http::PendingResponse ar, ReplyCallback callback,
                                  std::optional<long> handleCodeExpected) {
    QM_ASSERT(ar);
    requests.emplace_back(AsyncResponse{std::move(ar), std::move(callback), handleCodeExpected});
}

void LinkedRequests::addAsyncTask(std::function<http::PendingResponse()> service, ReplyCallback callback,
                                  std::optional<long> handleCodeExpected) {
    // The reply starts out null, which tells GameClient to call the service when it reaches this
    // step.
    requests.emplace_back(AsyncResponseSide{std::move(service), nullptr, std::move(callback), handleCodeExpected});
}

void LinkedRequests::addAsyncTask(const AsyncFunction& fn) {
    requests.emplace_back(fn);
}

void LinkedRequests::setOwner(std::weak_ptr<const void> owner) {
    m_owner = std::move(owner);
    // An expired owner and one never set look alike in a weak pointer; the flag tells them apart.
    m_hasOwner = true;
}

void LinkedRequests::setEnd(EndStep end) {
    m_end = std::move(end);
}

void LinkedRequests::finish(ChainEnd why) {
    if (!m_end)
        return;
    // Taken out first: whatever the step does, it cannot run twice.
    const EndStep end = std::move(m_end);
    // A moved-from callable may still test as set, so it is cleared explicitly.
    m_end = nullptr;
    end(why);
}
