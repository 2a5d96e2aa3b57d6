/*
 * Pins a graph keyed by Vector2i, a map that can be read from either side, and the hash that lets
 * Vector2i go into unordered containers. The graph tests lean on the ordering of Vector2i: it
 * decides which end of an undirected edge is stored as the source, and in which order neighbours
 * are listed.
 */
#include "Utils/MyHash.hpp"
#include "Utils/SymmetricMap.hpp"
#include "Utils/ngraph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

namespace {
using sf::Vector2i;
using Graph = NGraph::tGraph<Vector2i>;

TEST(NGraph, UndirectedEdgeIsStoredFromSmallerToLargerOnce) {
    Graph g;
    g.set_undirected();
    ASSERT_TRUE(g.is_undirected());
    // 1 < 2 on x makes (1, 5) the smaller end, so the edge is stored as (1, 5) to (2, 0) although
    // the arguments come the other way round. A caller that wants all neighbours has to look at
    // both the in and out sets.
    g.insert_undirected_edge({2, 0}, {1, 5});
    EXPECT_EQ(g.out_neighbors({1, 5}), Graph::vertex_set{Vector2i(2, 0)});
    EXPECT_EQ(g.in_neighbors({2, 0}), Graph::vertex_set{Vector2i(1, 5)});
    EXPECT_TRUE(g.out_neighbors({2, 0}).empty());
    EXPECT_TRUE(g.in_neighbors({1, 5}).empty());
    // The same edge, its reverse and a plain insert_edge() all fall onto the stored edge, so the
    // count stays 1.
    g.insert_undirected_edge({2, 0}, {1, 5});
    g.insert_undirected_edge({1, 5}, {2, 0});
    g.insert_edge({2, 0}, {1, 5});
    EXPECT_EQ(g.num_edges(), 1u);
}

TEST(NGraph, DirectedEdgeKeepsItsDirection) {
    Graph directed;
    EXPECT_FALSE(directed.is_undirected());
    directed.insert_edge({2, 0}, {1, 5});
    EXPECT_EQ(directed.out_neighbors({2, 0}), Graph::vertex_set{Vector2i(1, 5)});
    EXPECT_TRUE(directed.out_neighbors({1, 5}).empty());
    directed.insert_edge({1, 5}, {2, 0});
    EXPECT_EQ(directed.num_edges(), 2u);

    Graph undirected;
    undirected.set_undirected();
    undirected.insert_edge({2, 0}, {1, 5});
    EXPECT_EQ(undirected.out_neighbors({1, 5}), Graph::vertex_set{Vector2i(2, 0)});
}

TEST(NGraph, VerticesAndNeighboursInCoordinateOrder) {
    Graph g;
    g.set_undirected();
    g.insert_vertex({9, 9});
    g.insert_undirected_edge({0, 0}, {2, 1});
    g.insert_undirected_edge({0, 0}, {1, 9});
    g.insert_undirected_edge({2, 0}, {0, 0});
    EXPECT_TRUE(g.includes_vertex({9, 9}));
    EXPECT_FALSE(g.includes_vertex({9, 8}));
    EXPECT_EQ(g.find({9, 8}), g.end());
    EXPECT_TRUE(g.out_neighbors({9, 9}).empty());
    // (0, 0) is smaller than its three neighbours, so all three edges leave it. They come back
    // sorted by x then y, not in the order of insertion.
    std::vector<Vector2i> order(g.out_neighbors({0, 0}).begin(), g.out_neighbors({0, 0}).end());
    EXPECT_EQ(order, (std::vector<Vector2i>{{1, 9}, {2, 0}, {2, 1}}));
    EXPECT_EQ(g.num_vertices(), 5u);
    EXPECT_EQ(g.num_edges(), 3u);
}

TEST(NGraph, VectorOrderIsXThenY) {
    EXPECT_TRUE(Vector2i(1, 9) < Vector2i(2, 0));
    EXPECT_TRUE(Vector2i(2, 0) < Vector2i(2, 1));
    EXPECT_FALSE(Vector2i(2, 1) < Vector2i(2, 1));
    EXPECT_FALSE(Vector2i(3, -5) < Vector2i(2, 7));
}

TEST(NGraphDeathTest, NeighboursOfAMissingVertexAssert) {
    Graph g;
    // Asking for a vertex that was never inserted ends the process, so check with
    // includes_vertex() or find() first.
    EXPECT_DEATH((void)g.out_neighbors({1, 1}), "Assertion failed");
}

TEST(SymmetricMap, ReadsBothWaysAndKeepsOldReverseEntries) {
    SymmetricMap<std::string, int> m;
    m.insert("k", 1);
    // Replaces the value of "k" but leaves the reverse entry for 1, so 1 and 2 both lead to "k".
    m.insert("k", 2);
    EXPECT_EQ(m.get(std::string("k")), 2);
    EXPECT_TRUE(m.has(1));
    EXPECT_TRUE(m.has(2));
    EXPECT_EQ(m.get(1), "k");
    EXPECT_EQ(m.get(2), "k");
    EXPECT_FALSE(m.has(std::string("other")));
    EXPECT_FALSE(m.has(3));
}

TEST(SymmetricMap, GetOfAMissingKeyAddsADefaultEntry) {
    SymmetricMap<unsigned int, const int*> m;
    EXPECT_FALSE(m.has(7u));
    // This read inserts the key with a null value, which is why has(7u) turns true. The reverse
    // side gets no entry for that null.
    EXPECT_EQ(m.get(7u), nullptr);
    EXPECT_TRUE(m.has(7u));
    EXPECT_FALSE(m.has(static_cast<const int*>(nullptr)));
}

TEST(MyHash, CombinesStandardHashesInOrder) {
    std::size_t seed = 0;
    hash_combine(seed);
    EXPECT_EQ(seed, 0u);

    // Rebuilds the hash by hand, which relies on std::hash<int> returning the number itself. The
    // shifts of the previous seed make the order of x and y count.
    std::size_t expected = 0;
    expected ^= static_cast<std::size_t>(3) + 0x9e3779b9 + (expected << 6) + (expected >> 2);
    expected ^= static_cast<std::size_t>(-4) + 0x9e3779b9 + (expected << 6) + (expected >> 2);
    EXPECT_EQ(std::hash<Vector2i>{}({3, -4}), expected);
    EXPECT_NE(std::hash<Vector2i>{}({3, -4}), std::hash<Vector2i>{}({-4, 3}));

    std::unordered_set<Vector2i> tiles{{0, 0}, {0, 1}, {1, 0}, {0, 0}};
    EXPECT_EQ(tiles.size(), 3u);
}
} // namespace
