/*
 * Plays a signed-in account's land against a test server and measures items by asking that server
 * directly. The build methods first take the needed items out of cloud storage, then place them in
 * the scene, save the land and pump frames until the client has no request pending. Snapshots
 * fetch the map and storage with curl, not from the scene, so they show only what has reached the
 * server. A comparison reads the files of two earlier snapshots by name, so both must have been
 * taken before.
 */
#include "panels/LiveLand.hpp"

#include "land/LandFixture.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Systems/BuildModeStorage.hpp"
#include "Systems/Processing.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

namespace panels_support {

// Collects standard output until the pipe ends. The command's exit status is dropped, and a pipe
// that cannot be opened gives an empty string, so callers must judge by the text.
std::string run(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return out;
    std::array<char, 4096> buffer{};
    while (const std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get()))
        out.append(buffer.data(), n);
    return out;
}

// The parts are put between single quotes for the shell, so token and file names must contain
// none. Without a body file the POST carries neither body nor content type.
std::string curlPost(server::test::ServerProcess& server, const std::string& token, const std::string& route,
                     const std::string& bodyFile) {
    std::string command = "curl -s --cacert '" + server.caFile() + "' -X POST -H 'Authorization: Bearer " + token + "'";
    if (!bodyFile.empty())
        command += " -H 'Content-Type: application/json' --data-binary @'" + bodyFile + "'";
    return run(command + " https://localhost:" + std::to_string(server.gamePort()) + route);
}

// The account comes first because the scene opens on its main land and save.
LiveLand::LiveLand(const std::string& email, const std::string& pseudo)
    : account(client_support::signInNewAccount(server, email, pseudo)) {
    f = std::make_unique<land_support::SceneFixture>(VisitParam{}, account.mainLand,
                                                     land_support::SelectionWindows::Program);
    f->open(account.mainLandSave);
    f->scene->resizedEventHandler({1280, 720});
    EXPECT_TRUE(pump());
}

LiveLand::~LiveLand() {
    // The scene goes before the client is reset, so it never runs against a client that was reset
    // under it.
    f.reset();
    GameClient::get()->resetForTests();
}

