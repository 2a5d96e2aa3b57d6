// Build mode end to end: a new player's starter land from the local server in a real window under Xvfb, belts
// chosen in the strip and a chain of five drawn from the arrow handle with xdotool, then validated. The server's
// cloud storage and stored land are then read back with curl and python3.

#include "land/SceneFixture.hpp"
#include "panels/LiveLand.hpp"

#include "client/FakeClientHost.hpp"
#include "client/LocalServer.hpp"
#include "client/ScriptedClient.hpp"

#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Item/ItemType.hpp"
#include "Network/ConnectionService.hpp"
#include "Network/GameClient.hpp"
#include "Network/MapService.hpp"
#include "Network/Reply.hpp"
#include "Network/WorldMapService.hpp"
#include "Scenes/LandCamera.hpp"
#include "Systems/BuildMode.hpp"
#include "Utils/Base64.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Texture.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zstream/zstream.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr unsigned windowW = 1280;
constexpr unsigned windowH = 720;

using panels_support::curlPost;
using panels_support::run;

// The python3 reading of a "/map/get_map" reply: the number of belts, then the belt count of each path.
const char* const readSave = R"(import base64, gzip, json, sys
save = json.loads(gzip.decompress(base64.b64decode(json.load(sys.stdin)['save'])))
belts = 0
for e in save['entities']:
    c = e.get('c_fromPresetEntity') or {}
    kind = (c.get('itmd_built_from') or {}).get('item_enum') or c.get('preset_entity')
    belts += kind == 'BELT'
print(belts, *sorted(len(p['belts']) for p in save['belt_paths']))
)";

const char* const readStorage = R"(import json, sys
r = json.load(sys.stdin)
print(sum(s['is']['nb'] for s in r['storage']['stacks'] if s['is']['item_type_meta_data']['item_enum'] == 'BELT'))
)";

