#pragma once

// A new account's main land on the local server, opened in the base scene's test form with the program's
// selection windows (their widgets need the X display), for end-to-end tests that assert on the server's state:
// the frames run until the client's queue is empty, items are paid from the cloud storage and built as build
// mode does, and snapshot() counts the land's and the storage's items with curl and scripts/land-items.

#include "land/SceneFixture.hpp"

#include "client/LocalServer.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace panels_support {

// The command's standard output; empty when it fails.
std::string run(const std::string& command);
// A POST to the local server's game port with curl, trusting its CA; the reply body.
std::string curlPost(server::test::ServerProcess& server, const std::string& token, const std::string& route,
                     const std::string& bodyFile = "");

class LiveLand {
public:
    LiveLand(const std::string& email, const std::string& pseudo);
    ~LiveLand();

    // Frames (20 ms each) until the client's queue is empty; false after a minute of frames.
    bool pump();
    // Takes the items out of the cloud storage, builds one of each kind from its item on its free buildable tile,
    // saves, and announces the slots the warehouses add, as build mode does. The built entities, in order.
    std::vector<ecs::entity> payAndBuild(const std::vector<std::pair<PresetEntity, sf::Vector2i>>& builds);
    // The same for inserters, each between the buildings on its two tiles.
    std::vector<ecs::entity> payAndConnect(const std::vector<std::pair<sf::Vector2i, sf::Vector2i>>& ends);
    // The first tile from (x, y) onward, row by row, from which a rectangle of that size is free and buildable.
    sf::Vector2i freeTile(sf::Vector2i from, sf::Vector2i size = {1, 1}) const;

    // "/map/get_map" and "/map/get_storage" as curl fetches them, counted by scripts/land-items; the three files
    // are kept in the run folder under `name` (.map.json, .storage.json, .json). The parsed count.
    nlohmann::json snapshot(const std::string& name);
    // Whether scripts/land-items --compare of two snapshots exits 0 with these expected deltas.
    int compare(const std::string& before, const std::string& after, const std::vector<std::string>& expects = {});
    // A curl POST with a JSON body, as the player's token.
    std::string post(const std::string& route, const nlohmann::json& body);
    // The curl replies of "/map/get_map" for the main land and of "/map/get_storage".
    std::string mapByCurl();
    std::string storageByCurl();
    // The standard output of a python3 script over a reply: it reads the parsed reply as `d`, and may import
    // scripts/land_counts.
    std::string python(const std::string& reply, const std::string& script);

    client_support::LocalServer server;
    client_support::LocalClient local{server};
    client_support::SignedInAccount account;
    std::unique_ptr<land_support::SceneFixture> f;

private:
    std::filesystem::path file(const std::string& name) const;
    client_support::TempDir m_dir;
};

// A land-items count of one item without metadata: (land, cloud).
std::pair<long, long> countsOf(const nlohmann::json& snapshot, const std::string& itemId);

} // namespace panels_support
