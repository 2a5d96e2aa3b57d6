/*
 * Pins down Orientation, a pair of sides read as from and to: its text and JSON form, its count of
 * quarter turns, its neighbour offsets and its reaction to bad values. A table of the twelve valid
 * values drives the exhaustive tests, while parameter lists give hand-picked cases with literal
 * results. The rotation count is checked both ways, so an error in the arithmetic of the
 * exhaustive test would show against the examples. The death tests need assertions to be active.
 */
#include "Utils/Orientation.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <stdexcept>

namespace {
using Card = Orientation::Card;

// The text holds the from side at index 0 and the to side at index 2, which the round-trip test
// relies on.
struct Named {
    Orientation ori;
    const char* text;
};

// Four from sides with three other to sides each give twelve; pairs of equal sides are left out
// because they are not valid.
const std::array<Named, 12> allTwelve{{{Orientation::S_W, "S_W"},
                                       {Orientation::S_N, "S_N"},
                                       {Orientation::S_E, "S_E"},
                                       {Orientation::W_N, "W_N"},
                                       {Orientation::W_E, "W_E"},
                                       {Orientation::W_S, "W_S"},
                                       {Orientation::N_E, "N_E"},
                                       {Orientation::N_S, "N_S"},
                                       {Orientation::N_W, "N_W"},
                                       {Orientation::E_S, "E_S"},
                                       {Orientation::E_W, "E_W"},
                                       {Orientation::E_N, "E_N"}}};

TEST(Orientation, EveryTextRoundTripsThroughJson) {
    for (const Named& n : allTwelve) {
        const nlohmann::json j = n.ori;
        EXPECT_EQ(j.dump(), std::string("\"") + n.text + "\"");
        EXPECT_EQ(j.get<Orientation>(), n.ori) << n.text;
        EXPECT_EQ(Orientation::getChar(n.ori.getFrom()), n.text[0]);
        EXPECT_EQ(Orientation::getChar(n.ori.getTo()), n.text[2]);
    }
    // A default-constructed value is S_N, not an invalid pair.
    EXPECT_EQ(nlohmann::json(Orientation()).dump(), "\"S_N\"");
}

// An empty expected value means that no rotation turns from into to.
struct RotCase {
    Orientation from;
    Orientation to;
    std::optional<std::uint32_t> expected;
};

// GoogleTest finds PrintTo through the parameter's namespace and uses it to show a failing case in
// readable form instead of as raw bytes.
void PrintTo(const RotCase& c, std::ostream* os) {
    *os << c.from.getString() << " to " << c.to.getString();
}

class OrientationRotation : public testing::TestWithParam<RotCase> {};

TEST_P(OrientationRotation, CountsClockwiseQuarterTurnsInsideOneCycle) {
    EXPECT_EQ(GetParam().from.getNb90Rot(GetParam().to), GetParam().expected)
        << GetParam().from.getString() << " -> " << GetParam().to.getString();
}

// S_N to W_E is one clockwise turn, since S moves to W and N to E. A straight piece cannot become
// a corner, so S_N to S_E has no count. E_S and N_W are both corners but bend in opposite
// directions, so they have none either.
INSTANTIATE_TEST_SUITE_P(
    Examples, OrientationRotation,
    testing::Values(RotCase{Orientation::S_N, Orientation::S_N, 0}, RotCase{Orientation::E_N, Orientation::E_N, 0},
                    RotCase{Orientation::S_N, Orientation::W_E, 1}, RotCase{Orientation::S_N, Orientation::N_S, 2},
                    RotCase{Orientation::S_N, Orientation::E_W, 3},
                    RotCase{Orientation::S_N, Orientation::S_E, std::nullopt},
                    RotCase{Orientation::S_N, Orientation::N_E, std::nullopt},
                    RotCase{Orientation::W_E, Orientation::S_N, 3}, RotCase{Orientation::E_N, Orientation::W_S, 2},
                    RotCase{Orientation::N_E, Orientation::W_N, 3},
                    RotCase{Orientation::E_S, Orientation::N_W, std::nullopt}));

// The parameterised cases run under the suite name Examples/OrientationRotation, so a plain TEST
// can use this name without mixing two fixture classes in one suite.
TEST(OrientationRotation, AllPairsFollowTheCardArithmetic) {
    // Quarter turns from the from side to the to side. Adding 4 keeps the remainder from being
    // negative: a difference of -3 becomes 1.
    auto diff = [](const Orientation& o) {
        return (static_cast<int>(o.getTo()) - static_cast<int>(o.getFrom()) + 4) % 4;
    };
    for (const Named& a : allTwelve) {
        for (const Named& b : allTwelve) {
            std::optional<std::uint32_t> expected;
            // A rotation moves both sides alike and leaves the gap between them unchanged, so only
            // pairs with equal gaps have a count. That count is the distance between their from
            // sides.
            if (diff(a.ori) == diff(b.ori))
                expected = (static_cast<int>(b.ori.getFrom()) - static_cast<int>(a.ori.getFrom()) + 4) % 4;
            EXPECT_EQ(a.ori.getNb90Rot(b.ori), expected) << a.text << " -> " << b.text;
        }
    }
}

// The output offset follows the to side and the input offset the from side, both pointing away
// from the tile. The y axis grows downwards, so N is (0, -1).
TEST(Orientation, NeighbourOffsetsOfInputAndOutputSides) {
    EXPECT_EQ(Orientation::W_N.getRelOutput(), sf::Vector2i(0, -1));
    EXPECT_EQ(Orientation::W_N.getRelInput(), sf::Vector2i(-1, 0));
    EXPECT_EQ(Orientation::E_S.getRelOutput(), sf::Vector2i(0, 1));
    EXPECT_EQ(Orientation::E_S.getRelInput(), sf::Vector2i(1, 0));
    EXPECT_EQ(Orientation::S_N.getRelInput(), sf::Vector2i(0, 1));
    EXPECT_EQ(Orientation::N_E.getRelOutput(), sf::Vector2i(1, 0));
}

TEST(Orientation, OppositeCards) {
    EXPECT_EQ(Orientation::getOppositeCard(Card::S), Card::N);
    EXPECT_EQ(Orientation::getOppositeCard(Card::N), Card::S);
    EXPECT_EQ(Orientation::getOppositeCard(Card::W), Card::E);
    EXPECT_EQ(Orientation::getOppositeCard(Card::E), Card::W);
}

struct CooCase {
    sf::Vector2i to;
    Card expected;
};

void PrintTo(const CooCase& c, std::ostream* os) {
    *os << c.to.x << "," << c.to.y;
}

class OrientationCardFromCoos : public testing::TestWithParam<CooCase> {};

TEST_P(OrientationCardFromCoos, SideSeenFromTile3_4) {
    EXPECT_EQ(Orientation::getCardFromCoos({3, 4}, GetParam().to), GetParam().expected);
}

// Distance along a row or column does not matter: {3, 9} is still S. The tile itself and the
// diagonal {4, 5} give N, so N alone does not prove that the target lies to the north.
INSTANTIATE_TEST_SUITE_P(Tiles, OrientationCardFromCoos,
                         testing::Values(CooCase{{3, 5}, Card::S}, CooCase{{3, 3}, Card::N}, CooCase{{4, 4}, Card::E},
                                         CooCase{{2, 4}, Card::W}, CooCase{{3, 4}, Card::N}, CooCase{{4, 5}, Card::N},
                                         CooCase{{3, 9}, Card::S}, CooCase{{-7, 4}, Card::W}));

class OrientationBadText : public testing::TestWithParam<const char*> {};

TEST_P(OrientationBadText, IsRejectedWithInvalidArgument) {
    EXPECT_THROW((void)nlohmann::json(GetParam()).get<Orientation>(), std::invalid_argument);
}

// Covers equal sides, letters that are no side, lower case, and texts too short to have a third
// character.
INSTANTIATE_TEST_SUITE_P(Texts, OrientationBadText, testing::Values("S_S", "E_E", "X_N", "S_x", "s_n", "SN", "S", ""));

TEST(Orientation, ReadingIgnoresTheMiddleCharacterAndRefusesNonText) {
    EXPECT_EQ(nlohmann::json("S N").get<Orientation>(), Orientation::S_N);
    EXPECT_EQ(nlohmann::json("W-S").get<Orientation>(), Orientation::W_S);
    // Here the error is the JSON library's own, which is not a std::invalid_argument, so a caller
    // has to handle both kinds.
    EXPECT_THROW((void)nlohmann::json(2).get<Orientation>(), nlohmann::json::type_error);
}

// EXPECT_DEATH runs the statement in a child process and matches the pattern against its error
// output, so the abort does not end the test run.
TEST(OrientationDeathTest, BuildingFromEqualCardsAsserts) {
    EXPECT_DEATH((void)Orientation::buildFromCards(Card::W, Card::W), "from != to");
}
TEST(OrientationDeathTest, ValuesOutsideTheTwelveAssertFalse) {
    const auto notACard = static_cast<Card>(7);
    EXPECT_DEATH((void)Orientation::getChar(notACard), "Assertion failed: false");
    EXPECT_DEATH((void)Orientation::getOppositeCard(notACard), "Assertion failed: false");
    // Built through the constructor, equal sides do not give the from != to message of
    // buildFromCards.
    EXPECT_DEATH((void)Orientation(Card::E, Card::E).getRelOutput(), "Assertion failed: false");
    EXPECT_DEATH((void)Orientation(Card::S, notACard).getRelOutput(), "Assertion failed: false");
}
} // namespace
