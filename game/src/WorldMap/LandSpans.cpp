/*
 * Finds which stretches of a vertex buffer belong to the lands in a visible rectangle. Lands are
 * sorted with sortRows and added in that order along with their vertex counts; rangesIn then
 * searches row by row. Both the binary search and the first and last row rely on that order.
 */
#include "WorldMap/LandSpans.hpp"

#include "WorldMap/Tile.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

bool rowOrder(sf::Vector2i a, sf::Vector2i b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// A float of any size as an int, saturated.
int floorInt(double v) {
    // Written as a negation so that NaN, which fails every comparison, also ends here and never
    // reaches the cast.
    if (!(v > -2e9))
        return -2000000000;
    if (!(v < 2e9))
        return 2000000000;
    return static_cast<int>(std::floor(v));
}

} // namespace

void LandSpans::sortRows(std::vector<sf::Vector2i>& coos) {
    std::sort(coos.begin(), coos.end(), rowOrder);
}

void LandSpans::clear() {
    m_coos.clear();
    // m_first has one entry more than m_coos: vertex counts 6 and 4 give 0, 6, 10. A land's
    // vertices thus run from its entry to the next, and the leading 0 must be there before add.
    m_first.assign(1, 0);
}

void LandSpans::add(sf::Vector2i coo, std::size_t vertexCount) {
    m_coos.push_back(coo);
    m_first.push_back(m_first.back() + vertexCount);
}

std::vector<LandSpans::Range> LandSpans::rangesIn(const sf::FloatRect& area, float pad) const {
    std::vector<Range> ranges;
    if (m_coos.empty())
        return ranges;
    // A land's hexagon spans its centre +- 64 * sqrt(3) / 2 across and +- 64 down; one land more on each side
    // absorbs the rounding.
    const double width = std::sqrt(3.0) * Tile::radius;
    const double halfWidth = width / 2.0 + pad;
    const double halfHeight = Tile::radius + pad;
    const double rowHeight = 1.5 * Tile::radius;
    const double top = area.top, bottom = double(area.top) + area.height;
    const double left = area.left, right = double(area.left) + area.width;
    const int firstRow = std::max(m_coos.front().y, floorInt((top - halfHeight) / rowHeight) - 1);
    const int lastRow = std::min(m_coos.back().y, floorInt((bottom + halfHeight) / rowHeight) + 1);
    for (std::int64_t r = firstRow; r <= lastRow; ++r) {
        const int row = static_cast<int>(r);
        // A centre lies at width * (q + row / 2), so the row's shift is taken off: in row 2 the
        // columns start one lower than in row 0. The extra columns only widen the range.
        const int qMin = floorInt((left - halfWidth) / width - row / 2.0) - 1;
        const int qMax = floorInt((right + halfWidth) / width - row / 2.0) + 2;
        const auto from = std::lower_bound(m_coos.begin(), m_coos.end(), sf::Vector2i(qMin, row), rowOrder);
        const auto to = std::upper_bound(from, m_coos.end(), sf::Vector2i(qMax, row), rowOrder);
        if (from == to)
            continue;
        const std::size_t first = m_first[static_cast<std::size_t>(from - m_coos.begin())];
        const std::size_t end = m_first[static_cast<std::size_t>(to - m_coos.begin())];
        // Stretches that touch are merged to save draw calls: {0, 6} and {6, 4} become {0, 10}.
        if (!ranges.empty() && ranges.back().first + ranges.back().count == first)
            ranges.back().count += end - first;
        else
            ranges.push_back({first, end - first});
    }
    return ranges;
}
