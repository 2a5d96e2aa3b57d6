#pragma once

// Place of an entity on the tile grid: its reference tile and its footprint turned to its orientation.
// The scene is held through a reference_wrapper so that the component stays assignable (the registry removes
// components by moving the others).

#include "DataEntity/GeometryInfo.hpp"

#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <vector>

class LandCore;

class C_Tileable {
public:
    C_Tileable(std::shared_ptr<const TileableInfo> tileableInfo, ecs::entity entity,
               std::reference_wrapper<LandCore> sc);

    void setOrientation(Orientation orientation);
    const std::shared_ptr<const TileableInfo>& getTileableInfo() const { return m_tileableInfo; }
    const TileSheet& getTileSheet() const { return m_currentTileSheet; }
    void setPosTile(sf::Vector2i posTile) { m_posTile = posTile; }
    sf::Vector2i getPosTile() const { return m_posTile; }
    // Reference tile plus each footprint offset, in footprint order.
    std::vector<sf::Vector2i> getAbsoluteCooTiles() const;
    sf::Vector2f getPosCooMap() const;
    sf::Vector2i getRelativeCooTile(sf::Vector2i absolute) const { return absolute - m_posTile; }
    // 4-neighbours of the footprint outside it, each once: left, right, top, bottom of each offset in turn.
    std::vector<sf::Vector2i> getTilesAround() const;

    // {"pos_tile": [x, y]}: the reference tile only; the footprint follows from the kind and the orientation.
    void saveToJson(nlohmann::json& j) const;
    void loadFromJson(const nlohmann::json& j);

private:
    std::reference_wrapper<LandCore> m_sc;
    ecs::entity m_entity;
    std::shared_ptr<const TileableInfo> m_tileableInfo;
    TileSheet m_currentTileSheet;
    sf::Vector2i m_posTile;
};
