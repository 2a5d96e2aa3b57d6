#pragma once

// The information window's group of a machine: the recipe's inputs and outputs as tiles carrying the amounts the
// machine holds, the batch's progress bar "pb", a book button opening the recipe's encyclopedia page, and a
// furnace's "energy" line. The names are the contract with the simulation's refreshes (InfoWindowWidgets):
// "input<i>", "output<i>", "pb", "energy", and a quality improver's "inputToImprove" and "output".
//
// Each call first removes every widget of the group, then fills it and sizes it: "25%" of its parent wide and as
// high as its content. The component is only read; its recipe's invariants are assertions.

#include "Item/MetaDataItem.hpp"

#include <memory>
#include <optional>

namespace gui {
class Group;
}
struct C_RecipeProcessing;
struct C_Furnace;
struct C_QualityImprover;

namespace Systems::InfoWindowFn {

void populateGroup(C_RecipeProcessing& c, std::optional<QualityEnum> quality, std::shared_ptr<gui::Group> group);
void populateGroup(C_Furnace& c, std::optional<QualityEnum> quality, std::shared_ptr<gui::Group> group);
void populateGroup(C_QualityImprover& c, std::optional<QualityEnum> quality, std::shared_ptr<gui::Group> group);

} // namespace Systems::InfoWindowFn
