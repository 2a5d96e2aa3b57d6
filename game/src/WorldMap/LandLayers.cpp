/*
 * Draws the lands of the map as one quad whose fragment shader finds the land under a pixel and
 * looks it up in two textures with one texel per land. The first holds colour and presence, the
 * second a bit mask of sides for the world border, the own outlines and the highlighted outlines.
 * build makes the textures and the shader, setOwn and setHighlighted change the flags from which
 * updateEdges recomputes the masks, and draw covers the visible part of the map. Where bands
 * overlap, the highlighted outline wins over the own one, and that over the border.
 */
#include "WorldMap/LandLayers.hpp"

#include "WorldMap/Hex.hpp"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Vertex.hpp>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Passes the vertex position on untransformed, so that the fragment shader gets interpolated map
// coordinates whatever the view is.
const char* const kVertexShader = R"(
#version 120
varying vec2 mapPos;
void main() {
    mapPos = gl_Vertex.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// The land of a point is found as cooMapToCooTile does; its corners as Tile::getCornersPos gives them.
const char* const kFragmentShader = R"(
#version 120
uniform sampler2D lands;
uniform sampler2D edges;
uniform vec2 origin;
uniform vec2 texSize;
uniform float borderHalf;
uniform float outlineHalf;
uniform float highlightAlpha;
uniform vec4 borderColour;
uniform vec4 ownColour;
uniform vec4 highlightedOutline;
uniform vec4 highlightedFill;
varying vec2 mapPos;

const float radius = 64.0;
const float s3 = 1.7320508;
const float apothem = 55.425626;

vec2 landOf(vec2 p) {
    float x = (p.x * s3 / 3.0 - p.y / 3.0) / radius;
    float y = (2.0 / 3.0 * p.y) / radius;
    float q = floor(x + 0.5);
    float r = floor(y + 0.5);
    x -= q;
    y -= r;
    if (abs(x) >= abs(y))
        q += floor(x + 0.5 * y + 0.5);
    else
        r += floor(y + 0.5 * x + 0.5);
    return vec2(q, r);
}

// The distance to one side from its line's distance and the point's offset along it from the side's middle: a
// side is as long as the radius.
float sideDistance(float line, float along) {
    return length(vec2(line, max(abs(along) - radius / 2.0, 0.0)));
}

// Whether one of the three sides (distances d, bit values in `bits` per layer) carries the layer of channel k.
float inBand(vec3 bitsA, vec3 bitsB, vec3 bitsC, vec3 d, float halfWidth, int k) {
    vec3 on = vec3(bitsA[k], bitsB[k], bitsC[k]) * step(d, vec3(halfWidth));
    return max(max(on.x, on.y), on.z);
}

void main() {
    vec2 coo = landOf(mapPos);
    vec2 texel = coo - origin;
    if (texel.x < 0.0 || texel.y < 0.0 || texel.x >= texSize.x || texel.y >= texSize.y)
        discard;
    vec2 uv = (texel + 0.5) / texSize;
    vec4 land = texture2D(lands, uv);
    vec3 masks = floor(texture2D(edges, uv).rgb * 255.0 + 0.5);
    vec2 p = mapPos - radius * vec2(s3 * coo.x + s3 / 2.0 * coo.y, 1.5 * coo.y);
    // Opposite sides pair up: of each pair the one on the pixel's side is the nearer, and only those three can be
    // within a band's reach. Side i faces 60 + 60 i degrees.
    vec3 proj = vec3(dot(p, vec2(0.5, 0.8660254)), dot(p, vec2(-0.5, 0.8660254)), p.x);
    vec3 along = vec3(dot(p, vec2(-0.8660254, 0.5)), dot(p, vec2(-0.8660254, -0.5)), p.y);
    vec3 d = vec3(sideDistance(apothem - abs(proj.x), along.x), sideDistance(apothem - abs(proj.y), along.y),
                  sideDistance(apothem - abs(proj.z), along.z));
    // Bit values of sides 0 or 3, 1 or 4, 5 or 2.
    vec3 bit = mix(vec3(8.0, 16.0, 4.0), vec3(1.0, 2.0, 32.0), step(0.0, proj));
    vec3 bitsA = mod(floor(masks / bit.x), 2.0);
    vec3 bitsB = mod(floor(masks / bit.y), 2.0);
    vec3 bitsC = mod(floor(masks / bit.z), 2.0);
    bool drawn = land.a > 0.25;
    vec4 colour = vec4(land.rgb, 1.0);
    if (land.a > 0.75)
        colour.rgb = mix(colour.rgb, highlightedFill.rgb, highlightAlpha);
    if (inBand(bitsA, bitsB, bitsC, d, borderHalf, 0) > 0.5) {
        colour = borderColour;
        drawn = true;
    }
    if (inBand(bitsA, bitsB, bitsC, d, outlineHalf, 1) > 0.5) {
        colour = ownColour;
        drawn = true;
    }
    if (inBand(bitsA, bitsB, bitsC, d, outlineHalf, 2) > 0.5) {
        colour = highlightedOutline;
        drawn = true;
    }
    if (!drawn)
        discard;
    gl_FragColor = colour;
}
)";

