/*
 * Drives the player's land cache through scripted replies: the lands request is queued in a chain,
 * sent through the client, and the replies are handled before the checks run. A reply that parses
 * completely replaces the lands and the main land together; a refused one leaves both as they were
 * and raises one error. The other tests cover a failed status, a map destroyed while its request
 * is pending, and filtering before loading.
 */
#include "WorldMapTestSupport.hpp"

#include <gtest/gtest.h>

namespace {

using namespace worldmap_test;

TEST(LandsCache, OnlyAReplyReadWholeReplacesTheCache) {
    client_support::ScriptedClient client;
    LoadedMap m(world_support::galleryWorld());
    ASSERT_TRUE(fetchLands(m.map, client,
                           R"({"main_land": [-4, -1], "lands": [{"coo": [-4, -1], "name": "Home"},
                               {"coo": [12, -3], "name": null}]})"));
    // A null name is accepted and becomes an empty text, whereas a missing or numeric name, as in
    // the cases below, refuses the whole reply.
    const std::vector<std::pair<sf::Vector2i, gui::String>> cached{{{-4, -1}, "Home"}, {{12, -3}, ""}};
    EXPECT_EQ(m.map.getAvailableLands(), cached);
    EXPECT_EQ(m.map.getMainCoo(), sf::Vector2i(-4, -1));
    // The outline follows the cache: only (-4, -1) is a land of the map.
    EXPECT_GT(m.map.getMyLandsVertices().getVertexCount(), 0u);

    const std::pair<const char*, const char*> cases[] = {
        {R"({"error": "Not signed in"})", "Not signed in"},
        {R"({"lands": []})", "Error when requesting"},
        {R"({"main_land": [0, 0]})", "Error when requesting"},
        {R"({"main_land": [0, 0], "lands": [{"name": "x"}]})", "Error when requesting"},
        {R"({"main_land": [0, 0], "lands": [{"coo": [1, 1]}]})", "Error when requesting"},
        {R"({"main_land": [0, 0], "lands": [{"coo": [1, 1], "name": 5}]})", "Error when requesting"},
        {R"({"main_land": "home", "lands": []})", "Error when requesting"},
        {R"([])", "Error when requesting"},
    };
    for (const auto& [body, toast] : cases) {
        // The host accumulates errors, so it is emptied for each body; otherwise the one-element
        // comparison would also see earlier toasts.
        client.host().clear();
        EXPECT_FALSE(fetchLands(m.map, client, body)) << body;
        EXPECT_EQ(client.host().errors(), std::vector<std::string>{toast}) << body;
        EXPECT_EQ(m.map.getAvailableLands(), cached) << body;
        EXPECT_EQ(m.map.getMainCoo(), sf::Vector2i(-4, -1)) << body;
    }
    // An empty list is a complete reply, unlike a missing one, so it does clear the cache and the
    // outline.
    ASSERT_TRUE(fetchLands(m.map, client, R"({"main_land": [1, 1], "lands": []})"));
    EXPECT_TRUE(m.map.getAvailableLands().empty());
    EXPECT_EQ(m.map.getMyLandsVertices().getVertexCount(), 0u);
}

TEST(LandsCache, AWrongStatusSignsOutWithoutOnStoppedAndAMapThatDiedIsLeftAlone) {
    client_support::ScriptedClient client;
    client.answer(WorldMapService::kGetAllMapCooForUser, client_support::reply(500, "{}"));
    bool stopped = false;
    {
        LoadedMap m(world_support::galleryWorld());
        LinkedRequests lr;
        m.map.fetchAvailableLands(lr, [&] { stopped = true; });
        GameClient::get()->request(lr);
        for (int i = 0; i < 3; ++i)
            GameClient::get()->handleReplies();
    }
    EXPECT_FALSE(stopped);
    EXPECT_EQ(client.host().loginReturns(), 1);

    client.answer(WorldMapService::kGetAllMapCooForUser,
                  client_support::reply(200, R"({"main_land": [1, 1], "lands": []})"));
    // Holding the answer keeps the request pending while the inner scope destroys the map; the
    // chain object outlives it.
    client.hold(WorldMapService::kGetAllMapCooForUser);
    LinkedRequests lr;
    {
        LoadedMap m(world_support::galleryWorld());
        m.map.fetchAvailableLands(lr);
        GameClient::get()->request(lr);
        GameClient::get()->handleReplies();
    }
    ASSERT_GE(client.count(), 1u);
    // The newest request is the held one, answered only now that its map is gone.
    client.complete(client.count() - 1, 200, R"({"main_land": [1, 1], "lands": []})");
    for (int i = 0; i < 3; ++i)
        GameClient::get()->handleReplies();
    SUCCEED() << "the reply reached no released map";
}

// The search window is made by the loading: opening a player's lands before it is a programming error.
TEST(LandSearchDeathTest, FilteringLandsBeforeTheMapIsLoadedIsAnAssertion) {
    world_support::FakeWorldMapHost host;
    WorldMap map(host);
    EXPECT_DEATH(map.setFilterLands("Merchant"), "m_searchPanel");
}

} // namespace
