#pragma once

// A program host for client tests: records every call, in order.

#include "Network/I_ClientHost.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace client_support {

struct HostEvent {
    enum class Kind { Error, Announce, LaunchLogin, LoadingIcon };
    Kind kind;
    std::string text;     // Error and Announce
    bool visible = false; // LoadingIcon

    bool operator==(const HostEvent&) const = default;
};

class FakeClientHost : public I_ClientHost {
public:
    // The cache folder is created when missing.
    explicit FakeClientHost(std::filesystem::path cacheDirectory);

    std::filesystem::path getCacheDirectory() const override { return m_cacheDirectory; }
    void launchSceneLogin() override;
    void broadcastError(const gui::String& text) override;
    void broadcastAnnounce(const gui::String& text) override;
    void setVisibleLoadingIcon(bool visible) override;

    const std::vector<HostEvent>& events() const { return m_events; }
    // The events other than loading-icon states, which every pass records.
    std::vector<HostEvent> notices() const;
    std::vector<std::string> errors() const;
    std::vector<std::string> announces() const;
    int loginReturns() const;
    // The last state given to the loading icon, false before any.
    bool loadingIconVisible() const;
    void clear() { m_events.clear(); }

private:
    std::filesystem::path m_cacheDirectory;
    std::vector<HostEvent> m_events;
};

} // namespace client_support
