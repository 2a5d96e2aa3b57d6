#pragma once

// Arithmetic of images cut into a grid of equal cells, numbered row by row from the top left, and of the
// animations that step through them. Plain functions, usable without a display.

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Time.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>

namespace SheetCells {

// Image size divided by the grid, in single precision, fraction kept.
sf::Vector2f getCellSize(sf::Vector2u imageSize, sf::Vector2u grid);
// Cell i lies in column i % columns and row i / columns; each product is truncated to whole pixels.
sf::IntRect getCellRect(sf::Vector2u imageSize, sf::Vector2u grid, std::size_t i);

// The update counter after one more update: it wraps to 0 when it reaches nbFramePerCycle.
unsigned int getNextFrame(unsigned int numFrame, unsigned int nbFramePerCycle);
// The cell shown at that counter: truncate(nbCells * numFrame / nbFramePerCycle) in single precision.
unsigned int getCellOfFrame(unsigned int nbCells, unsigned int numFrame, unsigned int nbFramePerCycle);

// Time each frame of a columns x rows sheet stays on screen at cyclesPerSecond, truncated to microseconds.
sf::Time getTimeEachFrame(float cyclesPerSecond, sf::Vector2i grid);

} // namespace SheetCells
