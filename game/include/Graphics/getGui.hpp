#pragma once

// Recipe display groups: a recipe shown as a self-sizing group of what goes in, how long one craft
// takes, what comes out, and the furnace's energy or the item a quality recipe improves. Elements
// are stacked top to bottom, centred, a gap of 4 % of the group's width apart; the height follows
// the last element. Every size and gap is bound to the group's width, so a caller may change the
// width (keeping the height layout) and the group re-flows.
//
// Item tiles are named "input0", "input1", ... and "output0", ... inside their rows (reach them
// with the recursive Container::get), and "itToImprove" for a quality recipe; the group connects
// no signal. Tiles show merged stacks: one per distinct item with metadata, counts summed.

#include <gui/Group.hpp>

#include <memory>

class Recipe;
class FurnaceRecipe;
class QualityRecipe;

// Inputs, duration bar, outputs.
std::shared_ptr<gui::Group> getGUI(std::shared_ptr<const Recipe> recipe);
// Inputs, duration bar, "Energy: " label, outputs.
std::shared_ptr<gui::Group> getGUI(std::shared_ptr<const FurnaceRecipe> recipe);
// The item to improve, inputs, duration bar; the outputs are not shown.
std::shared_ptr<gui::Group> getGUI(std::shared_ptr<const QualityRecipe> recipe);
