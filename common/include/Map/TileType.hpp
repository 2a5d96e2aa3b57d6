#pragma once

// Ground kinds of a land's tiles and their descriptors.

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <string>

enum class TileEnum : int { WATER = 0, POLAR = 1, DIRT = 2, GRASS = 3, SAND = 4, STONE = 5 };
inline constexpr std::array<TileEnum, 6> allTiles{TileEnum::WATER, TileEnum::POLAR, TileEnum::DIRT,
                                                  TileEnum::GRASS, TileEnum::SAND,  TileEnum::STONE};

// "Water", "Polar", ...; an unknown value writes "Water", an unknown node reads as WATER.
void to_json(nlohmann::json& j, const TileEnum& e);
void from_json(const nlohmann::json& j, TileEnum& e);

class TileType {
public:
    TileType(TileEnum typeEnum, std::string idTr, unsigned int indexTextureGui, bool isBuildable);

    TileEnum getTypeEnum() const { return m_typeEnum; }
    std::string getIdTr() const { return m_idTr; }
    unsigned int getIndexTextureGui() const { return m_indexTextureGui; }
    bool isBuildable() const { return m_isBuildable; }

private:
    TileEnum m_typeEnum;
    std::string m_idTr;
    unsigned int m_indexTextureGui;
    bool m_isBuildable;
};
