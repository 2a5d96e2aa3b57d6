#pragma once

// Belt rules of build mode that read the land: how the rotate button turns a preview, and which entity a click
// selects when it lands on a belt.

#include "Scenes/LandCore.hpp"

#include <ecs/entity.hpp>

#include <vector>

namespace Systems::BuildModeBelts {

// Turns the preview as its rotate button does. A plain belt jumps to the next orientation, clockwise, that links
// it to a neighbouring belt (a built one, or `previousPreview`, the chain's previous belt, which stands in no
// tile of the map); with no such orientation it turns one step; when its current orientation is the only linking
// one it stays. Every other kind with an orientation turns one step.
void rotatePreview(LandCore& land, ecs::entity preview, ecs::entity previousPreview);

// What a click on the built entity `hit` selects, given the current selection, which it may change: on a belt of
// a longer path not yet selected in any way, the whole path; on a belt whose path is selected, the path leaves
// the selection and the belt alone is picked. `hit` otherwise.
ecs::entity entityToSelect(const ecs::registry& reg, ecs::entity hit, std::vector<ecs::entity>& selected);

} // namespace Systems::BuildModeBelts
