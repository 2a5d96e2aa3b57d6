/*
 * Sets up a market window over a game scene, with a server client that answers from scripted
 * replies, and builds the JSON bodies of those replies. A test scripts replies with answer(),
 * opens the window with open(), acts on it, runs settle() so that the replies are handled, then
 * reads the widgets or what sent() returns. The GUI manager, settings, sound manager and tutorial
 * are singletons shared between tests, so SetUp() and TearDown() reset what they touch there. A
 * request's effect shows only after settle(), so a check placed before it sees the waiting state.
 */
#pragma once

// The market window over a base scene on a land of the gallery world, with the server client over the scripted
// transport: page 0 of all offers and the money answered unless a test says otherwise, the tutorial's actions
// recorded, the settings' presets emptied before and after each test.

#include "../MarketTestSupport.hpp"

#include "client/ScriptedClient.hpp"
#include "land/LandFixture.hpp"
#include "land/SaveFixtures.hpp"
#include "land/SceneFixture.hpp"
#include "panels/PanelsScene.hpp"
#include "world/FakeWorldMapHost.hpp"
#include "world/WorldFixtures.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "Core/Settings.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/MarketService.hpp"
#include "Tutorial/Tutorial.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderWindow.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace market_test {

using nlohmann::json;

// A reply of "/market/get_all_offers": `count` offers of COAL, ids from 1, unit prices from 10.
inline std::string offersBody(std::uint64_t nbTotal, std::size_t count, std::uint64_t firstPrice = 10) {
    // Starting from json::array() makes a count of 0 dump as [], where an untouched json value
    // would dump as null.
    json offers = json::array();
    for (std::size_t i = 0; i < count; ++i)
        offers.push_back({{"id", i + 1}, {"is_sold", stackJson("COAL", 10)}, {"unit_price", firstPrice + i}});
    return json{{"nb_total", nbTotal}, {"server_time", {{"us", 1}}}, {"offers", offers}}.dump();
}

// A reply of "/market/get_prices_and_offers_for".
inline std::string searchBody(std::uint32_t nbTotal, const json& offers = json::array(),
                              const json& history = json::array()) {
    // nb_total goes out as given and is not derived from `offers`, so the caller keeps the two in
    // agreement, as searchBody(9, nineOffers()) does.
    return json{{"server_time", {{"us", 1}}}, {"nb_total", nbTotal}, {"history", history}, {"offers", offers}}.dump();
}

inline json searchOffer(std::uint64_t id, std::uint64_t seller, const std::string& item, std::uint32_t nb,
                        std::uint64_t price) {
    // The inner {1, 2} becomes the JSON array [1,2], because its elements are not pairs that begin
    // with a string.
    return {{"id", id},
            {"seller_id", seller},
            {"seller_land", {1, 2}},
            {"is_sold", stackJson(item, nb)},
            {"unit_price", price}};
}

inline std::string moneyBody(std::uint64_t money) {
    return json{{"money", money}}.dump();
}

class MarketScene : public ::testing::Test {
protected:
    // With a window, the scene draws into it with the program's pictures.
    explicit MarketScene(bool withWindow = false)
        : m_window(withWindow
                       ? std::make_unique<sf::RenderWindow>(sf::VideoMode(1280, 720), "market", sf::Style::Titlebar)
                       : nullptr),
          f(m_window ? m_fixture.emplace(*m_window, VisitParam{}, world_support::kGalleryOwn[0], &host)
                     : m_fixture.emplace(VisitParam{}, world_support::kGalleryOwn[0], &host)) {}
    // The body runs before the members are destroyed, so the GUI lets go of m_window while that
    // window still exists.
    ~MarketScene() override {
        if (m_window)
            GuiManager::get().setRenderWindow(land_support::testWindow());
    }