// A land's alpha in the lands' texture; a highlighted land's is 255, no land's 0.
constexpr sf::Uint8 kPresentAlpha = 128;

} // namespace

// The step to the neighbour across side i, in the order the shader expects: side 0 faces 60
// degrees, side 1 faces 120 and so on. Opposite sides are three apart and have opposite steps. The
// bits in the edges' texture follow this order, so changing it means changing the shader too.
const std::array<sf::Vector2i, 6> LandLayers::kAcrossSide{
    sf::Vector2i{0, 1},  sf::Vector2i{-1, 1}, sf::Vector2i{-1, 0},
    sf::Vector2i{0, -1}, sf::Vector2i{1, -1}, sf::Vector2i{1, 0},
};

bool LandLayers::build(const std::unordered_map<sf::Vector2i, Tile>& tiles) {
    // Cleared first, so that an early return leaves nothing for draw to use, even after an earlier
    // successful build.
    m_built = false;
    if (tiles.empty() || !sf::Shader::isAvailable())
        return false;
    // The bounds start at the opposite extremes, so the first land replaces them all; the map
    // isn't empty here.
    sf::Vector2i lo(std::numeric_limits<int>::max(), std::numeric_limits<int>::max());
    sf::Vector2i hi(std::numeric_limits<int>::min(), std::numeric_limits<int>::min());
    sf::Vector2f mapLo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    sf::Vector2f mapHi(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest());
    for (const auto& [coo, tile] : tiles) {
        lo = {std::min(lo.x, coo.x), std::min(lo.y, coo.y)};
        hi = {std::max(hi.x, coo.x), std::max(hi.y, coo.y)};
        const sf::Vector2f centre = hex::landCentre(coo);
        mapLo = {std::min(mapLo.x, centre.x), std::min(mapLo.y, centre.y)};
        mapHi = {std::max(mapHi.x, centre.x), std::max(mapHi.y, centre.y)};
    }
    // One texel of margin each way: the sides of the lands at the edge face texels of no land.
    const std::int64_t width = std::int64_t(hi.x) - lo.x + 3;
    const std::int64_t height = std::int64_t(hi.y) - lo.y + 3;
    const std::int64_t maxSize = sf::Texture::getMaximumSize();
    // The margin's neighbours must stay within int.
    constexpr int kLowest = std::numeric_limits<int>::min() + 2;
    constexpr int kHighest = std::numeric_limits<int>::max() - 2;
    // The margin lies one past the outermost land and updateEdges looks one further, hence the
    // distance of 2 from the ends of int.
    if (width > maxSize || height > maxSize || lo.x < kLowest || lo.y < kLowest || hi.x > kHighest || hi.y > kHighest)
        return false;
    // The textures cover the whole bounding rectangle, so a few lands far apart would need a huge,
    // nearly empty one. The limit grows with the number of lands but never falls below
    // kTexelsFloor.
    if (std::uint64_t(width) * std::uint64_t(height) > std::max(kTexelsFloor, kTexelsPerLand * tiles.size()))
        return false;
    // The lowest land column and row land on texel 1, leaving texel 0 as margin.
    m_origin = {lo.x - 1, lo.y - 1};
    m_size = {static_cast<unsigned>(width), static_cast<unsigned>(height)};
    // A land's hexagon and the widest band past it lie within two radii of its centre.
    const float reach = 2.f * hex::kRadius;
    m_bounds = sf::FloatRect(mapLo.x - reach, mapLo.y - reach, mapHi.x - mapLo.x + 2.f * reach,
                             mapHi.y - mapLo.y + 2.f * reach);

    // Flags from an earlier build are dropped here, so own and highlighted lands must be set again
    // after a build.
    m_flags.assign(std::size_t(m_size.x) * m_size.y, 0);
    std::vector<sf::Uint8> landPixels(m_flags.size() * 4, 0);
    for (const auto& [coo, tile] : tiles) {
        const std::size_t i = index(coo);
        m_flags[i] = Present;
        const sf::Color colour = tile.getStats().color;
        landPixels[4 * i] = colour.r;
        landPixels[4 * i + 1] = colour.g;
        landPixels[4 * i + 2] = colour.b;
        landPixels[4 * i + 3] = kPresentAlpha;
    }
    m_gpu = std::make_unique<Gpu>();
    if (!m_gpu->lands.create(m_size.x, m_size.y) || !m_gpu->edges.create(m_size.x, m_size.y))
        return false;
    // Kept after the upload because updateEdges rewrites the alpha bytes and uploads the pixels
    // again.
    m_landPixels = std::move(landPixels);
    m_gpu->lands.update(m_landPixels.data());
    if (!m_gpu->shader.loadFromMemory(kVertexShader, kFragmentShader))
        return false;
    // The shader refers to the textures without copying them; they sit beside it in the same Gpu
    // and so stay alive with it. The uniforms set here hold until the next build, while
    // outlineHalf and highlightAlpha are set at each draw.
    m_gpu->shader.setUniform("lands", m_gpu->lands);
    m_gpu->shader.setUniform("edges", m_gpu->edges);
    m_gpu->shader.setUniform("origin", sf::Glsl::Vec2(static_cast<float>(m_origin.x), static_cast<float>(m_origin.y)));
    m_gpu->shader.setUniform("texSize", sf::Glsl::Vec2(static_cast<float>(m_size.x), static_cast<float>(m_size.y)));
    m_gpu->shader.setUniform("borderHalf", kWorldBorderWidth / 2.f);
    m_gpu->shader.setUniform("borderColour", sf::Glsl::Vec4(kWorldBorderColour));
    m_gpu->shader.setUniform("ownColour", sf::Glsl::Vec4(kOwnLandOutline));
    m_gpu->shader.setUniform("highlightedOutline", sf::Glsl::Vec4(kHighlightedOutline));
    m_gpu->shader.setUniform("highlightedFill", sf::Glsl::Vec4(kHighlightedFill));
    // Needs the flags, the land pixels and the created textures, so it comes last. The edges'
    // texture has no defined content before it.
    updateEdges();
    m_built = true;
    return true;
}

