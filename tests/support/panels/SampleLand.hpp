#pragma once

// The land of the windows' pictures: a chest with seven kinds of items (one skinned, one gold), an assembling
// machine past half its batch with one input short, a furnace holding exactly a batch's energy, a quality
// improver with a waiting item, a drill on ore, a belt path, two inserters, an assembling machine with a skin and
// a dye, and a gold warehouse. The buildings are several tiles each: the land is 40 x 10 tiles.

#include "panels/PanelsScene.hpp"

#include "land/LandFixture.hpp"

#include <SFML/System/Vector2.hpp>

#include <vector>

namespace panels_support {

// The anchor tile of each building.
struct SampleTiles {
    sf::Vector2i chest{1, 8};
    sf::Vector2i secondChest{3, 8};
    sf::Vector2i assembler{0, 0};
    sf::Vector2i furnace{6, 0};
    sf::Vector2i improver{11, 0};
    sf::Vector2i drill{21, 0};
    sf::Vector2i warehouse{29, 0};
    sf::Vector2i customized{34, 0};
};

inline constexpr int sampleWidth = 40;
inline constexpr int sampleHeight = 10;

// Builds the sample on a land of sampleWidth x sampleHeight tiles.
SampleTiles buildSampleLand(land_support::LandFixture& land);
// The cloud storage the pictures show, answered to every storage request from now on.
std::vector<Stack> sampleStorage();
void answerSampleStorage(client_support::ScriptedClient& client);

} // namespace panels_support
