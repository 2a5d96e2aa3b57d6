/*
 * Turns the server's replies about saving and buying a land into an Outcome: success or not, the
 * toast to show and, for a purchase, the new money. A refusal shows the server's own reason, an
 * unreadable reply a general message, and showToast() displays either kind.
 */
#include "Scenes/LandReplies.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Utils/common.hpp"

namespace LandReplies {

namespace {

Outcome refused(const std::string& toast) {
    return {false, true, toast, std::nullopt};
}

Outcome refusal(const std::string& id) {
    // The log keeps the raw id, the player sees its translation.
    LOG_ERROR(logger, "Error: {}", id);
    return refused(tr(id));
}

Outcome unusable() {
    return refused(tr("Error when requesting"));
}

} // namespace

Outcome readSaveOnS(const std::string& text) {
    const Reply::Acceptance saved = Reply::accepted(text, MapService::kSaveMap);
    switch (saved.kind) {
        case Reply::Acceptance::Kind::Accepted:
            return {true, false, tr("Map saved on server"), std::nullopt};
        case Reply::Acceptance::Kind::Refused:
            return refusal(saved.detail);
        case Reply::Acceptance::Kind::Unusable:
            break;
    }
    return unusable();
}

Outcome readPurchase(const std::string& text) {
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal)
        return refusal(body.detail);
    std::uint64_t newMoney = 0;
    // The money is read inside the guard, so a missing or wrong field ends as an unusable reply.
    if (!Reply::guard(WorldMapService::kBuyLand,
                      [&] { newMoney = Reply::u64(Reply::expectObject(body), "new_money"); }))
        return unusable();
    return {true, false, tr("Success! New money") + ": " + std::to_string(newMoney), newMoney};
}

void showToast(const Outcome& outcome) {
    if (outcome.errorToast)
        Reply::toastError(outcome.toast);
    else if (I_ClientHost* host = GameClient::get()->getApplication())
        host->broadcastAnnounce(gui::String(outcome.toast));
}

} // namespace LandReplies