// Empty flags make setFlag return at once, so setting lands after a reset does nothing until the
// next build.
void LandLayers::reset() {
    m_built = false;
    m_flags.clear();
    m_edgePixels.clear();
    m_landPixels.clear();
}

// Row by row from m_origin. With origin (-3, -1) and width 8, land (-2, 0) is at 1 * 8 + 1 = 9.
// The coordinates must be inside, or the unsigned arithmetic gives a meaningless index.
std::size_t LandLayers::index(sf::Vector2i coo) const {
    return std::size_t(coo.y - m_origin.y) * m_size.x + std::size_t(coo.x - m_origin.x);
}

bool LandLayers::inside(sf::Vector2i coo) const {
    // Subtracted in 64 bits, so coordinates far from the map can't overflow.
    const std::int64_t x = std::int64_t(coo.x) - m_origin.x;
    const std::int64_t y = std::int64_t(coo.y) - m_origin.y;
    return x >= 0 && y >= 0 && x < m_size.x && y < m_size.y;
}

// Replaces the whole set of lands that carry the flag: it is taken off everywhere and then put on
// the given ones. Coordinates without a land are ignored and duplicates do no harm. The other
// flags stay as they were.
void LandLayers::setFlag(Flag flag, const std::vector<sf::Vector2i>& coos) {
    if (m_flags.empty())
        return;
    std::vector<std::uint8_t> flags = m_flags;
    for (std::uint8_t& f : flags)
        f &= static_cast<std::uint8_t>(~flag);
    for (const sf::Vector2i coo : coos)
        if (inside(coo) && (flags[index(coo)] & Present))
            flags[index(coo)] |= flag;
    // The own lands are set again at every zoom step: the texture is made anew only for a change.
    if (flags == m_flags)
        return;
    m_flags = std::move(flags);
    // Without a finished build the flags are still stored, but there are no textures to bring up
    // to date.
    if (m_built)
        updateEdges();
}

