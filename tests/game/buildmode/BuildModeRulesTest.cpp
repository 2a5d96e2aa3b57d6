/*
 * Pins down the rules build mode follows for footprints, preview colours, belt turns, underground
 * pieces, the button bar and belt drawing. The functions under test take plain values and return
 * their result, so no scene, client or fixture is needed and the tests can run in any order. Two
 * conventions run through the numbers: a tile is 96 units wide, and y grows southward, so the tile
 * north of (5, 5) is (5, 4).
 */
#include "Systems/BuildModeRules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace R = Systems::BuildModeRules;

namespace {

// Lists the tiles row by row from (0, 0), so that tile is the top left corner of the footprint.
std::vector<sf::Vector2i> square(int n) {
    std::vector<sf::Vector2i> tiles;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            tiles.emplace_back(x, y);
    return tiles;
}

TEST(BuildModeRules, FootprintsAreCentredOnThePointersTile) {
    EXPECT_EQ(R::previewReferenceTile({10, 10}, square(3)), sf::Vector2i(9, 9));
    // Even sides leave the extra column and row to the right and below.
    EXPECT_EQ(R::previewReferenceTile({10, 10}, square(2)), sf::Vector2i(10, 10));
    EXPECT_EQ(R::previewReferenceTile({10, 10}, square(1)), sf::Vector2i(10, 10));
    // The expected shift is (side - 1) / 2 rounded down. For 4 that is 1: the footprint covers 9
    // to 12, one tile before the pointer and two after it.
    EXPECT_EQ(R::previewReferenceTile({10, 10}, square(4)), sf::Vector2i(9, 9));
    // A footprint reaching left of its reference tile: (-1, 0) .. (1, 0) is already centred.
    EXPECT_EQ(R::previewReferenceTile({0, 0}, {{-1, 0}, {0, 0}, {1, 0}}), sf::Vector2i(0, 0));
}

TEST(BuildModeRules, PreviewBackgroundsCoverTheFootprintInItsColour) {
    const auto squares = R::previewBackgrounds({4, 2}, {{0, 0}, {1, 0}, {0, 1}}, true);
    ASSERT_EQ(squares.size(), 3u);
    // The squares keep the order of the footprint: entry 1 is (1, 0), so it lands on tile (5, 2),
    // at (480, 192).
    EXPECT_EQ(squares[1].getPosition(), sf::Vector2f(5 * 96.f, 2 * 96.f));
    EXPECT_EQ(squares[2].getPosition(), sf::Vector2f(4 * 96.f, 3 * 96.f));
    for (const auto& s : squares) {
        EXPECT_EQ(s.getSize(), sf::Vector2f(96.f, 96.f));
        EXPECT_EQ(s.getFillColor(), sf::Color(0, 255, 0, 75));
    }
    EXPECT_EQ(R::previewBackgrounds({4, 2}, {{0, 0}}, false)[0].getFillColor(), sf::Color(255, 0, 0, 75));
    // This overload takes a rectangle already in map units, so neither position nor size is
    // multiplied by 96.
    const sf::RectangleShape resource = R::previewBackground({10.f, 20.f, 30.f, 40.f}, false);
    EXPECT_EQ(resource.getPosition(), sf::Vector2f(10.f, 20.f));
    EXPECT_EQ(resource.getSize(), sf::Vector2f(30.f, 40.f));
    EXPECT_EQ(resource.getFillColor(), sf::Color(255, 0, 0, 75));
}

TEST(BuildModeRules, TheChainsFirstBeltTurnsTowardTheSecond) {
    struct Case {
        const char* name;
        Orientation q;
        sf::Vector2i t;
        Orientation expected;
    };
    // q stands on (5, 5).
    const std::vector<Case> cases = {
        {"ahead", Orientation::S_N, {5, 4}, Orientation::S_N},
        {"to the right", Orientation::S_N, {6, 5}, Orientation::S_E},
        {"to the left", Orientation::S_N, {4, 5}, Orientation::S_W},
        // On the input side: the input moves to the opposite side.
        {"behind", Orientation::S_N, {5, 6}, Orientation::N_S},
        {"behind an east belt", Orientation::W_E, {4, 5}, Orientation::E_W},
    };
    // Normally only the output turns: (6, 5) is east of (5, 5), so south-north becomes south-east.
    // A west-east belt with the next tile at (4, 5) would have input and output on the same side,
    // so its input moves to the east.
    for (const Case& c : cases)
        EXPECT_EQ(R::turnFirstBelt(c.q, {5, 5}, c.t), c.expected) << c.name;
}

TEST(BuildModeRules, MiddleBeltsTakeTheirInputFromThePreviousBelt) {
    // r goes north into q at (5, 5): q's input is south.
    EXPECT_EQ(R::turnMiddleBelt(Orientation::S_N, {5, 5}, {6, 5}), Orientation::S_E);
    // The first argument is the orientation of r, the belt before, and not that of q. r's output
    // side decides where q is entered: leaving north means entering q from the south.
    EXPECT_EQ(R::turnMiddleBelt(Orientation::S_N, {5, 5}, {5, 4}), Orientation::S_N);
    EXPECT_EQ(R::turnMiddleBelt(Orientation::W_E, {5, 5}, {5, 6}), Orientation::W_S);
    // Back onto r's side: nothing links them.
    EXPECT_EQ(R::turnMiddleBelt(Orientation::S_N, {5, 5}, {5, 6}), std::nullopt);
    // The continuing belt is straight and keeps only the output side: after south-east comes
    // west-east, after east-south comes north-south.
    for (const Orientation o : {Orientation::S_N, Orientation::S_E, Orientation::N_W, Orientation::E_S})
        EXPECT_EQ(R::continueBelt(o), Orientation(Orientation::getOppositeCard(o.getTo()), o.getTo()));
}

TEST(BuildModeRules, UndergroundPreviewsAlternate) {
    using U = UndergroundType;
    // The second type is kept unless it equals the first, in which case it flips between entry and
    // exit. NONE on either side changes nothing.
    EXPECT_EQ(R::alternateUnderground(U::ENTRY, U::ENTRY), U::EXIT);
    EXPECT_EQ(R::alternateUnderground(U::EXIT, U::EXIT), U::ENTRY);
    EXPECT_EQ(R::alternateUnderground(U::EXIT, U::ENTRY), U::ENTRY);
    EXPECT_EQ(R::alternateUnderground(U::ENTRY, U::EXIT), U::EXIT);
    EXPECT_EQ(R::alternateUnderground(U::NONE, U::ENTRY), U::ENTRY);
    EXPECT_EQ(R::alternateUnderground(U::ENTRY, U::NONE), U::NONE);
}

TEST(BuildModeRules, TheButtonBarStandsCentredAboveTheSpriteInsideTheGroup) {
    const sf::Vector2f b(100.f, 100.f);
    const std::array<R::BarButtonState, 3> all{{{true, b}, {true, b}, {true, b}}};
    // Hidden buttons take no room and yield no centre, so this bar returns a single position.
    const std::array<R::BarButtonState, 3> validateOnly{{{false, b}, {false, b}, {true, b}}};
    const sf::Vector2f group(1280.f, 720.f);
    struct Case {
        const char* name;
        sf::Vector2f anchor;
        std::array<R::BarButtonState, 3> buttons;
        std::vector<sf::Vector2f> centres;
    };
    const std::vector<Case> cases = {
        // 3 x 100 + 2 x 30 = 360 wide, from 640 - 180.
        {"three buttons", {640.f, 400.f}, all, {{510.f, 350.f}, {640.f, 350.f}, {770.f, 350.f}}},
        {"one button centred", {640.f, 400.f}, validateOnly, {{640.f, 350.f}}},
        {"clamped left and top", {20.f, 30.f}, all, {{50.f, 50.f}, {180.f, 50.f}, {310.f, 50.f}}},
        {"clamped right and bottom", {1270.f, 900.f}, validateOnly, {{1230.f, 670.f}}},
    };
    // The anchor is the middle of the sprite's top edge. For (20, 30), three buttons would start
    // at 20 - 180 = -160, so the bar moves to 0 and the centres to 50, 180 and 310. At the right
    // and bottom edges the centre stops at 1280 - 50 = 1230 and 720 - 50 = 670.
    for (const Case& c : cases) {
        const std::vector<sf::Vector2f> centres = R::layoutButtonBar(c.anchor, c.buttons, group);
        ASSERT_EQ(centres.size(), c.centres.size()) << c.name;
        for (std::size_t i = 0; i < centres.size(); ++i) {
            EXPECT_FLOAT_EQ(centres[i].x, c.centres[i].x) << c.name << " " << i;
            EXPECT_FLOAT_EQ(centres[i].y, c.centres[i].y) << c.name << " " << i;
        }
    }
    EXPECT_TRUE(R::layoutButtonBar({0.f, 0.f}, {}, group).empty());
}

TEST(BuildModeRules, TheArrowHandlePointsWhereTheBeltGoes) {
    EXPECT_EQ(R::arrowHandlePosition({3, 4}), sf::Vector2f(3.5f * 96.f, 4.5f * 96.f));
    // Degrees count clockwise from east, because y points down.
    EXPECT_FLOAT_EQ(R::arrowHandleRotation(Orientation::E), 0.f);
    EXPECT_FLOAT_EQ(R::arrowHandleRotation(Orientation::S), 90.f);
    EXPECT_FLOAT_EQ(R::arrowHandleRotation(Orientation::W), 180.f);
    EXPECT_FLOAT_EQ(R::arrowHandleRotation(Orientation::N), 270.f);
}

TEST(BuildModeRules, BeltDrawingAddsOnFreeAdjacentTilesAndRemovesWhenMovingBack) {
    using S = R::BeltDrawStep;
    struct Case {
        const char* name;
        R::BeltDrawState state;
        S step;
    };
    // As the cases show, the flags tell in order whether the tile is buildable, already in the
    // chain, adjacent to the last belt, and that of the second-last belt. The second flag matters
    // because an older belt's tile is still buildable and adjacent, and would otherwise get
    // another belt.
    const std::vector<Case> cases = {
        {"free adjacent grass", {true, false, true, false}, S::AddBelt},
        {"diagonal", {true, false, false, false}, S::Nothing},
        {"water or occupied", {false, false, true, false}, S::Nothing},
        // Previews stand in no tile of the map, so their tiles stay buildable.
        {"back on the second-last", {true, true, true, true}, S::RemoveLast},
        {"an older belt of the chain", {true, true, true, false}, S::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::beltDrawStep(c.state), c.step) << c.name;
}

} // namespace
