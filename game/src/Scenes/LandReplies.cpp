#include "Scenes/LandReplies.hpp"

#include "Core/LanguageManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/Reply.hpp"
#include "Utils/common.hpp"

namespace LandReplies {

namespace {

Outcome refused(const std::string& toast) {
    return {false, true, toast, std::nullopt};
}

Outcome refusal(const Reply::Body& body) {
    LOG_ERROR(logger, "Error: {}", body.detail);
    return refused(tr(body.detail));
}

Outcome unusable() {
    return refused(tr("Error when requesting"));
}

} // namespace

Outcome readSaveOnS(const std::string& text) {
    const Reply::Body body = Reply::classify(text);
    switch (body.kind) {
        case Reply::Kind::Empty:
        case Reply::Kind::Object:
            return {true, false, tr("Map saved on server"), std::nullopt};
        case Reply::Kind::Refusal:
            return refusal(body);
        case Reply::Kind::Value:
        case Reply::Kind::Malformed:
            break;
    }
    LOG_ERROR(logger, "Unusable reply to /map/save_map: {}", body.detail);
    return unusable();
}

Outcome readPurchase(const std::string& text) {
    const Reply::Body body = Reply::classify(text);
    if (body.kind == Reply::Kind::Refusal)
        return refusal(body);
    std::uint64_t newMoney = 0;
    if (!Reply::guard("/world_map/buy_land", [&] { newMoney = Reply::u64(Reply::expectObject(body), "new_money"); }))
        return unusable();
    return {true, false, tr("Success! New money") + ": " + std::to_string(newMoney), newMoney};
}

void showToast(const Outcome& outcome) {
    I_ClientHost* host = GameClient::get()->getApplication();
    if (host == nullptr)
        return;
    if (outcome.errorToast)
        host->broadcastError(gui::String(outcome.toast));
    else
        host->broadcastAnnounce(gui::String(outcome.toast));
}

} // namespace LandReplies
