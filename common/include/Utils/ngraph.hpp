#pragma once

// A graph whose vertices are ordered values, each with its set of incoming and outgoing neighbours.
// An undirected graph stores each edge once, from its smaller end to its larger end.

#include "Utils/Assert.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace sf {
// Integer vectors ordered by x, then y: the order of the world map's graphs.
inline bool operator<(const Vector2i& a, const Vector2i& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}
} // namespace sf

namespace NGraph {
template <typename T> class tGraph {
public:
    using vertex = T;
    using vertex_set = std::set<T>;
    using in_out_edge_sets = std::pair<vertex_set, vertex_set>;
    using adj_graph = std::map<T, in_out_edge_sets>;
    using iterator = typename adj_graph::iterator;
    using const_iterator = typename adj_graph::const_iterator;

    tGraph() = default;

    void set_undirected() { undirected_ = true; }
    bool is_undirected() const { return undirected_; }

    void insert_vertex(const T& v) { G_.try_emplace(v); }

    void insert_edge(const T& from, const T& to) {
        insert_vertex(from);
        insert_vertex(to);
        const T* a = &from;
        const T* b = &to;
        if (undirected_ && !(*a < *b))
            std::swap(a, b);
        const bool added = G_.find(*a)->second.second.insert(*b).second;
        G_.find(*b)->second.first.insert(*a);
        if (added)
            ++num_edges_;
    }

    void insert_undirected_edge(const T& a, const T& b) {
        if (b < a)
            insert_edge(b, a);
        else
            insert_edge(a, b);
    }

    iterator find(const T& v) { return G_.find(v); }
    const_iterator find(const T& v) const { return G_.find(v); }
    iterator begin() { return G_.begin(); }
    iterator end() { return G_.end(); }
    const_iterator begin() const { return G_.begin(); }
    const_iterator end() const { return G_.end(); }

    bool includes_vertex(const T& v) const { return G_.find(v) != G_.end(); }

    // The vertex must be in the graph.
    const vertex_set& in_neighbors(const T& v) const {
        const auto it = G_.find(v);
        QM_ASSERT(it != G_.end());
        return it->second.first;
    }

    const vertex_set& out_neighbors(const T& v) const {
        const auto it = G_.find(v);
        QM_ASSERT(it != G_.end());
        return it->second.second;
    }

    std::uint32_t num_edges() const { return num_edges_; }
    std::size_t num_vertices() const { return G_.size(); }

private:
    adj_graph G_;
    std::uint32_t num_edges_ = 0;
    bool undirected_ = false;
};
} // namespace NGraph
