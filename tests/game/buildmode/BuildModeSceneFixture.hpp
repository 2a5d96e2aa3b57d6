#pragma once

// Build mode in the scene's test form: a land opened from a save, a 1280 x 720 window whose land view shows map
// pixels one to one from (0, 0), the real GameClient over the scripted transport, and short ways to enter the
// mode with a cloud storage, pick an item in the strip and send gestures on tiles.

#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"

#include "client/ScriptedClient.hpp"
#include "panels/PanelsScene.hpp"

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

using panels_support::routeSave;
using panels_support::routeSlots;
using panels_support::routeStorage;
using panels_support::routeTake;
using panels_support::Stack;
using panels_support::storageBody;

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

class BuildModeScene : public panels_support::ScriptedScene {
protected:
    // With the program's own selection windows (the toolbox's bar), which need the X display.
    explicit BuildModeScene(land_support::SelectionWindows windows = land_support::SelectionWindows::Recorded)
        : ScriptedScene(m_fixture), m_fixture(VisitParam{}, {3, -2}, windows) {}

    void TearDown() override {
        if (f.scene && f.scene->getBuildMode()) {
            f.scene->quitBuildMode();
            expectNoPreviewLeft();
        }
        ScriptedScene::TearDown();
    }

    // Enters build mode; the storage reply comes at once.
    void enter(const std::vector<Stack>& storage) {
        client.answer(routeStorage, client_support::reply(200, storageBody(storage)));
        f.scene->launchBuildMode();
        replies();
    }

    Systems::BuildMode& bm() { return *f.scene->getBuildMode(); }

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

private:
    land_support::SceneFixture m_fixture;
};

} // namespace buildmode_test
