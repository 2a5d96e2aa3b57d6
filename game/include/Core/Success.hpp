#pragma once

// The process-wide cache of the player's successes (achievements) as the server last sent them.
// Filled by the loading task "Loading successes", refreshed after every change; game code reports an
// achieved success through receiveSuccess. Main thread only.

#include "Item/Inventory.hpp"
#include "Network/LinkedRequests.hpp"

#include "gui/Widget.hpp"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

class Success {
public:
    struct SuccessData {
        std::string titleId;
        std::string descriptionId;
        bool done = false;
        Inventory reward;
        bool rewarded = false;
    };

    // Called with a short reason when a request is refused or its reply cannot be read.
    using FailureHandler = std::function<void(const std::string& reason)>;

    static Success& get();

    // The badge shown when a success is reported; only its visibility is touched.
    void setNotifWidget(std::shared_ptr<gui::Widget> widget);

    // Appends a side step asking for the list; a complete reply replaces the cache. On a refusal or
    // an unreadable reply the cache stays as it was, onFailed is called and the chain stops.
    void fetchSuccesses(LinkedRequests& lr, FailureHandler onFailed = {});
    // Tells the server once (unless the cache already holds it as done) and shows the badge.
    void receiveSuccess(std::string successId);
    // Appends the claim of a reward, then a refill of the cache.
    void requestReward(LinkedRequests& lr, std::string successId, FailureHandler onFailed = {});

    const std::unordered_map<std::string, SuccessData>& getCachedSuccesses() const { return m_cachedSuccessData; }

    // Tests only: an empty cache and no badge.
    void resetForTests();

private:
    Success() = default;

    std::unordered_map<std::string, SuccessData> m_cachedSuccessData;
    std::shared_ptr<gui::Widget> m_notif;
};
