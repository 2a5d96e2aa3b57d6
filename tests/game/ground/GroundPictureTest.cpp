// The ground drawn for real under Xvfb: a 12 x 8 map of all six kinds into an off-screen target, written to
// build/snapshots/ground.png for a person to look at, and checked where the answer is certain.

#include "Core/TextureLoader/TextureLoader.hpp"
#include "Map/GroundVertices.hpp"
#include "Map/TileMapTerrain.hpp"
#include "Map/TileSize.hpp"
#include "Utils/BuildPaths.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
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

namespace {

// One frame of the ground through `view` over a cleared target of `clear`.
sf::Image groundFrame(TileMapTerrain& tm, sf::RenderTexture& target, const sf::View& view, sf::Color clear) {
    target.setView(view);
    tm.resizedEventHandler(view);
    target.clear(clear);
    target.draw(tm);
    target.display();
    return target.getTexture().copyToImage();
}

// Inside the map the background is left out: the tiles must then cover every pixel, whatever lies under them.
// A view reaching past an edge by a few pixels, or turned, still gets the background there.
TEST(GroundPicture, ViewsInsideTheMapShowOnlyTilesAndViewsPastAnEdgeTheBackground) {
    RealTextures real;
    TileMapTerrain tm;
    tm.loadFromJson(groundSave());
    const sf::Vector2f size = tm.getFullSize();
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(400, 300));
    const auto countOf = [](const sf::Image& image, sf::Color colour) {
        std::size_t n = 0;
        for (unsigned y = 0; y < image.getSize().y; ++y)
            for (unsigned x = 0; x < image.getSize().x; ++x)
                n += image.getPixel(x, y) == colour ? 1 : 0;
        return n;
    };
    // The frame's lines reach 10 map pixels past each edge: the views past an edge go further.
    const struct {
        const char* name;
        sf::View view;
    } cases[] = {
        {"the top left corner, one map pixel a pixel", sf::View(sf::FloatRect(0.f, 0.f, 400.f, 300.f))},
        {"the bottom right corner, zoomed in", sf::View(sf::FloatRect(size.x - 200.f, size.y - 150.f, 200.f, 150.f))},
        {"the map's whole height, zoomed out", sf::View(sf::FloatRect(64.f, 0.f, 1024.f, 768.f))},
        {"15 pixels past the left edge", sf::View(sf::FloatRect(-15.f, 0.f, 400.f, 300.f))},
        {"15 pixels past the bottom edge", sf::View(sf::FloatRect(0.f, size.y - 285.f, 400.f, 300.f))},
        {"30 pixels past the right edge", sf::View(sf::FloatRect(size.x - 370.f, 200.f, 400.f, 300.f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const sf::Image overMagenta = groundFrame(tm, target, c.view, sf::Color::Magenta);
        const sf::Image overCyan = groundFrame(tm, target, c.view, sf::Color::Cyan);
        EXPECT_EQ(countOf(overMagenta, sf::Color::Magenta), 0u);
        EXPECT_EQ(countOf(overCyan, sf::Color::Cyan), 0u);
        std::size_t differ = 0;
        for (unsigned y = 0; y < overMagenta.getSize().y; ++y)
            for (unsigned x = 0; x < overMagenta.getSize().x; ++x)
                differ += overMagenta.getPixel(x, y) != overCyan.getPixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0u) << "what lies under the ground shows through";
    }
    // A turned view inside the map: its corners reach past the view's own rectangle.
    sf::View turned(size / 2.f, {300.f, 225.f});
    turned.setRotation(30.f);
    EXPECT_EQ(countOf(groundFrame(tm, target, turned, sf::Color::Magenta), sf::Color::Magenta), 0u);
}

// A frame draws, of each row in view, the column blocks in view with a margin for the border pieces: a narrow view
// must show exactly what the whole map's frame shows there, at block edges and at the map's sides alike.
TEST(GroundPicture, ANarrowViewShowsWhatTheWholeMapsFrameShowsThere) {
    RealTextures real;
    const char kinds[] = {'W', 'P', 'D', 'G', 'S', 'T'};
    nlohmann::json tiles = nlohmann::json::array();
    constexpr int cols = 40;
    constexpr int nbRows = 6;
    for (int r = 0; r < nbRows; ++r)
        for (int c = 0; c < cols; ++c) {
            const char k = kinds[static_cast<std::size_t>((c / 3 + r / 2 + (c * r) % 5) % 6)];
            tiles.push_back(k == 'W'   ? "Water"
                            : k == 'P' ? "Polar"
                            : k == 'D' ? "Dirt"
                            : k == 'G' ? "Grass"
                            : k == 'S' ? "Sand"
                                       : "Stone");
        }
    TileMapTerrain tm;
    tm.loadFromJson({{"nb_col", cols}, {"nb_row", nbRows}, {"tiles", tiles}});
    const sf::Vector2f size = tm.getFullSize();
    sf::RenderTexture whole;
    ASSERT_TRUE(whole.create(static_cast<unsigned>(size.x), static_cast<unsigned>(size.y)));
    const sf::Image all = groundFrame(tm, whole, sf::View(sf::FloatRect({0.f, 0.f}, size)), sf::Color::Magenta);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(300, 200));
    // Left edges in map pixels: the map's left side, on and beside the edges of the column blocks, the right side.
    const float edge = static_cast<float>(GroundVertices::columnBlock) * tilePx;
    for (const float left : {0.f, edge - 250.f, edge, edge + 20.f, 2.f * edge - 10.f, size.x - 300.f}) {
        SCOPED_TRACE(left);
        const sf::Image part =
            groundFrame(tm, target, sf::View(sf::FloatRect(left, 200.f, 300.f, 200.f)), sf::Color::Magenta);
        int largest = 0;
        for (unsigned y = 0; y < 200; ++y)
            for (unsigned x = 0; x < 300; ++x) {
                const sf::Color a = part.getPixel(x, y);
                const sf::Color b = all.getPixel(static_cast<unsigned>(left) + x, 200 + y);
                largest = std::max({largest, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(largest, 1);
    }
}

} // namespace