void LandLayers::setHighlighted(const std::vector<sf::Vector2i>& coos) {
    setFlag(Highlighted, coos);
}

void LandLayers::setOwn(const std::vector<sf::Vector2i>& coos) {
    setFlag(Own, coos);
}

// Recomputes the side masks and the lands' alpha from m_flags, margin included, and uploads both
// textures. The work is six neighbour lookups per texel, whatever the number of changed lands.
void LandLayers::updateEdges() {
    m_edgePixels.assign(m_flags.size() * 4, 0);
    for (unsigned y = 0; y < m_size.y; ++y)
        for (unsigned x = 0; x < m_size.x; ++x) {
            const sf::Vector2i coo = m_origin + sf::Vector2i(static_cast<int>(x), static_cast<int>(y));
            const std::size_t i = index(coo);
            const std::uint8_t here = m_flags[i];
            sf::Uint8* texel = &m_edgePixels[4 * i];
            for (std::size_t side = 0; side < 6; ++side) {
                const sf::Vector2i next = coo + kAcrossSide[side];
                // Past the margin there is no texel, so the neighbour counts as no land.
                const std::uint8_t there = inside(next) ? m_flags[index(next)] : 0;
                const auto bit = static_cast<sf::Uint8>(1u << side);
                // The border runs where a land meets no land. Both texels get the bit, each for
                // its own side, so the band is drawn on both sides of the line. If the land has
                // bit 1 for side 0, the empty texel across has bit 8 for side 3.
                if ((here & Present) != (there & Present))
                    texel[0] |= bit;
                // One flagged land is enough, so two own lands side by side still have an outline
                // between them.
                if ((here | there) & Own)
                    texel[1] |= bit;
                if ((here | there) & Highlighted)
                    texel[2] |= bit;
            }
            // The shader tells the three values apart at 0.25 and 0.75: 128 reads as about 0.5,
            // 255 as 1.
            m_landPixels[4 * i + 3] = (here & Highlighted) ? 255 : (here & Present) ? kPresentAlpha : 0;
        }
    m_gpu->edges.update(m_edgePixels.data());
    m_gpu->lands.update(m_landPixels.data());
}

// To be asked before draw, which doesn't check the width itself. For a radius of 64 the half width
// must stay below about 55.4, so an outline of 110 passes and one of 112 doesn't.
bool LandLayers::canDraw(float outlineWidth) const {
    // A pixel looks at the three sides of its land on its side of the centre: the others lie an apothem away.
    return m_built && std::max(outlineWidth, kWorldBorderWidth) / 2.f < hex::kRadius * 0.8660254f;
}

void LandLayers::draw(sf::RenderTarget& target, const sf::FloatRect& area, sf::Uint8 highlightAlpha,
                      float outlineWidth) {
    sf::FloatRect quad;
    // intersects also fills quad with the shared part, so pixels away from the lands never run the
    // shader.
    if (!m_built || !area.intersects(m_bounds, quad))
        return;
    m_gpu->shader.setUniform("outlineHalf", outlineWidth / 2.f);
    m_gpu->shader.setUniform("highlightAlpha", static_cast<float>(highlightAlpha) / 255.f);
    const sf::Vertex corners[4] = {
        sf::Vertex({quad.left, quad.top}),
        sf::Vertex({quad.left + quad.width, quad.top}),
        sf::Vertex({quad.left, quad.top + quad.height}),
        sf::Vertex({quad.left + quad.width, quad.top + quad.height}),
    };
    // No blending: a pixel the shader writes replaces what was there, and a discarded one keeps
    // it. The states hold no transform, so the corners reach the shader as map coordinates.
    sf::RenderStates states(sf::BlendNone);
    states.shader = &m_gpu->shader;
    target.draw(corners, 4, sf::TriangleStrip, states);
}
