/*
 * Paints an item sheet from a short item list and made-up resource icons, then cuts single cells
 * out of it to compare them pixel by pixel.
 */
#include "assetgen/ItemSheet.hpp"

#include <gtest/gtest.h>

namespace assetgen {
namespace {

std::map<std::string, sf::Image> resourceIcons() {
    std::map<std::string, sf::Image> pictures;
    const char* names[] = {"bush_0",    "rock_0",    "iron_0", "copper_0", "gold_0",   "coal_0",
                           "bauxite_0", "diamond_0", "clay_0", "petrol_0", "uranium_0"};
    int shade = 0;
    for (const char* n : names) {
        sf::Image image;
        image.create(8, 8, sf::Color(static_cast<sf::Uint8>(20 * shade++), 90, 40));
        pictures[std::string("entities/") + n + ".png"] = image;
    }
    return pictures;
}

// Cells are numbered row by row: the remainder by itemColumns gives the column, the quotient the
// row.
Canvas cellOf(const Canvas& sheet, int cell) {
    Canvas out(itemCell, itemCell);
    for (int y = 0; y < itemCell; ++y)
        for (int x = 0; x < itemCell; ++x)
            out.set(x, y, sheet.at((cell % itemColumns) * itemCell + x, (cell / itemColumns) * itemCell + y));
    return out;
}

// Compares exactly, without tolerance; b must be at least as large as a.
bool same(const Canvas& a, const Canvas& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Color p = a.at(x, y), q = b.at(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a)
                return false;
        }
    return true;
}

TEST(ItemSheet, CellsWithoutAnItemShowThePlaceholder) {
    const std::vector<ItemType> items = {{"LOG", 50, "Raw materials", 100, 50.0}, {"GEAR", 117, "Industry", 100, {}}};
    const Canvas sheet = paintItemSheet(items, resourceIcons());
    ASSERT_EQ(sheet.width(), 1056);
    ASSERT_EQ(sheet.height(), 1056);
    // Cell 17 has no item in this list, so it serves as the reference. The cells beside 50 and 117
    // are among those compared, which would show an item painted beyond its own cell.
    const Canvas placeholder = cellOf(sheet, 17);
    for (int cell : {18, 49, 51, 116, 118, 120})
        EXPECT_TRUE(same(cellOf(sheet, cell), placeholder)) << cell;
    EXPECT_FALSE(same(cellOf(sheet, 50), placeholder));
    EXPECT_FALSE(same(cellOf(sheet, 117), placeholder));
    EXPECT_FALSE(same(cellOf(sheet, 50), cellOf(sheet, 117)));
}

TEST(ItemSheet, RefusesAnIdItCannotDraw) {
    EXPECT_THROW(paintItemSheet({{"SPOON", 40, "Industry", 1, {}}}, resourceIcons()), std::invalid_argument);
}

} // namespace
} // namespace assetgen
