#pragma once

// Chat replies as the server writes them, and clicks and layers of the GUI root, for the chat's tests.

#include "gui/TestWidgets.hpp"

#include "world/WorldFixtures.hpp"

#include "Chat/ChatMarkup.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/LinkTextLabel.hpp"
#include "Item/ItemStack.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace social_test {

struct ChatLine {
    std::uint64_t id = 1;
    std::string pseudo = "Someone";
    std::string message = "hello";
    std::int64_t timePostUs = 0;
    bool deleted = false;
};

inline nlohmann::json chatMessage(const ChatLine& line) {
    return {{"id", line.id},
            {"pseudo", line.pseudo},
            {"message", line.message},
            {"time_post", {{"us", line.timePostUs}}},
            {"deleted", line.deleted}};
}

// The body of a chat reply; `newestFirst` in the server's order.
inline nlohmann::json chatReply(std::int64_t serverTimeUs, const std::vector<ChatLine>& newestFirst) {
    nlohmann::json messages = nlohmann::json::array();
    for (const ChatLine& line : newestFirst)
        messages.push_back(chatMessage(line));
    return {{"server_time", {{"us", serverTimeUs}}}, {"chat", {{"messages", std::move(messages)}}}};
}

inline constexpr std::int64_t kOneSecondUs = 1'000'000;

// A card of each kind, newest first, the newest posted at `now`: the player's own, another player's with outside
// markup written out, one with every link kind and a broken item link, a deleted message, and plain ones.
inline std::vector<ChatLine> cardsOfEveryKind(std::int64_t now) {
    MetaDataItem gold;
    gold.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    const std::string drill = chatItemLink(ItemStack(ItemTypeMetaData("MINERAL_DRILL"_it, gold), 1));
    const std::uint64_t own = world_support::kFixturePlayerId;
    return {
        {own, world_support::kFixturePlayerPseudo, "Thanks!", now - 30 * kOneSecondUs},
        {9, "Trader_B", "<b>not bold</b> <img=data/ui/lock.png> &amp; <color=red>x</color>",
         now - 30 * kOneSecondUs - 1},
        {8, "Trader_A", "**Trader_A** played on [3,-4] with " + drill + " and {@@@}", now - 60 * kOneSecondUs},
        {7, world_support::kMerchantPseudo, "", now - 60 * kOneSecondUs - 1, true},
        {9, "Trader_B", "Who sells copper?", now - 61 * kOneSecondUs},
        {own, world_support::kFixturePlayerPseudo, "Hello everyone, my drills are on the market",
         now - 90 * kOneSecondUs},
    };
}

inline bool clickAt(gui::Vector2f pos) {
    return gui_support::click(GuiManager::get().getGui(), static_cast<int>(pos.x), static_cast<int>(pos.y));
}
// A press and release at the widget's middle, through the GUI root.
inline bool clickOn(const gui::Widget& widget) {
    return clickAt(widget.getAbsolutePosition() + widget.getSize() / 2.f);
}
// The same in the middle of the first box of link `index`.
inline bool clickLink(const LinkTextLabel& label, unsigned index) {
    const gui::FloatRect box = label.getLinkBoxes().at(index).at(0);
    return clickAt(label.getAbsolutePosition() + gui::Vector2f(box.left + box.width / 2.f, box.top + box.height / 2.f));
}

inline bool isOnGui(const gui::Widget::Ptr& widget) {
    const auto all = GuiManager::get().getGui().getWidgets();
    return std::find(all.begin(), all.end(), widget) != all.end();
}

// The topmost layer of that kind.
template <typename T> std::shared_ptr<T> topLayerOf() {
    const std::vector<gui::Widget::Ptr> all = GuiManager::get().getGui().getWidgets();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (auto w = std::dynamic_pointer_cast<T>(*it))
            return w;
    return nullptr;
}

} // namespace social_test
