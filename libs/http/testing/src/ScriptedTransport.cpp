/*
 * Records each started request and completes it either at once, with the handler's reply, or later
 * through complete(). An empty callback marks an entry as completed, and callbacks run outside the
 * lock so they may call back into this object.
 */
#include "http/testing/ScriptedTransport.hpp"

#include <stdexcept>
#include <string>

namespace http::testing {

ScriptedTransport::ScriptedTransport(Handler handler) : m_handler(std::move(handler)) {}

void ScriptedTransport::start(Request request, Completion done) {
    std::optional<Response> reply;
    // The handler runs before the request is recorded and without the lock, so it may call
    // count(), which does not yet include this request.
    if (m_handler)
        reply = m_handler(request);
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(Entry{std::move(request), reply ? Completion{} : std::move(done)});
    }
    if (reply)
        done(std::move(*reply));
}

std::vector<Request> ScriptedTransport::requests() const {
    std::lock_guard lock(m_mutex);
    std::vector<Request> out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.push_back(e.request);
    return out;
}

std::size_t ScriptedTransport::count() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

bool ScriptedTransport::pending(std::size_t index) const {
    std::lock_guard lock(m_mutex);
    return index < m_entries.size() && static_cast<bool>(m_entries[index].done);
}

void ScriptedTransport::complete(std::size_t index, Response response) {
    Completion done;
    {
        std::lock_guard lock(m_mutex);
        if (index >= m_entries.size())
            throw std::logic_error("ScriptedTransport: no request " + std::to_string(index));
        if (!m_entries[index].done)
            throw std::logic_error("ScriptedTransport: request " + std::to_string(index) + " is already complete");
        done = std::move(m_entries[index].done);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly for
        // pending() to turn false.
        m_entries[index].done = nullptr;
    }
    done(std::move(response));
}

} // namespace http::testing
