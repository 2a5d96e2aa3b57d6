#pragma once

// Build mode in the scene's test form: a land opened from a save, a 1280 x 720 window whose land view shows map
// pixels one to one from (0, 0), the real GameClient over the scripted transport, and short ways to enter the
// mode with a cloud storage, pick an item in the strip and send gestures on tiles.

#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"

#include "Components/C_Preview.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Item/ItemType.hpp"
#include "Network/GameClient.hpp"
#include "Systems/BuildMode.hpp"

#include <SFML/Graphics/View.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace buildmode_test {

inline const std::string routeStorage = "/map/get_storage";
inline const std::string routeTake = "/map/remove_available_items_from_storage";
inline const std::string routeSlots = "/map/add_storage_slot";
inline const std::string routeSave = "/map/save_map";

struct Stack {
    Stack(std::string id_, std::uint32_t count_, std::optional<std::int64_t> availableAt_ = 0,
          std::optional<QualityEnum> quality_ = std::nullopt, std::optional<SkinEnum> skin_ = std::nullopt)
        : id(std::move(id_)), count(count_), availableAt(availableAt_), quality(quality_), skin(skin_) {}

    std::string id;
    std::uint32_t count;
    // Microseconds; empty: reserved by an offer.
    std::optional<std::int64_t> availableAt;
    std::optional<QualityEnum> quality;
    std::optional<SkinEnum> skin;

    ItemTypeMetaData itmd() const {
        ItemTypeMetaData out = land_support::item(id);
        if (quality)
            out.m_metaData.m_quality = MetaDataItem::Quality{*quality};
        if (skin)
            out.m_metaData.m_skinInside = MetaDataItem::SkinInside{*skin};
        return out;
    }
};

// A reply carrying the cloud storage, at server time 100 us.
inline std::string storageBody(const std::vector<Stack>& stacks) {
    nlohmann::json list = nlohmann::json::array();
    for (const Stack& s : stacks) {
        const ItemTypeMetaData itmd = s.itmd();
        nlohmann::json status = s.availableAt ? nlohmann::json{{"AvailableAt", {{"us", *s.availableAt}}}}
                                              : nlohmann::json{{"ReservedBy", 7}};
        list.push_back({{"is", ItemStack(itmd, s.count)}, {"status", status}});
    }
    return nlohmann::json{{"server_time", {{"us", 100}}}, {"storage", {{"nb_slot", 50}, {"stacks", list}}}}.dump();
}

inline sf::Vector2f centreOf(sf::Vector2i tile) {
    return {96.f * static_cast<float>(tile.x) + 48.f, 96.f * static_cast<float>(tile.y) + 48.f};
}

// The land view is the identity, so a window pixel is a map point.
inline ClickEvent at(sf::Vector2f p) {
    return {{static_cast<int>(p.x), static_cast<int>(p.y)}, p};
}
inline ClickEvent onTile(sf::Vector2i tile) {
    return at(centreOf(tile));
}

class BuildModeScene : public ::testing::Test {
protected:
    void SetUp() override {
        LanguageManager::loadLanguage("english");
        client.setBackground(land_support::sceneStartupRoutes());
        client.answer(routeSave, client_support::reply(200));
        client.answer(routeSlots, client_support::reply(200));
        m_guiSize = GuiManager::get().getGui().getSize();
        GuiManager::get().getGui().setSize({1280.f, 720.f});
    }
    void TearDown() override {
        if (f.scene && f.scene->getBuildMode()) {
            f.scene->quitBuildMode();
            expectNoPreviewLeft();
        }
        // The GUI's layouts are not recomputed at the process's exit.
        GuiManager::get().getGui().setSize(m_guiSize);
    }