    void SetUp() override {
        GuiManager::get().clear();
        LanguageManager::loadLanguage("english");
        SoundManager::setPlayHook([](SoundEnum) {});
        Settings::get().setFirstTimeGame(false);
        clearPresets();
        // Offers built with this same id as seller count as the player's own in the tests.
        GameClient::get()->setAuthData(world_support::kFixturePlayerId, "jwt");
        client.setBackground(land_support::sceneStartupRoutes());
        f.open(save());
        f.scene->event(resized(1280, 720));
        // A failed ASSERT here makes gtest skip the test body, while TearDown() still runs.
        ASSERT_TRUE(world_support::loadWorldMap(f.worldMap, world_support::galleryWorld()));
        // The lambda captures this fixture, so TearDown() has to replace it before the object goes
        // away.
        Tutorial::get().setActionObserver([this](TutorialAction action) { actions.push_back(action); });
        // These are defaults: a later answer() for the same route takes their place, so a test
        // overrides only what it needs.
        client.answer(MarketService::kGetMoney, client_support::reply(200, moneyBody(1500)));
        client.answer(MarketService::kGetAllOffers, client_support::reply(200, offersBody(0, 0)));
        client.answer(MarketService::kGetPricesAndOffersFor, client_support::reply(200, searchBody(0)));
        client.answer(MarketService::kGetOwnedWaitingOffers, client_support::reply(200, R"({"offers": []})"));
        client.answer(MarketService::kGetPublicDemand, client_support::reply(200, R"({"public_demand": []})"));
    }
    void TearDown() override {
        Tutorial::get().setActionObserver({});
        GuiManager::get().clear();
        SoundManager::setPlayHook({});
        clearPresets();
    }

    static void clearPresets() {
        // Index 0 is taken each time, so no index goes stale while the list shrinks.
        while (!Settings::get().getPresetsMarketOffer().empty())
            Settings::get().removePresetMarketOffer(0);
    }
    static std::filesystem::path settingsFile() {
        return land_support::testApplication().getCacheDirectory() / "settings.json";
    }
    static const json& save() {
        // Built at the first call and shared by later tests in the process; it is const, so a test
        // can't alter the land the next one starts from.
        static const json document = [] {
            land_support::LandFixture land(20, 12);
            return land_support::savedDocument(land.land);
        }();
        return document;
    }
    static sf::Event resized(unsigned int w, unsigned int h) {
        sf::Event e{};
        e.type = sf::Event::Resized;
        e.size = {w, h};
        return e;
    }
    static void settle(int passes = 8) {
        // Handling one reply may send the next request of a chain, which needs a further pass, so
        // one pass is not enough for money followed by a page's own data.
        for (int i = 0; i < passes; ++i)
            GameClient::get()->handleReplies();
    }

    MarketPlace::Ptr open() {
        auto market = openMarket(*f.scene);
        settle();
        return market;
    }
    void answer(const std::string& route, const std::string& body) {
        client.answer(route, client_support::reply(200, body));
    }
    // The bodies sent to a route, in order.
    std::vector<json> sent(const std::string& route) const {
        std::vector<json> bodies;
        // A request without a body adds a null json instead of being skipped, so the size stays
        // the number of requests and sentCount() can rely on it.
        for (const http::Request& request : client.requests())
            if (client_support::routeOf(request) == route)
                bodies.push_back(request.body && !request.body->empty() ? json::parse(*request.body) : json());
        return bodies;
    }
    std::size_t sentCount(const std::string& route) const { return sent(route).size(); }
    // The item id of the last search sent, or "".
    std::string lastSearched() const {
        const auto bodies = sent(MarketService::kGetPricesAndOffersFor);
        return bodies.empty() ? "" : bodies.back()["itmd"]["item_enum"].get<std::string>();
    }
    // The index of the last request of a route among the client's requests.
    std::size_t lastIndex(const std::string& route) const {
        const auto all = client.requests();
        // The test `i-- > 0` lets an unsigned index count down to 0 without wrapping: three
        // requests are visited as 2, 1, 0. The result is the handle client.complete() takes for a
        // held request.
        for (std::size_t i = all.size(); i-- > 0;)
            if (client_support::routeOf(all[i]) == route)
                return i;
        ADD_FAILURE() << "no request to " << route;
        return 0;
    }

    client_support::ScriptedClient client;
    world_support::FakeWorldMapHost host;
    std::vector<TutorialAction> actions;
    std::unique_ptr<sf::RenderWindow> m_window;
    // Members are initialised in declaration order: emplace() needs host and m_window ready, and f
    // below binds to the object it makes. Reordering these members, or emplacing again later,
    // would leave f dangling or built from unready parts.
    std::optional<land_support::SceneFixture> m_fixture;
    land_support::SceneFixture& f;
};

} // namespace market_test