// Runs at most 3000 rounds of a 20 ms frame and a 2 ms sleep, that is 60 s of scene time but
// little more than 6 s of sleeping. Returns at once when nothing is pending, and false when the
// rounds run out.
bool LiveLand::pump() {
    for (int i = 0; i < 3000; ++i) {
        if (!GameClient::get()->hasPendingRequest())
            return true;
        f->frame(sf::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Scans row by row and returns the top-left tile of the first area that fits. Only the first row
// starts at from.x: from (5,2) the search goes on to the end of row 2, then to (0,3). With no
// place left the test fails and from is returned.
sf::Vector2i LiveLand::freeTile(sf::Vector2i from, sf::Vector2i size) const {
    const TileMapTerrain& map = f->scene->getTileMap();
    const auto free = [&](int x0, int y0) {
        for (int y = y0; y < y0 + size.y; ++y)
            for (int x = x0; x < x0 + size.x; ++x)
                if (x >= map.getNbTile().x || y >= map.getNbTile().y || !map.canBuildOnIt({x, y}))
                    return false;
        return true;
    };
    for (int y = from.y; y < map.getNbTile().y; ++y)
        for (int x = (y == from.y ? from.x : 0); x < map.getNbTile().x; ++x)
            if (free(x, y))
                return {x, y};
    ADD_FAILURE() << "no free tile";
    return from;
}

namespace {

ItemTypeMetaData itemOf(PresetEntity kind) {
    return ItemTypeMetaData(DataLoader::tryGetItemTypeFromPresetEntity(kind));
}

// Takes one item per entry, so a kind listed three times costs three. A reply that does not read
// as a storage fails the test but does not stop it.
void pay(const std::vector<ItemTypeMetaData>& items) {
    Inventory inv;
    for (const ItemTypeMetaData& itmd : items)
        inv.addItem(ItemStack(itmd, 1));
    const std::string taken = client_support::sendAndWait(MapService::removeAvailableItemsFromCloudStorage(inv));
    EXPECT_EQ(MapService::readStorage(MapService::kRemoveAvailableItemsFromStorage, taken).kind,
              MapService::StorageReply::Kind::Storage)
        << taken;
}

} // namespace

// Pays for everything in one request before placing anything. items and builds run in parallel by
// index, and the entities come back in the order of builds.
std::vector<ecs::entity> LiveLand::payAndBuild(const std::vector<std::pair<PresetEntity, sf::Vector2i>>& builds) {
    std::vector<ItemTypeMetaData> items;
    for (const auto& [kind, tile] : builds)
        items.push_back(itemOf(kind));
    pay(items);
    std::vector<ecs::entity> built;
    std::uint32_t slots = 0;
    for (std::size_t i = 0; i < builds.size(); ++i) {
        built.push_back(land_support::placeItem(*f->scene, items[i], builds[i].second));
        slots += Systems::BuildModeStorage::slotsAdded(items[i]);
    }
    f->scene->cloudSaveLand();
    EXPECT_TRUE(pump());
    // The slots gained by all placed items are added up and requested once, after the land is
    // saved; a total of zero sends nothing.
    if (slots > 0) {
        const std::string added = client_support::sendAndWait(MapService::addStorageSlot(static_cast<int>(slots)));
        EXPECT_EQ(MapService::readStorage(MapService::kAddStorageSlot, added).kind,
                  MapService::StorageReply::Kind::Storage)
            << added;
    }
    return built;
}

std::vector<ecs::entity> LiveLand::payAndConnect(const std::vector<std::pair<sf::Vector2i, sf::Vector2i>>& ends) {
    const ItemTypeMetaData inserter = itemOf(PresetEntity::INSERTER);
    // The parentheses matter: they make one inserter per pair of ends, where braces would list two
    // elements.
    pay(std::vector<ItemTypeMetaData>(ends.size(), inserter));
    std::vector<ecs::entity> built;
    for (const auto& [from, to] : ends) {
        // Each inserter is created and built before it is connected, as the connection works on
        // the existing entity.
        const ecs::entity e = f->scene->createEntity(inserter);
        f->scene->buildEntity(e);
        Systems::Processing::connectInserter(f->scene->getRegistry(), e, from, to, std::nullopt,
                                             f->scene->getTileMap());
        built.push_back(e);
    }
    f->scene->cloudSaveLand();
    EXPECT_TRUE(pump());
    return built;
}

std::filesystem::path LiveLand::file(const std::string& name) const {
    return m_dir.path() / name;
}

std::string LiveLand::post(const std::string& route, const nlohmann::json& body) {
    const std::filesystem::path path = file("body.json");
    // The temporary stream closes at the end of this statement, so the body is fully on disk
    // before curl reads it. Each call overwrites the same file.
    std::ofstream(path) << body.dump();
    return curlPost(server.process(), account.jwt, route, path.string());
}

std::string LiveLand::mapByCurl() {
    const std::filesystem::path coo = file("coo.json");
    std::ofstream(coo) << nlohmann::json::array({account.mainLand.x, account.mainLand.y}).dump();
    return curlPost(server.process(), account.jwt, MapService::kGetMap, coo.string());
}

std::string LiveLand::storageByCurl() {
    return curlPost(server.process(), account.jwt, MapService::kGetStorage);
}

// Runs the script with the parsed reply in d and land_counts imported from the scripts folder, and
// returns what it prints. The code sits inside a single-quoted shell argument, so the script must
// contain no single quotes and must start at top-level indentation.
std::string LiveLand::python(const std::string& reply, const std::string& script) {
    const std::filesystem::path path = file("reply.json");
    std::ofstream(path) << reply;
    return run("python3 -c 'import base64, gzip, json, sys\nsys.path.insert(0, sys.argv[1])\nimport land_counts\n"
               "d = json.load(open(sys.argv[2]))\n" +
               script + "' '" + (build_paths::sourceDir() / "scripts").string() + "' '" + path.string() + "'");
}

nlohmann::json LiveLand::snapshot(const std::string& name) {
    const std::filesystem::path map = file(name + ".map.json");
    const std::filesystem::path storage = file(name + ".storage.json");
    std::ofstream(map) << mapByCurl();
    std::ofstream(storage) << storageByCurl();
    const std::string out = run("python3 '" + (build_paths::sourceDir() / "scripts/land-items").string() + "' --map '" +
                                map.string() + "' --storage '" + storage.string() + "'");
    // compare looks for the snapshot under this file name.
    std::ofstream(file(name + ".json")) << out;
    // With exceptions off, bad output gives a discarded value, so the check below fails with the
    // raw text instead of throwing.
    const nlohmann::json parsed = nlohmann::json::parse(out, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << name << ": " << out;
    return parsed;
}

int LiveLand::compare(const std::string& before, const std::string& after, const std::vector<std::string>& expects) {
    std::string command = "python3 '" + (build_paths::sourceDir() / "scripts/land-items").string() + "' --compare '" +
                          file(before + ".json").string() + "' '" + file(after + ".json").string() + "'";
    for (const std::string& e : expects)
        command += " --expect '" + e + "'";
    // The script's output goes to standard error, leaving only the exit status as the result; -1
    // means it did not exit normally.
    const int status = std::system((command + " >&2").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns the land count, then the cloud count. A missing part counts as 0.
std::pair<long, long> countsOf(const nlohmann::json& snapshot, const std::string& itemId) {
    const auto count = [&](const char* part) {
        long n = 0;
        if (snapshot.is_object() && snapshot.contains(part))
            for (const auto& [key, value] : snapshot[part].items()) {
                // Each key is itself JSON text describing an item. Only entries with empty meta
                // data count, so if an item has 4 plain pieces and 2 with meta data, the result is
                // 4.
                const nlohmann::json itmd = nlohmann::json::parse(key);
                if (itmd.value("item_enum", "") == itemId && itmd["meta_data"].empty())
                    n += value.get<long>();
            }
        return n;
    };
    return {count("land"), count("cloud")};
}

} // namespace panels_support
