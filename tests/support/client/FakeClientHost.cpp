/*
 * Stores what the client tells its host in one list of events, in call order. The queries keep no
 * state of their own: they filter or count that list, so emptying it with clear() also resets the
 * login count and the loading icon's state.
 */
#include "client/FakeClientHost.hpp"

namespace client_support {

FakeClientHost::FakeClientHost(std::filesystem::path cacheDirectory) : m_cacheDirectory(std::move(cacheDirectory)) {
    std::filesystem::create_directories(m_cacheDirectory);
}

void FakeClientHost::launchSceneLogin() {
    m_events.push_back({HostEvent::Kind::LaunchLogin, {}, false});
}

void FakeClientHost::broadcastError(const gui::String& text) {
    m_events.push_back({HostEvent::Kind::Error, text.toStdString(), false});
}

void FakeClientHost::broadcastAnnounce(const gui::String& text) {
    m_events.push_back({HostEvent::Kind::Announce, text.toStdString(), false});
}

void FakeClientHost::setVisibleLoadingIcon(bool visible) {
    m_events.push_back({HostEvent::Kind::LoadingIcon, {}, visible});
}

std::vector<HostEvent> FakeClientHost::notices() const {
    std::vector<HostEvent> out;
    for (const auto& e : m_events)
        if (e.kind != HostEvent::Kind::LoadingIcon)
            out.push_back(e);
    return out;
}

std::vector<std::string> FakeClientHost::errors() const {
    std::vector<std::string> out;
    for (const auto& e : m_events)
        if (e.kind == HostEvent::Kind::Error)
            out.push_back(e.text);
    return out;
}

std::vector<std::string> FakeClientHost::announces() const {
    std::vector<std::string> out;
    for (const auto& e : m_events)
        if (e.kind == HostEvent::Kind::Announce)
            out.push_back(e.text);
    return out;
}

int FakeClientHost::loginReturns() const {
    int n = 0;
    // The comparison is a bool, which adds 1 for a matching event and 0 for another.
    for (const auto& e : m_events)
        n += e.kind == HostEvent::Kind::LaunchLogin;
    return n;
}

bool FakeClientHost::loadingIconVisible() const {
    // Walks from the newest event back, so the first icon event met is the current state: after
    // true then false, the answer is false.
    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
        if (it->kind == HostEvent::Kind::LoadingIcon)
            return it->visible;
    return false;
}

} // namespace client_support
