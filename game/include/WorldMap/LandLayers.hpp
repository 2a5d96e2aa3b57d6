#pragma once

// The world map's lands in one shader pass: their fills, the highlighted lands' pulse, the world's border and the
// outlines of the player's and of the highlighted lands. A quad covers what the view shows; each of its pixels finds
// its land in a texture of the lands (colour, kind) and measures its distance to the six sides of that land, whose
// texel says which of them carry the border or an outline. It draws the pixels the per-land triangles draw (bands
// with round joins, the same colours in the same order) at a cost set by the pixels rather than by the lands: a
// software renderer pays for every triangle.
//
// Main thread, with a GL context. Without shaders, for a world wider than a texture, or for lands so spread out that
// the rectangle they span holds more than kTexelsPerLand texels a land (past kTexelsFloor), nothing is built and the
// world map draws its triangles: the textures, and their copies at every zoom step, cost what the lands' number does.

#include "Utils/MyHash.hpp"
#include "WorldMap/Tile.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/System/Vector2.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

// The colours of the world map's layers, shared by both ways of drawing them.
inline const sf::Color kWorldBorderColour(80, 35, 10, 255);
inline const sf::Color kOwnLandOutline(0, 255, 0, 255);
inline const sf::Color kHighlightedOutline(255, 60, 60, 255);
inline const sf::Color kHighlightedFill(255, 255, 0, 255);
// The world's border: a band this wide (map pixels) over every side between a land and no land.
inline constexpr float kWorldBorderWidth = 21.333334f;

class LandLayers {
public:
    // The neighbour across each side i of a land, the side from corner i (at 30 + 60 i degrees) to corner i + 1.
    static const std::array<sf::Vector2i, 6> kAcrossSide;
    // A world of n lands is built when the lands' rectangle, its margin included, holds at most
    // max(kTexelsFloor, kTexelsPerLand x n) texels.
    static constexpr std::uint64_t kTexelsPerLand = 16;
    static constexpr std::uint64_t kTexelsFloor = 64 * 64;

    // Replaces what was built. False, with nothing built, when shaders are missing or the lands do not fit a texture.
    bool build(const std::unordered_map<sf::Vector2i, Tile>& tiles);
    // Nothing built, nothing drawn.
    void reset();
    bool isBuilt() const { return m_built; }
    // Lands that are not on the map are left out.
    void setHighlighted(const std::vector<sf::Vector2i>& coos);
    void setOwn(const std::vector<sf::Vector2i>& coos);
    // Whether outlines of this width (map pixels) are within reach of the pass: a pixel looks at its own land's
    // sides only, so an outline must stay within the land's neighbours.
    bool canDraw(float outlineWidth) const;
    // The part of the lands within `area` (map pixels, the target's view set), the highlights at `highlightAlpha`.
    void draw(sf::RenderTarget& target, const sf::FloatRect& area, sf::Uint8 highlightAlpha, float outlineWidth);

private:
    enum Flag : std::uint8_t { Present = 1, Own = 2, Highlighted = 4 };

    std::size_t index(sf::Vector2i coo) const;
    bool inside(sf::Vector2i coo) const;
    void setFlag(Flag flag, const std::vector<sf::Vector2i>& coos);
    // The side masks of every texel from the flags, then the edge texture.
    void updateEdges();

    bool m_built = false;
    // The texel (0, 0) is the land at m_origin; a margin of one texel of no land surrounds the lands.
    sf::Vector2i m_origin;
    sf::Vector2u m_size;
    sf::FloatRect m_bounds;
    std::vector<std::uint8_t> m_flags;
    std::vector<sf::Uint8> m_landPixels;
    std::vector<sf::Uint8> m_edgePixels;
    // Made by build only: a texture needs a GL context, which a world map without a display never has.
    struct Gpu {
        // RGB the land's colour, A 0 where there is no land, 255 for a highlighted land, 128 for another.
        sf::Texture lands;
        // R the border's sides, G the own outline's, B the highlighted outline's (bit i side i).
        sf::Texture edges;
        sf::Shader shader;
    };
    std::unique_ptr<Gpu> m_gpu;
};
