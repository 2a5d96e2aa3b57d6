/*
 * Checks the arithmetic behind sheets without creating a texture, so no display is needed. It
 * covers the rectangle and size of a cell, the cell shown for a counter, the wrap of that counter
 * and the time each frame lasts. Most cases sit where rounding or wrapping changes the result.
 */
#include "Graphics/SheetCells.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(SheetCells, CellRectanglesTruncateEachProduct) {
    struct Case {
        sf::Vector2u image;
        sf::Vector2u grid;
        std::size_t i;
        sf::IntRect expected;
    };
    // Cells count from left to right, then down: index 12 in 11 columns gives column 12 % 11 = 1
    // and row 12 / 11 = 1.
    const std::vector<Case> cases{
        {{100, 10}, {3, 1}, 0, {0, 0, 33, 10}},
        {{100, 10}, {3, 1}, 1, {33, 0, 33, 10}},
        {{100, 10}, {3, 1}, 2, {66, 0, 33, 10}}, // the last pixel column is never shown
        {{64, 64}, {2, 2}, 0, {0, 0, 32, 32}},   // top left, top right, bottom left, bottom right
        {{64, 64}, {2, 2}, 1, {32, 0, 32, 32}},
        {{64, 64}, {2, 2}, 2, {0, 32, 32, 32}},
        {{64, 64}, {2, 2}, 3, {32, 32, 32, 32}},
        {{1100, 1100}, {11, 11}, 12, {100, 100, 100, 100}}, // cell 12 is column 1 of row 1
        {{1500, 20}, {15, 1}, 14, {1400, 0, 100, 20}},
        {{0, 0}, {15, 1}, 3, {0, 0, 0, 0}}, // an empty texture has empty cells
    };
    for (const Case& c : cases)
        EXPECT_EQ(SheetCells::getCellRect(c.image, c.grid, c.i), c.expected) << c.i;
}

TEST(SheetCells, CellSizeKeepsItsFraction) {
    const sf::Vector2f size = SheetCells::getCellSize({100, 10}, {3, 4});
    EXPECT_FLOAT_EQ(size.x, 100.f / 3.f);
    EXPECT_FLOAT_EQ(size.y, 2.5f);
}

TEST(SheetCells, AnimationOfAnEightByFourSheet) {
    struct Case {
        unsigned int counter;
        unsigned int cell;
    };
    // The cell is counter x 32 / 100 rounded down, so 99 gives 31 and the last cell is reached
    // without passing it.
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 0}, Case{4, 1}, Case{25, 8}, Case{50, 16}, Case{99, 31}})
        EXPECT_EQ(SheetCells::getCellOfFrame(32, c.counter, 100), c.cell) << c.counter;
}

TEST(SheetCells, SingleCellSheetAlwaysShowsCellZero) {
    for (unsigned int counter = 0; counter < 100; ++counter)
        ASSERT_EQ(SheetCells::getCellOfFrame(1, counter, 100), 0u) << counter;
}

TEST(SheetCells, CounterWrapsAfterACycle) {
    unsigned int counter = 0;
    std::vector<unsigned int> seen;
    // One update more than a cycle, to see the counter leave 0 again after the wrap.
    for (int k = 0; k < 101; ++k) {
        counter = SheetCells::getNextFrame(counter, 100);
        seen.push_back(counter);
    }
    EXPECT_EQ(seen[0], 1u);
    EXPECT_EQ(seen[98], 99u);
    EXPECT_EQ(seen[99], 0u); // the 100th update
    EXPECT_EQ(seen[100], 1u);
}

TEST(SheetCells, TimeEachFrameIsTruncatedToMicroseconds) {
    struct Case {
        float cycles;
        sf::Vector2i grid;
        sf::Int64 us;
    };
    // One second is divided by cycles x cells: 1 / (1 x 42) gives 23809.5 microseconds, cut to
    // 23809, and 1 / (0.5 x 10) gives 200000.
    for (const Case& c : {Case{1.f, {6, 7}, 23809}, Case{1.f, {1, 1}, 1000000}, Case{2.f, {4, 1}, 125000},
                          Case{3.f, {1, 1}, 333333}, Case{0.5f, {10, 1}, 200000}})
        EXPECT_EQ(SheetCells::getTimeEachFrame(c.cycles, c.grid).asMicroseconds(), c.us)
            << c.cycles << " " << c.grid.x << "x" << c.grid.y;
}
