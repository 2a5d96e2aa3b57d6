#pragma once

// One land of the world map: coordinates, statistics, owner, and its two icons (a biome icon that springs
// in when the map is zoomed in, and an owner icon above it). Copies share the icon textures, which the world
// map owns; without a display the sprites have a texture rectangle of the image's size and no texture.

#include "DataEntity/EntityType.hpp"
#include "WorldMap/Biome.hpp"

#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct LandStats {
    sf::Vector2u shape;
    std::unordered_map<PresetEntity, std::uint32_t> resources;
    std::uint32_t buildingAreaPercentage = 0;
    BiomeEnum biome = BiomeEnum::Ocean;
    sf::Color color;
    std::uint64_t basePrice = 0;
};

// Every key present with its JSON type and width; throws Reply::Malformed otherwise. An unknown biome is
// Ocean, a colour keeps its low 8 bits.
void from_json(const nlohmann::json& j, LandStats& ls);

// An icon picture: the texture (null without a display) and the image's size.
struct TileIcon {
    const sf::Texture* texture = nullptr;
    sf::Vector2u size;
};

class Tile {
public:
    enum class AnimStatus { Invisible = 0, Appearing = 1, Visible = 2 };
    // Which of the world map's three owner icons the land shows.
    enum class OwnerIcon { ForSale, OtherPlayer, SignedInPlayer };

    static constexpr float radius = 64.f;
    // A land's fill: a fan of four triangles from its first corner. It covers the pixels the six triangles about
    // the centre cover, as both share the hexagon's sides, with a third fewer triangles to set up.
    static constexpr std::size_t kFillVertices = 12;

    Tile(sf::Vector2i cooTile, std::optional<std::string> ownerPseudo, const LandStats& landStats,
         const TileIcon& textureBiome, const TileIcon& textureOwned);

    sf::Vector2i getCooTile() const { return m_cooTile; }
    const LandStats& getStats() const { return m_stats; }
    const std::optional<std::string>& getOwnerPseudo() const { return m_ownerPseudo; }
    sf::Vector2f getCenterPos() const;
    std::vector<sf::Vector2f> getCornersPos() const;
    // Appends the fill of the hexagon of these six corners.
    static void appendFill(sf::VertexArray& array, const std::vector<sf::Vector2f>& corners, sf::Color color);

    void updateAnim(sf::Time elapsedTime);
    void udpateIconOwnerSize(float pixelToCoords);
    void drawIcons(sf::RenderTarget& target) const;
    void makeIconAppearing();
    void makeIconInvisible();
    // Chosen at load, and again when another player signs in; the size follows at the next
    // udpateIconOwnerSize.
    void setOwnerIcon(OwnerIcon kind, const TileIcon& icon);
    OwnerIcon getOwnerIcon() const { return m_ownerIcon; }

    AnimStatus getAnimStatus() const { return m_animStatus; }
    const sf::Sprite& getSpriteBiome() const { return m_spriteBiome; }
    const sf::Sprite& getSpriteOwner() const { return m_spriteOwner; }
    sf::Vector2f getObjScale() const { return m_objScale; }

    // The elastic ease-out of the biome icon's appearance, x in [0, 1].
    static float elasticEase(float x);

private:
    sf::Vector2i m_cooTile;
    LandStats m_stats;
    std::optional<std::string> m_ownerPseudo;
    OwnerIcon m_ownerIcon = OwnerIcon::ForSale;
    AnimStatus m_animStatus = AnimStatus::Invisible;
    sf::Vector2f m_objScale;
    sf::Time m_fullTimeAnim = sf::seconds(2.f);
    sf::Time m_currentTimeAnim;
    sf::Sprite m_spriteBiome;
    sf::Sprite m_spriteOwner;
};
