// The cloud save: the upload of the whole land, and the refund of paid inserters the land removed.
#include "Scenes/SceneBase.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Scenes/LandReplies.hpp"
#include "Scenes/LandSaveText.hpp"
#include "Utils/TextId.h"
#include "Utils/common.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace {

// The items a save carries back to the cloud storage. Settled once they reached it or went back to the land;
// destroyed unsettled (its chain dropped), they are logged as lost.
class RefundInFlight {
public:
    RefundInFlight(Inventory items, sf::Vector2i cooLand) : m_items(std::move(items)), m_cooLand(cooLand) {}
    RefundInFlight(const RefundInFlight&) = delete;
    RefundInFlight& operator=(const RefundInFlight&) = delete;
    ~RefundInFlight() {
        if (!m_settled && !empty())
            LOG_ERROR(logger, "Refund of removed inserters of the land ({}, {}) never sent: {}", m_cooLand.x,
                      m_cooLand.y, text());
    }

    bool empty() const { return m_items.getItemsWithConstraint().empty(); }
    const Inventory& items() const { return m_items; }
    std::string text() const { return nlohmann::json(m_items).dump(); }

    void settle() { m_settled = true; }
    // Back into the land's pending refund, or logged when the land is gone.
    void giveBack(const std::weak_ptr<SceneBase>& weak) {
        if (m_settled || empty())
            return;
        m_settled = true;
        if (const std::shared_ptr<SceneBase> scene = weak.lock())
            scene->returnPendingRefund(m_items);
        else
            LOG_ERROR(logger, "Refund of removed inserters of the land ({}, {}) not returned, the land is closed: {}",
                      m_cooLand.x, m_cooLand.y, text());
    }

private:
    Inventory m_items;
    sf::Vector2i m_cooLand;
    bool m_settled = false;
};

} // namespace

std::optional<http::PendingResponse> SceneBase::postLandSave() {
    const sf::Vector2i cooLand = getCooLand();
    const std::optional<std::string> text =
        encodeLandSaveWithin(getJsonSave(), MapService::saveMapBody(cooLand, "").size());
    if (!text) {
        Reply::toastError(tr(QM_TEXT_ID("This land is too large to be saved on the server")));
        return std::nullopt;
    }
    return MapService::saveMap(cooLand, *text);
}

void SceneBase::cloudSaveLand() {
    if (m_uploadInFlight) {
        m_cloudSaveWaiting = true;
        return;
    }
    sendCloudSave(weak_from_this());
}

void SceneBase::saveOnServer() {
    if (m_uploadInFlight) {
        m_announcedSaveWaiting = true;
        return;
    }
    sendAnnouncedSave();
}

void SceneBase::markUploadInFlight(LinkedRequests& lr, const std::weak_ptr<SceneBase>& weak) {
    m_uploadInFlight = true;
    lr.setEnd([weak](ChainEnd why) {
        if (const std::shared_ptr<SceneBase> scene = weak.lock())
            scene->uploadEnded(why);
    });
}

void SceneBase::uploadEnded(ChainEnd why) {
    m_uploadInFlight = false;
    // A sign-out or the program's end: an upload now would go out signed out, or not at all.
    if (why == ChainEnd::Dropped) {
        if (m_cloudSaveWaiting || m_announcedSaveWaiting)
            LOG_WARNING(logger,
                        "The land ({}, {}) changed after its last upload, which was not sent: the queue was "
                        "dropped",
                        getCooLand().x, getCooLand().y);
        m_cloudSaveWaiting = false;
        m_announcedSaveWaiting = false;
        return;
    }
    if (m_cloudSaveWaiting) {
        m_cloudSaveWaiting = false;
        sendCloudSave(weak_from_this());
    } else if (m_announcedSaveWaiting) {
        m_announcedSaveWaiting = false;
        sendAnnouncedSave();
    }
}

void SceneBase::sendAnnouncedSave() {
    std::optional<http::PendingResponse> save = postLandSave();
    if (!save)
        return;
    LinkedRequests lr;
    lr.addAsyncTask(
        std::move(*save),
        [](const http::Response& r) {
            const LandReplies::Outcome outcome = LandReplies::readSaveOnS(r.text);
            LandReplies::showToast(outcome);
            return outcome.accepted;
        },
        200);
    markUploadInFlight(lr, weak_from_this());
    GameClient::get()->request(lr);
}

void SceneBase::sendCloudSave(const std::weak_ptr<SceneBase>& weak) {
    LOG_INFO(logger, "Cloud save");
    // The refund leaves the land with this save, so that two saves in flight never carry the same items.
    auto refund = std::make_shared<RefundInFlight>(takePendingRefund(), getCooLand());
    std::optional<http::PendingResponse> save = postLandSave();
    if (!save) {
        refund->giveBack(weak);
        return;
    }

    // No owner: the refund in flight settles, or goes back or into the log, even once the land is closed.
    LinkedRequests lr;
    lr.addAsyncTask(
        std::move(*save),
        [weak, refund](const http::Response& r) {
            const Reply::Acceptance saved = Reply::accepted(r.text, MapService::kSaveMap);
            if (saved.ok())
                return true;
            refund->giveBack(weak);
            return Reply::failInGame(saved);
        },
        200);
    if (!refund->empty()) {
        // Sent only once the chain reaches it, that is once the save was accepted; it needs no scene.
        lr.addAsyncTask([refund] { return MapService::addAvailableItemsInCloudStorage(refund->items()); },
                        [weak, refund](const http::Response& r) {
                            const Reply::Acceptance added =
                                Reply::accepted(r.text, MapService::kAddAvailableItemsInStorage);
                            if (!added.ok()) {
                                LOG_ERROR(logger, "Refund not added to the cloud storage: {}", refund->text());
                                refund->giveBack(weak);
                                return Reply::failInGame(added);
                            }
                            refund->settle();
                            if (I_ClientHost* host = GameClient::get()->getApplication())
                                host->broadcastAnnounce(tr("Removed inserters were returned to your cloud storage"));
                            return true;
                        },
                        200);
    }
    markUploadInFlight(lr, weak);
    GameClient::get()->request(lr);
}
