/*
 * Does the arithmetic of sprite sheets: where a cell lies in its image, which frame comes next,
 * which cell a frame shows and how long it lasts. Cells are numbered from 0, row by row.
 */
#include "Graphics/SheetCells.hpp"

#include <cstdint>

namespace SheetCells {

sf::Vector2f getCellSize(sf::Vector2u imageSize, sf::Vector2u grid) {
    return {static_cast<float>(imageSize.x) / static_cast<float>(grid.x),
            static_cast<float>(imageSize.y) / static_cast<float>(grid.y)};
}

sf::IntRect getCellRect(sf::Vector2u imageSize, sf::Vector2u grid, std::size_t i) {
    const sf::Vector2f cell = getCellSize(imageSize, grid);
    const float column = static_cast<float>(i % grid.x);
    const float row = static_cast<float>(i / grid.x);
    // Positions are multiplied before truncation, so rounding doesn't add up: 100 pixels in 3
    // columns put column 2 at 66, with a width of 33.
    return {static_cast<int>(column * cell.x), static_cast<int>(row * cell.y), static_cast<int>(cell.x),
            static_cast<int>(cell.y)};
}

unsigned int getNextFrame(unsigned int numFrame, unsigned int nbFramePerCycle) {
    ++numFrame;
    return numFrame == nbFramePerCycle ? 0 : numFrame;
}

unsigned int getCellOfFrame(unsigned int nbCells, unsigned int numFrame, unsigned int nbFramePerCycle) {
    const float progress = static_cast<float>(numFrame) / static_cast<float>(nbFramePerCycle);
    // Spreads the cells over the cycle: with 4 cells and 8 frames, frame 5 gives 4 * 0.625 = 2.5,
    // so cell 2.
    return static_cast<unsigned int>(static_cast<float>(nbCells) * progress);
}

sf::Time getTimeEachFrame(float cyclesPerSecond, sf::Vector2i grid) {
    const std::int32_t nbFrames = grid.x * grid.y;
    // One cycle shows the whole grid: 2 cycles per second on 5 x 2 cells give 50000 microseconds
    // each.
    const double us = (1000000.0 / static_cast<double>(cyclesPerSecond)) / static_cast<double>(nbFrames);
    return sf::microseconds(static_cast<sf::Int64>(us));
}

} // namespace SheetCells
