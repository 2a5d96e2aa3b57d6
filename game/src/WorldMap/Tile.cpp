/*
 * Holds one land of the map: its stats read from JSON, its hexagon's geometry and its two icons,
 * one for the biome and one for the owner. The icons go from invisible through appearing to
 * visible; makeIconAppearing starts this, updateAnim carries it on and drawIcons draws them unless
 * they are invisible. Positions come from hex::landCentre, which LandLayers uses as well.
 */
#include "WorldMap/Tile.hpp"

#include "Network/Reply.hpp"
#include "WorldMap/Hex.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

void attach(sf::Sprite& sprite, const TileIcon& icon) {
    // Without a texture the sprite still gets its rectangle and origin, so its bounds follow the
    // icon's size.
    if (icon.texture)
        sprite.setTexture(*icon.texture);
    sprite.setTextureRect(sf::IntRect(0, 0, static_cast<int>(icon.size.x), static_cast<int>(icon.size.y)));
    sprite.setOrigin(static_cast<float>(icon.size.x / 2), static_cast<float>(icon.size.y / 2));
}

// A zero side gives 0: an icon without picture is drawn at scale (0, 0).
float fit(float side, sf::FloatRect bounds) {
    if (bounds.width <= 0.f || bounds.height <= 0.f)
        return 0.f;
    // The smaller ratio keeps the proportions and fits both sides: 128 x 256 in a side of 64 gives
    // 0.25.
    return std::min(side / bounds.width, side / bounds.height);
}

} // namespace

// Fills the stats field by field, so a throw part way leaves those already read in place.
void from_json(const nlohmann::json& j, LandStats& ls) {
    const nlohmann::json& shape = Reply::array(j, "size_tile");
    if (shape.size() != 2)
        throw Reply::Malformed("\"size_tile\" is not two integers");
    ls.shape = {Reply::asU32(Reply::at(shape, 0), "size_tile"), Reply::asU32(Reply::at(shape, 1), "size_tile")};
    ls.resources.clear();
    for (const auto& [name, count] : Reply::object(j, "resources").items()) {
        PresetEntity entity;
        try {
            // The name is wrapped in JSON because the entity's reader takes a JSON value. Its
            // invalid_argument becomes Malformed, like the other errors raised here.
            from_json(nlohmann::json(name), entity);
        } catch (const std::invalid_argument& e) {
            throw Reply::Malformed(e.what());
        }
        ls.resources[entity] = Reply::asU32(count, "resources");
    }
    ls.buildingAreaPercentage = Reply::u32(j, "building_area");
    ls.biome = nlohmann::json(Reply::text(j, "biome")).get<BiomeEnum>();
    const nlohmann::json& color = Reply::array(j, "color");
    if (color.size() != 3)
        throw Reply::Malformed("\"color\" is not three integers");
    const auto byte = [&](std::size_t i) {
        // Keeps the low byte, so 300 becomes 44 rather than an error.
        return static_cast<sf::Uint8>(Reply::asU32(Reply::at(color, i), "color") & 0xFFu);
    };
    ls.color = sf::Color(byte(0), byte(1), byte(2), 255);
    ls.basePrice = Reply::u64(j, "base_price");
}

Tile::Tile(sf::Vector2i cooTile, std::optional<std::string> ownerPseudo, const LandStats& landStats,
           const TileIcon& textureBiome, const TileIcon& textureOwned)
    : m_cooTile(cooTile), m_stats(landStats), m_ownerPseudo(std::move(ownerPseudo)) {
    attach(m_spriteBiome, textureBiome);
    const float ratio = fit(radius, m_spriteBiome.getLocalBounds());
    m_objScale = {ratio, ratio};
    m_spriteBiome.setScale(m_objScale);
    m_spriteBiome.setPosition(getCenterPos());
    // Comes after m_ownerPseudo is set, since a land without an owner's pseudo starts with the
    // for-sale icon.
    setOwnerIcon(m_ownerPseudo ? OwnerIcon::OtherPlayer : OwnerIcon::ForSale, textureOwned);
}

