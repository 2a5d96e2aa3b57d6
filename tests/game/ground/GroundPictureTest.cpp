// The ground drawn for real under Xvfb: a 12 x 8 map of all six kinds into an off-screen target, written to
// build/snapshots/ground.png for a person to look at, and checked where the answer is certain.

#include "Core/TextureLoader/TextureLoader.hpp"
#include "Map/TileMapTerrain.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The picture needs real textures: leaves the cache's headless mode for the test and restores it after.
class RealTextures {
public:
    RealTextures() : m_wasHeadless(TextureLoader::get().isHeadless()) {
        if (m_wasHeadless)
            TextureLoader::get().free();
    }
    ~RealTextures() {
        if (m_wasHeadless) {
            TextureLoader::get().free();
            TextureLoader::get().setHeadless(true);
            TextureLoader::get().loadTextureItems();
        }
    }
    RealTextures(const RealTextures&) = delete;
    RealTextures& operator=(const RealTextures&) = delete;

private:
    bool m_wasHeadless;
};

// W water, P polar, D dirt, G grass, S sand, T stone.
const std::vector<std::string> rows = {
    "GGGGWWWWTTTT", //
    "GGGGWWWWTTTT", //
    "GGDDDWWTTSTT", //
    "GGDDDWWTTTTT", //
    "PPPGGGGSSSTT", //
    "PPPGWGGSSSTT", //
    "PPPGGGGDDDDT", //
    "PPPPGGGDDDDW", //
};

nlohmann::json groundSave() {
    nlohmann::json tiles = nlohmann::json::array();
    for (const std::string& row : rows)
        for (const char c : row)
            tiles.push_back(c == 'W'   ? "Water"
                            : c == 'P' ? "Polar"
                            : c == 'D' ? "Dirt"
                            : c == 'G' ? "Grass"
                            : c == 'S' ? "Sand"
                                       : "Stone");
    return {{"nb_col", rows[0].size()}, {"nb_row", rows.size()}, {"tiles", tiles}};
}

TEST(GroundPicture, SixKindsWithFadedBordersFrameAndBackground) {
    RealTextures real;
    TileMapTerrain tm;
    tm.loadFromJson(groundSave());
    ASSERT_NE(getHandlerTexture(tm.getLayers()[0].tileHandler), nullptr);
    const sf::Vector2f size = tm.getFullSize();
    ASSERT_EQ(size, sf::Vector2f(1152.f, 768.f));

    // The map with a margin of 100 map pixels, one screen pixel per map pixel.
    const float margin = 100.f;
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(static_cast<unsigned>(size.x + 2 * margin), static_cast<unsigned>(size.y + 2 * margin)));
    const sf::View view(size / 2.f, size + sf::Vector2f(2 * margin, 2 * margin));
    target.setView(view);
    tm.resizedEventHandler(view);
    tm.updateRPS(sf::Time::Zero, sf::seconds(1.f));
    target.clear(sf::Color::Magenta);
    target.draw(tm);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();

    const fs::path dir = build_paths::binaryDir() / "snapshots";
    fs::create_directories(dir);
    ASSERT_TRUE(image.saveToFile((dir / "ground.png").string()));

    const auto at = [&](sf::Vector2f map) {
        const sf::Vector2i px = target.mapCoordsToPixel(map);
        return image.getPixel(static_cast<unsigned>(px.x), static_cast<unsigned>(px.y));
    };
    // The frame's outer half, just outside each edge.
    for (const sf::Vector2f p : {sf::Vector2f(size.x / 2.f, -5.f), sf::Vector2f(size.x + 5.f, size.y / 2.f),
                                 sf::Vector2f(size.x / 2.f, size.y + 5.f), sf::Vector2f(-5.f, size.y / 2.f)})
        EXPECT_EQ(at(p), sf::Color(0, 100, 0)) << p.x << ", " << p.y;
    // The background covers the whole margin: nothing of the clear colour is left.
    for (unsigned y = 0; y < image.getSize().y; y += 7)
        for (unsigned x = 0; x < image.getSize().x; x += 7)
            ASSERT_NE(image.getPixel(x, y), sf::Color::Magenta) << x << ", " << y;
    // Inside the map the ground, not the frame.
    EXPECT_NE(at({48.f, 48.f}), sf::Color(0, 100, 0));
    EXPECT_NE(at({48.f, 5.f}), sf::Color(0, 100, 0));
}

} // namespace