TEST(BuildModeServer, FiveBeltsDrawnWithTheMouseAreTakenFromTheStorageAndSavedAsOnePath) {
    land_support::prepareDisplayProcess();
    client_support::LocalServer server;
    client_support::LocalClient local(server);
    const client_support::FakeClientHost& host = local.host;

    const client_support::SignedInAccount account = client_support::signInNewAccount(server, "bea@example.org", "Bea");
    const std::string& jwt = account.jwt;
    const sf::Vector2i mainLand = account.mainLand;
    const json& save = account.mainLandSave;
    ASSERT_TRUE(save.is_object());

    land_support::SceneFixture f(VisitParam{}, mainLand);
    const gui::Vector2f guiSize = GuiManager::get().getGui().getSize();
    f.window.create(sf::VideoMode(windowW, windowH), "Build mode", sf::Style::Titlebar);
    ASSERT_TRUE(f.window.isOpen());
    GuiManager::get().setRenderWindow(f.window);
    GuiManager::get().loadTextures(true);
    SoundManager::loadSoundBuffers();
    SoundManager::setVolume(0.f);
    f.open(save);
    f.window.setPosition({0, 0});

    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            f.frame(sf::milliseconds(20));
    };
    const auto xdo = [&](const std::string& args) {
        EXPECT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
        frames(3);
    };
    const auto moveTo = [&](sf::Vector2i p) {
        // The window stands at the screen's origin, so window pixels are screen pixels.
        xdo("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y));
        EXPECT_EQ(sf::Mouse::getPosition(f.window), p);
    };
    const auto pixelOf = [&](sf::Vector2f map) {
        return LandCamera::mapCoordsToPixel(f.scene->getViewMap(), map, {windowW, windowH});
    };
    const auto tileCentre = [](sf::Vector2i t) { return sf::Vector2f(96.f * t.x + 48.f, 96.f * t.y + 48.f); };
    frames(3);

    // A free stretch of six by three tiles, shown in the middle of the window.
    const TileMapTerrain& tm = f.scene->getTileMap();
    std::optional<sf::Vector2i> free;
    for (int y = 2; y < 40 && !free; ++y)
        for (int x = 2; x < 40 && !free; ++x) {
            bool ok = true;
            for (int dy = -1; dy <= 1 && ok; ++dy)
                for (int dx = 0; dx < 6 && ok; ++dx)
                    ok = tm.canBuildOnIt({x + dx, y + dy});
            if (ok)
                free = sf::Vector2i(x, y);
        }
    ASSERT_TRUE(free);
    sf::View view = f.scene->getViewMap();
    view.setCenter(tileCentre(*free));
    f.scene->setViewMap(view);

    f.scene->launchBuildMode();
    ASSERT_TRUE(client_support::runQueue());
    frames(3);
    Systems::BuildMode& bm = *f.scene->getBuildMode();
    const auto& list = bm.getItemContainer();
    std::optional<sf::Vector2f> beltTile;
    for (const auto& d : list->getListDisplayed())
        if (d.data.getIT()->getTypeEnum() == "BELT")
            beltTile = list->getAbsolutePosition() +
                       gui::Vector2f(d.picText.getPosition().x + 20.f, d.picText.getPosition().y + 20.f);
    ASSERT_TRUE(beltTile) << "no belts in the strip";
    moveTo({static_cast<int>(beltTile->x), static_cast<int>(beltTile->y)});
    xdo("click 1");
    ASSERT_TRUE(bm.getSelectedItem());
    ASSERT_EQ(bm.getSelectedItem()->getIT()->getTypeEnum(), "BELT");
    ASSERT_EQ(bm.getPreviewEntities().size(), 1u);

    // Onto the free row, then the chain: from the arrow handle along the row, one tile at a time.
    bm.updatePreviewEntity(tileCentre(*free));
    ASSERT_TRUE(bm.isArrowBeltPathDisplayed());
    const sf::Vector2f handle = bm.getArrowBeltPath().getPosition();
    const sf::Vector2i handleTile = TileMapTerrain::getCooTileByCooMap(handle);
    moveTo(pixelOf(handle));
    xdo("mousedown 1");
    for (int step = 0; step < 4; ++step)
        for (int k = 1; k <= 4; ++k)
            moveTo(pixelOf(tileCentre(handleTile + sf::Vector2i(step, 0)) + sf::Vector2f(k * 6.f - 12.f, 0.f)));
    xdo("mouseup 1");
    ASSERT_EQ(bm.getPreviewEntities().size(), 5u);
    frames(2);

    // The picture of a chain with its button bar and arrow handle.
    sf::Texture shot;
    ASSERT_TRUE(shot.create(windowW, windowH));
    shot.update(f.window);
    const fs::path out = build_paths::binaryDir() / "snapshots";
    fs::create_directories(out);
    EXPECT_TRUE(shot.copyToImage().saveToFile((out / "buildmode.png").string()));

    const auto validate = bm.getValidateButton();
    ASSERT_TRUE(validate && validate->isEnabled());
    const gui::Vector2f v = validate->getAbsolutePosition() + validate->getSize() / 2.f;
    moveTo({static_cast<int>(v.x), static_cast<int>(v.y)});
    xdo("click 1");
    ASSERT_TRUE(client_support::runQueue());
    frames(2);
    EXPECT_TRUE(host.errors().empty());

    EXPECT_EQ(
        run("echo '" + curlPost(server.process(), jwt, "/map/get_storage") + "' | python3 -c \"" + readStorage + "\""),
        "95\n");
    const fs::path mapBody = local.dir.path() / "get_map.json";
    std::ofstream(mapBody) << json::array({mainLand.x, mainLand.y}).dump();
    const std::string mapReply = curlPost(server.process(), jwt, "/map/get_map", mapBody.string());
    const fs::path mapReplyFile = local.dir.path() / "map_reply.json";
    std::ofstream(mapReplyFile) << mapReply;
    const std::string read = run("python3 -c \"" + std::string(readSave) + "\" < '" + mapReplyFile.string() + "'");
    EXPECT_NE(read.find(" 5"), std::string::npos) << read;
    EXPECT_EQ(read.substr(0, read.find(' ')), "5") << read;
    f.scene->quitBuildMode();
    f.frame(sf::milliseconds(20));
    GameClient::get()->resetForTests();
    SoundManager::release();
    // The GUI's layouts are not recomputed at the process's exit.
    f.window.close();
    GuiManager::get().getGui().setSize(guiSize);
}

} // namespace