    // Opens the land built in `land`.
    void open(land_support::LandFixture& land) {
        f.open(land_support::savedDocument(land.land));
        f.scene->resizedEventHandler({1280, 720});
        f.scene->setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 1280.f, 720.f)));
    }
    // Enters build mode; the storage reply comes at once.
    void enter(const std::vector<Stack>& storage) {
        client.answer(routeStorage, client_support::reply(200, storageBody(storage)));
        f.scene->launchBuildMode();
        replies();
    }
    static void replies(int passes = 4) {
        for (int i = 0; i < passes; ++i)
            GameClient::get()->handleReplies();
    }

    Systems::BuildMode& bm() { return *f.scene->getBuildMode(); }
    ecs::registry& reg() { return f.scene->getRegistry(); }

    // The strip's tiles as (item id, count).
    std::vector<std::pair<std::string, std::uint32_t>> strip() {
        std::vector<std::pair<std::string, std::uint32_t>> out;
        for (const auto& d : bm().getItemContainer()->getListDisplayed())
            out.emplace_back(d.data.getIT()->getTypeEnum(), d.data.getNb());
        return out;
    }
    // Clicks the strip's tile of that item, as the player does.
    void choose(const std::string& id) {
        const auto& list = bm().getItemContainer();
        const auto& shown = list->getListDisplayed();
        for (const auto& d : shown)
            if (d.data.getIT()->getTypeEnum() == id) {
                list->onClick.emit(list.get(),
                                   gui::Vector2f(d.picText.getPosition().x + 2.f, d.picText.getPosition().y + 2.f));
                expectPreviewsListed();
                return;
            }
        ADD_FAILURE() << id << " not in the strip";
    }

    // Every preview entity of the registry is one of the mode's previews.
    void expectPreviewsListed() {
        const std::vector<ecs::entity>* listed = f.scene->getBuildMode() ? &bm().getPreviewEntities() : nullptr;
        for (const ecs::entity e : reg().view<C_Preview>()) {
            const bool found = listed != nullptr && std::find(listed->begin(), listed->end(), e) != listed->end();
            EXPECT_TRUE(found) << "a preview is not listed";
        }
    }
    void expectNoPreviewLeft() {
        std::size_t n = 0;
        for ([[maybe_unused]] const ecs::entity e : reg().view<C_Preview>())
            ++n;
        EXPECT_EQ(n, 0u);
    }

    // Gestures, each followed by the invariant check.
    bool click(sf::Vector2i tile) {
        const bool used = bm().onClick(onTile(tile));
        expectPreviewsListed();
        return used;
    }
    // Press on `from`, move through each point of `path`, release on the last.
    bool drag(sf::Vector2f from, const std::vector<sf::Vector2f>& path) {
        const ClickEvent start = at(from);
        const bool used = bm().onDragStart(start);
        expectPreviewsListed();
        ClickEvent last = start;
        for (const sf::Vector2f& p : path) {
            last = at(p);
            bm().onDragMoved({start, last});
            expectPreviewsListed();
        }
        bm().onDragEnd(last);
        expectPreviewsListed();
        return used;
    }
    bool dragTiles(sf::Vector2i from, const std::vector<sf::Vector2i>& path) {
        std::vector<sf::Vector2f> points;
        for (const sf::Vector2i& t : path)
            points.push_back(centreOf(t));
        return drag(centreOf(from), points);
    }

    // Completes the last pending request of the route.
    void completeLast(const std::string& route, const std::string& body) {
        // A chain sends its request on the client's next pass.
        replies();
        const std::vector<http::Request> sent = client.requests();
        for (std::size_t i = sent.size(); i-- > 0;)
            if (client_support::routeOf(sent[i]) == route && client.pending(i)) {
                client.complete(i, 200, body);
                return;
            }
        ADD_FAILURE() << "no pending " << route;
    }

    std::vector<std::string> routes() const {
        std::vector<std::string> out;
        for (const http::Request& r : client.requests())
            out.push_back(client_support::routeOf(r));
        return out;
    }
    std::vector<std::string> bodiesOf(const std::string& route) const {
        std::vector<std::string> out;
        for (const http::Request& r : client.requests())
            if (client_support::routeOf(r) == route)
                out.push_back(r.body.value_or(""));
        return out;
    }

    client_support::ScriptedClient client;
    land_support::SceneFixture f;

private:
    gui::Vector2f m_guiSize;
};

} // namespace buildmode_test
