/*
 * Checks how the geometry of an entity kind is turned to fit an orientation: footprints, the
 * points where items enter and leave, and belt paths. Only a few reference records are registered,
 * and a lookup turns one of them by quarter turns, S to W to N to E, until it fits. Lookups that
 * no reference can serve throw std::runtime_error. Positions lie in a unit tile whose y axis
 * points down, so the south side is (0.5, 1.0). The last tests cover underground connections and a
 * freshly made entity kind.
 */
#include "DataEntity/GeometryInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

// An orientation goes from one side to a different one, which gives 4 * 3 = 12 pairs.
const std::array<Orientation, 12> allOrientations{
    Orientation::S_W, Orientation::S_N, Orientation::S_E, Orientation::W_N, Orientation::W_E, Orientation::W_S,
    Orientation::N_E, Orientation::N_S, Orientation::N_W, Orientation::E_S, Orientation::E_W, Orientation::E_N};

// Turned positions carry rounding errors, so they are compared within 1e-5 and not for equality.
void expectNear(const sf::Vector2f& a, const sf::Vector2f& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
}

// x is the outer loop and y the inner one, and the order of the tiles is part of the check.
TEST(Footprint, RectangleIsListedColumnByColumn) {
    EXPECT_EQ(TileSheet(sf::Vector2i(2, 3)).getRelativesTiles(),
              (std::vector<sf::Vector2i>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
}

TEST(Footprint, TurnsWithTheOrientation) {
    // An uneven footprint makes each turn visible: (1, 0) becomes (0, 1) for W_E, (-1, 0) for N_S
    // and (0, -1) for E_W. The bends S_E and E_N keep the unturned tiles.
    const TileableInfo info(TileSheet(std::vector<sf::Vector2i>{{0, 0}, {1, 0}}));
    struct Case {
        Orientation ori;
        std::vector<sf::Vector2i> tiles;
    };
    for (const auto& c : {Case{Orientation::S_N, {{0, 0}, {1, 0}}}, Case{Orientation::W_E, {{0, 0}, {0, 1}}},
                          Case{Orientation::N_S, {{0, 0}, {-1, 0}}}, Case{Orientation::E_W, {{0, 0}, {0, -1}}},
                          Case{Orientation::S_E, {{0, 0}, {1, 0}}}, Case{Orientation::E_N, {{0, 0}, {1, 0}}}})
        EXPECT_EQ(info.getTileSheet(c.ori).getRelativesTiles(), c.tiles) << c.ori.getString();
}

// A default record exists but lists no positions, so a lookup that fits returns an empty result
// while one that does not fit throws. The plain default answers only without an orientation; the
// oriented one, given S_N, answers for the four straight orientations but neither for a bend nor
// for a missing orientation.
TEST(ProcessingPositions, DefaultRecordsAnswerWithoutCustomPoints) {
    PresetEntityType plain(PresetEntity::CHEST, "CHEST");
    plain.setDefaultProcessingInfo();
    EXPECT_TRUE(plain.getProcessingInfo()->getRefPosProcessing(std::nullopt, std::nullopt).getPositions().empty());
    EXPECT_THROW(plain.getProcessingInfo()->getRefPosProcessing(Orientation::S_N, std::nullopt), std::runtime_error);

    PresetEntityType oriented(PresetEntity::FURNACE, "FURNACE");
    oriented.setDefaultProcessingInfoOriented(Orientation::S_N);
    for (const auto ori : {Orientation::S_N, Orientation::W_E, Orientation::N_S, Orientation::E_W})
        EXPECT_TRUE(oriented.getProcessingInfo()->getRefPosProcessing(ori, std::nullopt).getPositions().empty());
    EXPECT_THROW(oriented.getProcessingInfo()->getRefPosProcessing(Orientation::S_E, std::nullopt), std::runtime_error);
    EXPECT_THROW(oriented.getProcessingInfo()->getRefPosProcessing(std::nullopt, std::nullopt), std::runtime_error);
}

// Builds a record for the single tile (0, 0), whose pair holds the end of the input move first and
// the start of the output move second.
ProcessingInfo::RefPosProcessing ref(Orientation ori, UndergroundType type, sf::Vector2f in, sf::Vector2f out) {
    return ProcessingInfo::RefPosProcessing(PosProcessing({{sf::Vector2i(0, 0), {in, out}}}), ori, type);
}

TEST(ProcessingPositions, BeltReferencesCoverTwelveOrientations) {
    ProcessingInfo belt;
    // Three references are enough for twelve orientations, as each yields four by turning: S_N
    // gives W_E, N_S and E_W, S_E gives W_S, N_W and E_N, and S_W gives W_N, N_E and E_S.
    belt.addRefRefPosProcessing(ref(Orientation::S_N, UndergroundType::NONE, {0.5f, 1.0f}, {0.5f, 0.0f}));
    belt.addRefRefPosProcessing(ref(Orientation::S_E, UndergroundType::NONE, {0.5f, 1.0f}, {1.0f, 0.5f}));
    belt.addRefRefPosProcessing(ref(Orientation::S_W, UndergroundType::NONE, {0.5f, 1.0f}, {0.0f, 0.5f}));
    for (const auto ori : allOrientations) {
        const auto pos = belt.getRefPosProcessing(ori, UndergroundType::NONE);
        // The item enters on the "from" side and leaves on the "to" side.
        const auto in = *pos.getCustomPosInputEnd({0, 0});
        const auto out = *pos.getCustomPosOutputStart({0, 0});
        const auto side = [](Orientation::Card c) {
            switch (c) {
                case Orientation::Card::S:
                    return sf::Vector2f(0.5f, 1.0f);
                case Orientation::Card::W:
                    return sf::Vector2f(0.0f, 0.5f);
                case Orientation::Card::N:
                    return sf::Vector2f(0.5f, 0.0f);
                case Orientation::Card::E:
                    return sf::Vector2f(1.0f, 0.5f);
            }
            return sf::Vector2f();
        };
        expectNear(in, side(ori.getFrom()), ori.getString().c_str());
        expectNear(out, side(ori.getTo()), ori.getString().c_str());
    }
    const auto we = belt.getRefPosProcessing(Orientation::W_E, UndergroundType::NONE);
    expectNear(*we.getCustomPosInputEnd({0, 0}), {0.0f, 0.5f}, "W_E in");
    // Points are stored per tile, and a tile without any yields an empty optional instead of an
    // exception.
    EXPECT_FALSE(we.getCustomPosInputEnd({1, 0}).has_value());
    // A matching orientation is not enough: NONE references do not serve a request for ENTRY.
    EXPECT_THROW(belt.getRefPosProcessing(Orientation::S_N, UndergroundType::ENTRY), std::runtime_error);
    EXPECT_THROW(belt.getRefPosProcessing(std::nullopt, UndergroundType::NONE), std::runtime_error);
}

TEST(ProcessingPositions, EntryServesExitAndTheFirstFittingReferenceWins) {
    ProcessingInfo entryOnly;
    entryOnly.addRefRefPosProcessing(ref(Orientation::S_N, UndergroundType::ENTRY, {0.5f, 1.0f}, {0.5f, 0.0f}));
    // E_W is S_N after three quarter turns, which take the input point from (0.5, 1.0) over (0.0,
    // 0.5) and (0.5, 0.0) to (1.0, 0.5).
    const auto exitEW = entryOnly.getRefPosProcessing(Orientation::E_W, UndergroundType::EXIT);
    // Turned three times, ends not exchanged.
    expectNear(*exitEW.getCustomPosInputEnd({0, 0}), {1.0f, 0.5f}, "E_W exit in");
    expectNear(*exitEW.getCustomPosOutputStart({0, 0}), {0.0f, 0.5f}, "E_W exit out");
    EXPECT_THROW(entryOnly.getRefPosProcessing(Orientation::S_N, UndergroundType::NONE), std::runtime_error);
    // Quarter turns keep a straight reference straight, so S_N cannot produce the bend S_E.
    EXPECT_THROW(entryOnly.getRefPosProcessing(Orientation::S_E, UndergroundType::ENTRY), std::runtime_error);

    ProcessingInfo both;
    both.addRefRefPosProcessing(ref(Orientation::S_N, UndergroundType::ENTRY, {0.5f, 1.0f}, {0.5f, 0.0f}));
    // The off-centre points tell the two records apart. For N_S both could be turned, and the
    // entry, added first, wins with (0.5, 0.0); the exit record would have given (0.9, 0.1).
    both.addRefRefPosProcessing(ref(Orientation::S_N, UndergroundType::EXIT, {0.1f, 0.9f}, {0.1f, 0.1f}));
    const auto ns = both.getRefPosProcessing(Orientation::N_S, UndergroundType::EXIT);
    expectNear(*ns.getCustomPosInputEnd({0, 0}), {0.5f, 0.0f}, "entry turned twice");
    // Without a turn the record of the same orientation and type is chosen, although the entry was
    // added before it. The order of adding therefore matters only for turned lookups.
    const auto exact = both.getRefPosProcessing(Orientation::S_N, UndergroundType::EXIT);
    expectNear(*exact.getCustomPosInputEnd({0, 0}), {0.1f, 0.9f}, "exact exit");
}

TEST(BeltPaths, LookupsForEveryOrientation) {
    BeltInfo belt(UndergroundType::NONE);
    belt.addRefPosPath({{{0.5f, 1.0f}, {0.5f, 0.0f}}, Orientation::S_N, UndergroundType::NONE});
    // Bends carry a middle point near the tile's centre, so a turned bend has three points and a
    // turned straight path two. The loop below uses that to tell which kind of reference served
    // each orientation.
    belt.addRefPosPath({{{0.5f, 1.0f}, {0.543f, 0.543f}, {1.0f, 0.5f}}, Orientation::S_E, UndergroundType::NONE});
    belt.addRefPosPath({{{0.5f, 1.0f}, {0.457f, 0.543f}, {0.0f, 0.5f}}, Orientation::S_W, UndergroundType::NONE});
    for (const auto ori : allOrientations) {
        const auto path = belt.getPosPath(ori, UndergroundType::NONE);
        ASSERT_GE(path.size(), 2u) << ori.getString();
        const bool straight = Orientation::getOppositeCard(ori.getFrom()) == ori.getTo();
        EXPECT_EQ(path.size(), straight ? 2u : 3u) << ori.getString();
    }
    // The path lookup ignores the underground type when it turns, even with k = 0.
    EXPECT_EQ(belt.getPosPath(Orientation::S_N, UndergroundType::ENTRY).size(), 2u);
    // E_N comes from S_E turned three times: the start moves from south to east and the end from
    // east to north.
    const auto en = belt.getPosPath(Orientation::E_N, UndergroundType::NONE);
    expectNear(en.front(), {1.0f, 0.5f}, "E_N start");
    expectNear(en.back(), {0.5f, 0.0f}, "E_N end");

    BeltInfo underground(UndergroundType::ENTRY);
    underground.addRefPosPath({{{0.5f, 1.0f}, {0.5f, 0.0f}}, Orientation::S_N, UndergroundType::ENTRY});
    EXPECT_EQ(underground.getSpawnUndergroundType(), UndergroundType::ENTRY);
    // The entry path also serves an exit: one quarter turn takes the end of S_N from (0.5, 0.0) to
    // (1.0, 0.5).
    expectNear(underground.getPosPath(Orientation::W_E, UndergroundType::EXIT).back(), {1.0f, 0.5f}, "W_E exit");
    EXPECT_THROW(underground.getPosPath(Orientation::S_E, UndergroundType::ENTRY), std::runtime_error);
}

TEST(BeltPaths, UndergroundConnections) {
    using enum UndergroundType;
    struct Case {
        UndergroundType a, b;
        bool ok;
    };
    // The order of the arguments matters: NONE then ENTRY connects, ENTRY then NONE does not.
    // Among these nine pairs an ENTRY connects only to an EXIT, and an EXIT is reached only from
    // an ENTRY.
    for (const auto& c : {Case{NONE, NONE, true}, Case{NONE, ENTRY, true}, Case{NONE, EXIT, false},
                          Case{ENTRY, NONE, false}, Case{ENTRY, ENTRY, false}, Case{ENTRY, EXIT, true},
                          Case{EXIT, NONE, true}, Case{EXIT, ENTRY, true}, Case{EXIT, EXIT, false}})
        EXPECT_EQ(undergroundTypeCanConnect(c.a, c.b), c.ok) << static_cast<int>(c.a) << static_cast<int>(c.b);
}

TEST(EntityKindDescriptor, FreshKindHasNothing) {
    PresetEntityType kind(PresetEntity::ROCK, "ROCK");
    EXPECT_FALSE(kind.isSelectable());
    EXPECT_FALSE(kind.isCustomizable());
    EXPECT_FALSE(kind.isResource());
    // One assertion covers thirteen getters, so a failure says that some record is set but not
    // which one.
    EXPECT_FALSE(kind.getOrientationInfo() || kind.getBeltInfo() || kind.getItemContainerInfo() ||
                 kind.getRecipeProcessingInfo() || kind.getBalancerInfo() || kind.getInserterInfo() ||
                 kind.getResourceCollectorInfo() || kind.getProcessingInfo() || kind.getTileableInfo() ||
                 kind.getSpriteInfo() || kind.getQualityImproverInfo() || kind.getFurnaceInfo() ||
                 kind.getWarehouseInfo());
    // Index 0 is a valid choice: isResource has to depend on whether an index was set, not on its
    // being non-zero.
    kind.setResourceIndexTextureGui(0);
    EXPECT_TRUE(kind.isResource());
    EXPECT_EQ(kind.getResourceIndexTextureGui(), 0u);
}

} // namespace
