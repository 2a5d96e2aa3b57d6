#pragma once

// The lands of a triangle list in row order (r, then q), each with its first vertex, so that the lands a view can
// show are one vertex range per row, and consecutive whole rows one range. Pure geometry, no GL call.

#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstddef>
#include <vector>

class LandSpans {
public:
    struct Range {
        std::size_t first = 0;
        std::size_t count = 0;
        bool operator==(const Range&) const = default;
    };

    // Sorts lands into the order add() expects (duplicates kept).
    static void sortRows(std::vector<sf::Vector2i>& coos);

    void clear();
    // The next land's vertices follow the previous land's; lands come in row order.
    void add(sf::Vector2i coo, std::size_t vertexCount);
    std::size_t size() const { return m_coos.size(); }
    std::size_t vertexCount() const { return m_first.back(); }

    // The vertex ranges of every land whose hexagon, grown by `pad` map pixels, may meet `area` (map pixels), in
    // vertex order. A superset of the lands that meet it: neighbours of the edge may be included.
    std::vector<Range> rangesIn(const sf::FloatRect& area, float pad) const;

private:
    std::vector<sf::Vector2i> m_coos;
    std::vector<std::size_t> m_first{0};
};
