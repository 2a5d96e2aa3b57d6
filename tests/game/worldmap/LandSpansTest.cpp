/*
 * Checks that the vertex ranges picked for a view cover every land in it, without drawing much
 * more. The fixture sorts the lands into rows, adds them in that order and notes where each one's
 * vertices start. The test then asks for the ranges of a view, turns them back into lands and
 * compares these with a plain box test on every land.
 */
#include "WorldMap/LandSpans.hpp"

#include "WorldMap/Hex.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

namespace {

// A hexagon of radius 6, each land with its own vertex count (1 to 3), so that a range's ends name its lands.
struct Spans {
    Spans() {
        // The sum of the three absolute values is twice the distance from the centre, so 12 keeps
        // the lands within 6 steps, 127 in all.
        for (int q = -6; q <= 6; ++q)
            for (int r = -6; r <= 6; ++r)
                if (std::abs(q) + std::abs(r) + std::abs(q + r) <= 12)
                    coos.push_back({q, r});
        // Sorting comes before adding, as the index in coos must match the order of the vertices.
        LandSpans::sortRows(coos);
        for (std::size_t i = 0; i < coos.size(); ++i) {
            // Read before the add, the count so far is this land's first vertex: 0, 1, 3, 6 and so
            // on.
            first.push_back(spans.vertexCount());
            spans.add(coos[i], 1 + i % 3);
        }
    }
    // A land counts as covered when its first vertex falls in a range; the end of a range is
    // exclusive.
    std::set<std::size_t> landsIn(const std::vector<LandSpans::Range>& ranges) const {
        std::set<std::size_t> lands;
        for (const LandSpans::Range range : ranges)
            for (std::size_t i = 0; i < coos.size(); ++i)
                if (first[i] >= range.first && first[i] < range.first + range.count)
                    lands.insert(i);
        return lands;
    }
    std::vector<sf::Vector2i> coos;
    std::vector<std::size_t> first;
    LandSpans spans;
};

TEST(LandSpans, AViewGetsEveryLandItCanShowInFewRanges) {
    const Spans s;
    struct Row {
        const char* name;
        sf::FloatRect area;
        float pad;
    };
    const Row rows[] = {
        {"the centre land only", {-10.f, -10.f, 20.f, 20.f}, 0.f},
        {"a wide strip", {-600.f, -40.f, 1200.f, 80.f}, 0.f},
        {"a tall strip off centre", {300.f, -700.f, 90.f, 1400.f}, 0.f},
        {"a corner, grown by a thick line", {500.f, 400.f, 300.f, 300.f}, 40.f},
        {"a view past the world", {5000.f, 5000.f, 100.f, 100.f}, 0.f},
    };
    for (const Row& row : rows) {
        const std::vector<LandSpans::Range> ranges = s.spans.rangesIn(row.area, row.pad);
        const std::set<std::size_t> got = s.landsIn(ranges);
        // The pad widens the area on all sides: the corner view starts at 460, 360 and is 380
        // wide.
        sf::FloatRect grown(row.area.left - row.pad, row.area.top - row.pad, row.area.width + 2 * row.pad,
                            row.area.height + 2 * row.pad);
        std::size_t needed = 0;
        for (std::size_t i = 0; i < s.coos.size(); ++i) {
            const sf::Vector2f c = hex::landCentre(s.coos[i]);
            // The box around a hexagon with corners 64 from its centre, pointing up and down.
            const sf::FloatRect box(c.x - 55.43f, c.y - 64.f, 110.86f, 128.f);
            if (!box.intersects(grown))
                continue;
            ++needed;
            EXPECT_TRUE(got.contains(i)) << row.name << ": land " << s.coos[i].x << ", " << s.coos[i].y;
        }
        // Culling: a few neighbours of the edge at most, never the whole world for a small view.
        EXPECT_LE(got.size(), needed + 4 * 13) << row.name;
        // The comparison is strict, so two ranges that touch fail, as do ranges out of order.
        for (std::size_t i = 1; i < ranges.size(); ++i)
            EXPECT_GT(ranges[i].first, ranges[i - 1].first + ranges[i - 1].count) << row.name << ": ranges not merged";
    }
    // A view of the whole world is one range of every vertex.
    const auto whole = s.spans.rangesIn({-2000.f, -2000.f, 4000.f, 4000.f}, 0.f);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0], (LandSpans::Range{0, s.spans.vertexCount()}));
    EXPECT_TRUE(LandSpans().rangesIn({-2000.f, -2000.f, 4000.f, 4000.f}, 0.f).empty());
}

} // namespace