void Tile::setOwnerIcon(OwnerIcon kind, const TileIcon& icon) {
    m_ownerIcon = kind;
    // The sprite is made anew so that nothing of the old icon remains, but its scale is carried
    // over, as udpateIconOwnerSize may not run again before the next draw.
    const sf::Vector2f scale = m_spriteOwner.getScale();
    m_spriteOwner = sf::Sprite();
    attach(m_spriteOwner, icon);
    m_spriteOwner.setScale(scale);
    m_spriteOwner.setPosition(getCenterPos() + sf::Vector2f(0.f, -32.f));
}

sf::Vector2f Tile::getCenterPos() const {
    return hex::landCentre(m_cooTile);
}

std::vector<sf::Vector2f> Tile::getCornersPos() const {
    const sf::Vector2f centre = getCenterPos();
    std::vector<sf::Vector2f> corners;
    corners.reserve(6);
    for (int i = 0; i < 6; ++i) {
        // Corners lie at 30, 90 and so on up to 330 degrees, so corner i and the next one bound
        // the side facing 60 + 60 i degrees.
        const float angle = static_cast<float>(30 + 60 * i) * 0.01745329f;
        corners.push_back(centre + radius * sf::Vector2f(std::cos(angle), std::sin(angle)));
    }
    return corners;
}

void Tile::appendFill(sf::VertexArray& array, const std::vector<sf::Vector2f>& corners, sf::Color color) {
    // A fan around corner 0: six corners give four triangles, 12 vertices, and fewer than three
    // give none. The array must therefore be drawn as separate triangles.
    for (std::size_t i = 1; i + 1 < corners.size(); ++i)
        for (const std::size_t k : {std::size_t(0), i, i + 1})
            array.append(sf::Vertex(corners[k], color));
}

// Runs from 0 to 1 and overshoots on the way: 0.15 gives about 1.35. The ends are returned
// directly, so the animation finishes at exactly 1.
float Tile::elasticEase(float x) {
    if (x <= 0.f)
        return 0.f;
    if (x >= 1.f)
        return 1.f;
    const double c = 2.0943952f;
    const double xd = x;
    return static_cast<float>(std::pow(2.0, -10.0 * xd) * std::sin((10.0 * xd - 0.75) * c) + 1.0);
}

void Tile::updateAnim(sf::Time elapsedTime) {
    if (m_animStatus != AnimStatus::Appearing)
        return;
    sf::Vector2f scale(0.f, 0.f);
    // The scale is taken before the time moves on, so the first step after makeIconAppearing gives
    // 0. The check also keeps a full time of zero out of the division.
    if (m_currentTimeAnim < m_fullTimeAnim) {
        scale = m_objScale * elasticEase(m_currentTimeAnim / m_fullTimeAnim);
        m_currentTimeAnim += elapsedTime;
    }
    if (m_currentTimeAnim >= m_fullTimeAnim) {
        m_animStatus = AnimStatus::Visible;
        // The step that reaches the full time sets the exact final scale instead of the eased one.
        scale = m_objScale;
    }
    m_spriteBiome.setScale(scale);
}

void Tile::udpateIconOwnerSize(float pixelToCoords) {
    // The side grows with pixelToCoords, which keeps the icon's size on screen steady, up to 83.2
    // map units, reached at a factor of 1.95.
    const float side = std::min(83.2f, 42.666668f * pixelToCoords);
    const float s = fit(side, m_spriteOwner.getLocalBounds());
    m_spriteOwner.setScale(s, s);
}

void Tile::drawIcons(sf::RenderTarget& target) const {
    if (m_animStatus == AnimStatus::Invisible)
        return;
    target.draw(m_spriteBiome);
    target.draw(m_spriteOwner);
}

void Tile::makeIconAppearing() {
    // A repeated call while the icons are appearing or visible doesn't restart the animation;
    // makeIconInvisible has to come first.
    if (m_animStatus != AnimStatus::Invisible)
        return;
    m_animStatus = AnimStatus::Appearing;
    m_currentTimeAnim = sf::Time::Zero;
}

void Tile::makeIconInvisible() {
    m_animStatus = AnimStatus::Invisible;
}
