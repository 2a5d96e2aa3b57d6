/*
 * Keeps a list of handlers, calls them when a value is emitted and lets them be removed by id.
 * Emission walks a copy of the list, so removal also clears a flag on the shared handler, which
 * the running loop checks before each call.
 */
#include "gui/Signal.hpp"

#include "gui/Widget.hpp"

#include <algorithm>
#include <atomic>

namespace gui {
namespace {
std::atomic<std::uint64_t> lastId{0};
}

std::uint64_t Signal::addHandler(std::function<void(const void*)> call, bool typed) {
    auto handler = std::make_shared<Handler>();
    // The counter is shared by all signals, so an id is not reused by another one.
    handler->id = ++lastId;
    handler->typed = typed;
    handler->call = std::move(call);
    m_handlers.push_back(handler);
    return handler->id;
}

bool Signal::disconnect(std::uint64_t id) {
    auto it = std::find_if(m_handlers.begin(), m_handlers.end(), [id](const auto& h) { return h->id == id; });
    if (it == m_handlers.end())
        return false;
    (*it)->connected = false;
    m_handlers.erase(it);
    return true;
}

void Signal::disconnectAll() {
    for (auto& h : m_handlers)
        h->connected = false;
    m_handlers.clear();
}

bool Signal::emitValue(const Widget* source, const void* value) {
    if (!m_enabled || m_handlers.empty())
        return false;
    std::shared_ptr<const Widget> keepAlive;
    if (source)
        keepAlive = source->weak_from_this().lock();
    // The signal itself may die with its widget during a handler: work on copies only.
    const auto handlers = m_handlers;
    bool ran = false;
    for (const auto& h : handlers) {
        if (!h->connected)
            continue;
        // A typed handler needs a value, so it is skipped without one and does not count as run.
        if (h->typed && !value)
            continue;
        ran = true;
        h->call(value);
    }
    return ran;
}
} // namespace gui
