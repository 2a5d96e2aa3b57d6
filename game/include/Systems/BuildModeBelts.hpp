#pragma once

// Belt rules of build mode that read the land: how the rotate button turns a preview, and which entity a click
// selects when it lands on a belt.

#include "Scenes/LandCore.hpp"

#include <SFML/System/Vector2.hpp>
#include <ecs/entity.hpp>

#include <vector>

namespace Systems::BuildModeBelts {

// Turns the preview as its rotate button does. A plain belt jumps to the next orientation, clockwise, that links
// it to a neighbouring belt (a built one, or `previousPreview`, the chain's previous belt, which stands in no
// tile of the map); with no such orientation it turns one step; when its current orientation is the only linking
// one it stays. Every other kind with an orientation turns one step.
void rotatePreview(LandCore& land, ecs::entity preview, ecs::entity previousPreview);

// Orients the newest preview, the last of `previews`, created for the pointer's tile t, and the belt before it:
// the chain's previous belt turns toward t (its input moving to the other side when t lies behind it, or taken
// from the belt before it in a longer chain); a new belt continues the previous one straight, an underground one
// alternating entry and exit. A lone preview follows `lastPlaced` when that is still valid: a belt continues it,
// another oriented kind copies its orientation. Returns the previous preview when it was turned, else null.
ecs::entity orientNewPreview(LandCore& land, const std::vector<ecs::entity>& previews, ecs::entity lastPlaced,
                             sf::Vector2i t);

// What a click on the built entity `hit` selects, given the current selection, which it may change: on a belt of
// a longer path not yet selected in any way, the whole path; on a belt whose path is selected, the path leaves
// the selection and the belt alone is picked. `hit` otherwise.
ecs::entity entityToSelect(const ecs::registry& reg, ecs::entity hit, std::vector<ecs::entity>& selected);

} // namespace Systems::BuildModeBelts
