#pragma once

// Whether an inserter may link the building under a drag's start tile to the one under its end tile, checked in
// two passes around the creation of the inserter's preview: the pair of buildings first, then, with the preview
// (whose quality sets the reach), the distance, the belt ends and the links already there. Refusals come in the
// order they are tested; each has the text the player is shown.

#include "Scenes/LandCore.hpp"

#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>

#include <optional>
#include <string>

namespace Systems::InserterPlacement {

enum class Refusal {
    SameBuilding,
    NoProcessing,
    TooFar,
    FromMiddleOfPath,
    ToMiddleOfPath,
    SameBeltPath,
    // The loader drops every inserter touching a loop, so a paid one would vanish at the next load.
    CircularBeltPath,
    AlreadyLinked,
};

struct Refused {
    Refusal refusal;
    // The inserter's reach, for TooFar.
    unsigned int maxDistance = 0;
};

// The translated text: the TooFar text is followed by a space and the reach in decimal digits.
std::string describe(const Refused& refused);

enum class PairResult {
    // Nothing stands on the end tile: no message, no preview.
    NoEnd,
    Refused,
    Accepted,
};

struct PairCheck {
    PairResult result = PairResult::NoEnd;
    std::optional<Refused> refused;
};

// The two buildings: something on the end tile, two different entities, both with C_Processing.
PairCheck checkPair(const LandCore& land, sf::Vector2i startTile, sf::Vector2i endTile);

// The rest, once the pair is accepted and `inserter` (an unbuilt inserter entity) is made: reach, belt ends, a
// loop, and an inserter already linking the tiles in either direction. Empty when the inserter may be built.
std::optional<Refused> checkLink(const LandCore& land, sf::Vector2i startTile, sf::Vector2i endTile,
                                 ecs::entity inserter);

} // namespace Systems::InserterPlacement
