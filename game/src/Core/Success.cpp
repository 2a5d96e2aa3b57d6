/*
 * Fetches the successes and the player's progression into a cache, reports an achieved success and
 * claims rewards. receiveSuccess and requestReward queue their action and then a fetch in the same
 * LinkedRequests, so that the cache can follow the change. Replies come back through callbacks
 * that return true when the reply was accepted and false otherwise, telling the failure handler,
 * if there is one, why it failed.
 */
#include "Core/Success.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Network/Reply.hpp"
#include "Utils/InputBounds.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <string>

namespace {

// The reply to set_success or request_success_reward: empty, or an object without "error", is done.
ReplyCallback actionCallback(const char* route, const char* announce, Success::FailureHandler onFailed) {
    // The callback keeps the pointers route and announce, not copies of their text, so both have
    // to stay valid until the reply arrives.
    return [route, announce, onFailed](const http::Response& r) {
        const Reply::Acceptance done = Reply::accepted(r.text, route);
        // A refusal passes the server's own detail to the handler; another unusable reply gets a
        // message that names the route.
        if (done.kind == Reply::Acceptance::Kind::Refused) {
            LOG_ERROR(logger, "Error: {}", done.detail);
            if (onFailed)
                onFailed(done.detail);
            return false;
        }
        if (!done.ok()) {
            if (onFailed)
                onFailed(std::string("Unusable reply to ") + route);
            return false;
        }
        // Without an application the announcement is left out, and the action still counts as
        // done.
        if (I_ClientHost* host = GameClient::get()->getApplication())
            host->broadcastAnnounce(tr(announce));
        return true;
    };
}

} // namespace

Success& Success::get() {
    static Success instance;
    return instance;
}

void Success::setNotifWidget(std::shared_ptr<gui::Widget> widget) {
    m_notif = std::move(widget);
}

// The callback captures this, so the object has to outlive the request. The instance from get
// lives until the program ends.
void Success::fetchSuccesses(LinkedRequests& lr, FailureHandler onFailed) {
    lr.addAsyncTask(
        std::function<http::PendingResponse()>(&GameService::getSuccesses),
        [this, onFailed](const http::Response& r) {
            const Reply::Body body = Reply::classify(r.text);
            if (body.kind == Reply::Kind::Refusal) {
                LOG_ERROR(logger, "Error: {}", body.detail);
                if (onFailed)
                    onFailed(body.detail);
                return false;
            }
            // Filled apart from the cache and moved in at the end, so a reply that turns out
            // malformed halfway leaves the previous list whole.
            std::unordered_map<std::string, SuccessData> fresh;
            const bool read = Reply::guard(GameService::kGetSuccesses, [&] {
                const auto& obj = Reply::expectObject(body);
                // A few bytes of reward can open many stacks: all the rewards together hold at most one inventory's.
                std::size_t stacks = 0;
                // Read before the progression, which only marks entries that are already in fresh.
                for (const auto& [id, entry] : Reply::object(obj, "data").items()) {
                    SuccessData data;
                    data.titleId = Reply::text(entry, "title");
                    data.descriptionId = Reply::text(entry, "description");
                    data.reward = Reply::inventory(entry, "reward");
                    // Counted entry by entry, so reading stops at the reward that passes the
                    // limit. A total equal to the limit is accepted.
                    stacks += data.reward.getItemsWithConstraint().size();
                    if (stacks > kMaxInventoryStacks)
                        throw Reply::Malformed("the rewards hold more than " + std::to_string(kMaxInventoryStacks) +
                                               " stacks");
                    fresh.emplace(id, std::move(data));
                }
                for (const auto& [id, entry] : Reply::object(obj, "progression").items()) {
                    // Read before the id is looked up, so a malformed entry spoils the reply even
                    // when its id is unknown.
                    const bool rewarded = Reply::boolean(entry, "rewarded");
                    auto it = fresh.find(id);
                    if (it == fresh.end()) {
                        LOG_WARNING(logger, "Success \"{}\" of the progression is not in the list: skipped", id);
                        continue;
                    }
                    // Being listed in the progression is what makes a success done; a success not
                    // listed there keeps the values that SuccessData starts with.
                    it->second.done = true;
                    it->second.rewarded = rewarded;
                }
            });
            if (!read) {
                if (onFailed)
                    onFailed(std::string("Unusable reply to ") + GameService::kGetSuccesses);
                return false;
            }
            m_cachedSuccessData = std::move(fresh);
            return true;
        },
        200);
}

void Success::receiveSuccess(std::string successId) {
    // An id that is not in the cache, as before the first fetch, is still sent. Only a success
    // known to be done is skipped.
    auto it = m_cachedSuccessData.find(successId);
    if (it != m_cachedSuccessData.end() && it->second.done)
        return;
    LinkedRequests lr;
    // setSuccess is called right here, while the fetch that follows is passed as a function for
    // LinkedRequests to call.
    lr.addAsyncTask(GameService::setSuccess(successId),
                    actionCallback(GameService::kSetSuccess, QM_TEXT_ID("Success achieved"), {}), 200);
    fetchSuccesses(lr);
    GameClient::get()->request(lr);
    // Shown once request returns and not from the callback, so it does not depend on the reply
    // being accepted.
    if (m_notif)
        m_notif->setVisible(true);
}

void Success::requestReward(LinkedRequests& lr, std::string successId, FailureHandler onFailed) {
    // The lambda holds its own copy of successId, because the parameter is gone once this method
    // returns.
    lr.addAsyncTask(
        std::function<http::PendingResponse()>([successId] { return GameService::requestSuccessReward(successId); }),
        actionCallback(GameService::kRequestSuccessReward, QM_TEXT_ID("Reward received"), onFailed), 200);
    fetchSuccesses(lr, onFailed);
}

void Success::resetForTests() {
    m_cachedSuccessData.clear();
    m_notif.reset();
}
