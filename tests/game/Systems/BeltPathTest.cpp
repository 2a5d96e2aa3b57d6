/*
 * Builds belts and underground pieces on a small land and checks the path that connected belts
 * share: its length, its items, and how building and destroying extends, joins, splits, closes or
 * opens it. Items enter at the path's start with receiveItem, advance by one frame per updateItems
 * and leave at its end through giveItem. Each item stores only its distance to the item ahead, so
 * the expected numbers are sums of such gaps at 50 frames and 96 pixels per straight tile.
 * Building or destroying can move or replace path records, so tests look a path up again through
 * its belt afterwards.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Belt.hpp"
#include "Components/C_BeltPath.hpp"
#include "Components/C_Sprite.hpp"
#include "Systems/BeltPath/BeltPath.hpp"
#include "Systems/Sprite.hpp"

#include <gtest/gtest.h>

using land_support::item;
using land_support::LandFixture;
namespace BP = Systems::BeltPath;

namespace {

class BeltPathTest : public ::testing::Test {
protected:
    LandFixture f{40, 40};

    ecs::entity pathOf(ecs::entity belt) { return f.reg().get<C_Belt>(belt).m_beltPathAssigned; }
    // The reference points into the registry's storage. It serves for moving items, but after a
    // belt is placed or destroyed call this again with a belt that still exists.
    C_BeltPath& bp(ecs::entity belt) { return f.reg().get<C_BeltPath>(pathOf(belt)); }
    // A straight line of belts going north from (x, yStart) to (x, yEnd), built start first.
    std::vector<ecs::entity> northLine(int x, int yStart, int yEnd) {
        std::vector<ecs::entity> belts;
        // North is decreasing y and both ends are included, so northLine(2, 10, 8) gives three
        // belts, with index 0 at the path's start.
        for (int y = yStart; y >= yEnd; --y)
            belts.push_back(f.place(PresetEntity::BELT, {x, y}, Orientation::S_N));
        return belts;
    }
    // Lists the gaps in m_items order, front item first. The first gap runs to the path's end,
    // each later one to the item ahead, so their sum is the last item's distance to the end.
    std::vector<std::uint32_t> gaps(const C_BeltPath& p) {
        std::vector<std::uint32_t> g;
        for (const auto& i : p.m_items)
            g.push_back(i.frameToForwardItem);
        return g;
    }
};

TEST_F(BeltPathTest, GeometryOfLoneBeltsTurnsAndPassages) {
    const ecs::entity lone = f.place(PresetEntity::BELT, {1, 1});
    // One tile takes 50 frames, and with no item on it the whole length is free before the first
    // one, so m_frameToFirst is 50 as well.
    EXPECT_EQ(bp(lone).m_totalFrameTravel, 50u);
    EXPECT_FLOAT_EQ(bp(lone).m_totalPxlTravel, 96.f);
    EXPECT_EQ(bp(lone).m_frameToFirst, 50u);
    const ecs::entity turn = f.place(PresetEntity::BELT, {5, 1}, Orientation::S_E);
    // A turn cuts the corner, so it is shorter in pixels than the 96 of a straight tile.
    EXPECT_NEAR(bp(turn).m_totalPxlTravel, 88.13f, 0.01f);
    const ecs::entity entry = f.placeUnderground({10, 10}, Orientation::S_N, UndergroundType::ENTRY);
    const ecs::entity exit = f.placeUnderground({10, 6}, Orientation::S_N, UndergroundType::EXIT);
    EXPECT_EQ(pathOf(entry), pathOf(exit));
    // The hidden tiles count too: from y 10 to y 6 is 5 tiles, hence 5 * 50 = 250 frames and 5 *
    // 96 = 480 pixels, though the path holds just two pieces.
    EXPECT_EQ(bp(entry).m_totalFrameTravel, 250u);
    EXPECT_FLOAT_EQ(bp(entry).m_totalPxlTravel, 480.f);
    EXPECT_EQ(f.reg().get<C_Belt>(entry).m_connectedUnderground, exit);
    EXPECT_FALSE(BP::isBeltPathCircular(bp(entry), f.reg(), f.land.getTileMap()));
}

TEST_F(BeltPathTest, ItemsEnterSpacedAndQueueAtTheEnd) {
    const auto belts = northLine(2, 10, 8);
    C_BeltPath& p = bp(belts[0]);
    ASSERT_TRUE(BP::receiveItem(p, f.reg(), item("IRON_PLATE")));
    // Three tiles are 150 frames, and a new item stands at the very start, so its gap is the full
    // length and no free frame is left behind it.
    EXPECT_EQ(gaps(p), std::vector<std::uint32_t>{150});
    EXPECT_EQ(p.m_frameToFirst, 0u);
    EXPECT_EQ(p.m_items[0].indexObj, 1u);
    // The start is the middle of the south edge of tile (2, 10): x = 2 * 96 + 48, and y = 11 * 96
    // because y grows southwards.
    EXPECT_EQ(p.m_items[0].sprite.getPosition(), sf::Vector2f(2 * 96 + 48, 11 * 96));
    EXPECT_FALSE(BP::receiveItem(p, f.reg(), item("IRON_PLATE")));
    // Items need 25 frames between them. After 24 steps the start is still refused; the 25th step
    // makes the room, leaving gaps of 150 - 25 = 125 and 25.
    for (int i = 0; i < 24; ++i)
        BP::updateItems(p, f.reg());
    EXPECT_FALSE(BP::receiveItem(p, f.reg(), item("IRON_PLATE")));
    BP::updateItems(p, f.reg());
    ASSERT_TRUE(BP::receiveItem(p, f.reg(), item("COAL")));
    EXPECT_EQ(gaps(p), (std::vector<std::uint32_t>{125, 25}));
    for (int i = 0; i < 125; ++i)
        BP::updateItems(p, f.reg());
    // The first item has used up its 125 frames and stands on the north edge of tile y 8. The
    // second moved along with it, so its gap stayed at 25.
    EXPECT_EQ(gaps(p), (std::vector<std::uint32_t>{0, 25}));
    EXPECT_NEAR(p.m_items[0].sprite.getPosition().y, 8 * 96.f, 0.01f);
    // A requested type must match the item at the end, which is iron here, so asking for coal
    // takes nothing. With std::nullopt whatever stands there is taken.
    EXPECT_FALSE(BP::giveItem(p, f.reg(), item("COAL")));
    EXPECT_EQ(BP::giveItem(p, f.reg(), std::nullopt), item("IRON_PLATE"));
    // With the iron gone the coal is the front item, and its unchanged 25 now counts to the path's
    // end. Until that reaches 0, giveItem has nothing to give.
    EXPECT_EQ(gaps(p), std::vector<std::uint32_t>{25});
    EXPECT_FALSE(BP::giveItem(p, f.reg(), std::nullopt));
    BP::updateItems(p, f.reg());
    EXPECT_EQ(gaps(p), std::vector<std::uint32_t>{24});
}

TEST_F(BeltPathTest, APathOfNTilesHoldsTwoNPlusOneItems) {
    for (int n : {1, 3}) {
        const auto belts = northLine(10 + n, 20, 20 - n + 1);
        C_BeltPath& p = bp(belts[0]);
        std::size_t accepted = 0;
        // Offers an item before every step for longer than the path needs to fill. Items 25 frames
        // apart, with one on each end, give 50n / 25 + 1 places: 3 for one tile, 7 for three.
        for (int i = 0; i < 50 * n + 200; ++i) {
            if (BP::receiveItem(p, f.reg(), item("IRON_PLATE")))
                ++accepted;
            BP::updateItems(p, f.reg());
        }
        EXPECT_EQ(accepted, static_cast<std::size_t>(2 * n + 1)) << n;
        // On a full path no gap can shrink, which shows as a first movable index one past the last
        // item.
        EXPECT_EQ(p.m_firstMovable, p.m_items.size());
    }
}

TEST_F(BeltPathTest, ItemQueriesOfAPath) {
    const auto belts = northLine(3, 10, 9);
    C_BeltPath& p = bp(belts[0]);
    for (const char* id : {"IRON_PLATE", "COAL", "IRON_PLATE"}) {
        ASSERT_TRUE(BP::receiveItem(p, f.reg(), item(id)));
        for (int i = 0; i < 25; ++i)
            BP::updateItems(p, f.reg());
    }
    // Each type is listed once, in order from the front, although two iron plates are on the path.
    EXPECT_EQ(BP::getPossibleITMDOutputs(p), (std::vector<ItemTypeMetaData>{item("IRON_PLATE"), item("COAL")}));
    const Inventory second = BP::getInvOnBelt(p, belts[1]);
    const Inventory first = BP::getInvOnBelt(p, belts[0]);
    // The items stand 75, 50 and 25 frames from the start. The one at 50 is right on the border of
    // the two belts, so the test fixes just the sum: each item must count on exactly one belt.
    std::uint32_t total = 0;
    for (const Inventory* inv : {&first, &second})
        for (const ItemStack& s : inv->getItemsWithConstraint())
            total += s.getNb();
    EXPECT_EQ(total, 3u);
    // A new path moves the path records: look the path up again.
    const ecs::entity other = f.place(PresetEntity::BELT, {30, 30});
    EXPECT_TRUE(BP::getInvOnBelt(bp(belts[0]), other).getItemsWithConstraint().empty());
}

TEST_F(BeltPathTest, TwoEqualItemsAndAnotherOnOneBeltGiveTwoStacks) {
    // A one-tile path holds three items, all on its belt.
    const ecs::entity belt = f.place(PresetEntity::BELT, {4, 10});
    C_BeltPath& p = bp(belt);
    for (const char* id : {"IRON_PLATE", "IRON_PLATE", "COAL"}) {
        ASSERT_TRUE(BP::receiveItem(p, f.reg(), item(id)));
        for (int i = 0; i < 25; ++i)
            BP::updateItems(p, f.reg());
    }
    // The items stand at 50, 25 and 0 frames, so both the item at the very end and the one at the
    // very start must count as on this belt.
    const Inventory inv = BP::getInvOnBelt(p, belt);
    ASSERT_EQ(inv.getItemsWithConstraint().size(), 2u);
    EXPECT_EQ(inv.getItemsWithConstraint()[0].getNb(), 2u);
    EXPECT_EQ(inv.getItemsWithConstraint()[1].getNb(), 1u);
}

TEST_F(BeltPathTest, BuildingExtendsAndJoinsPaths) {
    const auto a = northLine(5, 20, 19);
    C_BeltPath& pa = bp(a[0]);
    ASSERT_TRUE(BP::receiveItem(pa, f.reg(), item("IRON_PLATE")));
    // Copied by value, because placing the next belt may move the path record and its items.
    const sf::Vector2f before = pa.m_items[0].sprite.getPosition();
    const ecs::entity pathA = pathOf(a[0]);
    const ecs::entity extra = f.place(PresetEntity::BELT, {5, 18});
    EXPECT_EQ(pathOf(extra), pathA);
    EXPECT_EQ(bp(extra).m_totalFrameTravel, 150u);
    // The new belt lengthens the way ahead: the item keeps its place on the land while its gap
    // grows from 100 to 150.
    EXPECT_EQ(gaps(bp(extra)), std::vector<std::uint32_t>{150});
    EXPECT_EQ(bp(extra).m_items[0].sprite.getPosition(), before);
    // B further north, then the belt between the two.
    const auto b = northLine(5, 16, 15);
    ASSERT_TRUE(BP::receiveItem(bp(b[0]), f.reg(), item("COAL")));
    const ecs::entity pathB = pathOf(b[0]);
    f.place(PresetEntity::BELT, {5, 17});
    // The path behind the new belt survives and takes over the belts and items of the one ahead,
    // whose entity is destroyed. Items of the path ahead come first in the joined list.
    EXPECT_EQ(pathOf(b[0]), pathA);
    EXPECT_FALSE(f.reg().valid(pathB));
    const C_BeltPath& joined = f.reg().get<C_BeltPath>(pathA);
    ASSERT_EQ(joined.m_items.size(), 2u);
    EXPECT_EQ(joined.m_items[0].itmd, item("COAL"));
    // A's front item now counts to B's last item, which stands at B's start: its own 200 frames to A's old end.
    EXPECT_EQ(joined.m_items[1].frameToForwardItem, 200u);
    EXPECT_EQ(joined.m_items[0].frameToForwardItem, 100u);
    // The gaps, 100 and 200, fill all 6 * 50 = 300 frames, so there is no free space at the start.
    EXPECT_EQ(joined.m_frameToFirst, 0u);
    EXPECT_EQ(joined.m_path.size(), 6u);
}

TEST_F(BeltPathTest, RemovingAMiddleBeltSplitsWithTheGapsOfThePart) {
    const auto belts = northLine(6, 30, 26);
    C_BeltPath& p = bp(belts[0]);
    p.m_items.clear();
    // On 250 frames these gaps put the items 220, 120 and 30 frames from the start.
    for (std::uint32_t g : {30u, 100u, 90u}) {
        C_BeltPath::ItemOnBelt it;
        it.itmd = item("IRON_PLATE");
        it.frameToForwardItem = g;
        p.m_items.push_back(it);
    }
    // Re-place the items from their gaps through a structural no-op: extend and cut an end belt.
    const ecs::entity tail = f.place(PresetEntity::BELT, {6, 25});
    f.land.destroyEntity(tail);
    ASSERT_EQ(gaps(bp(belts[0])), (std::vector<std::uint32_t>{30, 100, 90}));
    // The third belt covers frames 100 to 150 and takes the item at 120 with it. The first part
    // keeps the item at 30, now 100 - 30 = 70 from its new end; the last part keeps the one at
    // 220, still 30 from its end.
    f.land.destroyEntity(belts[2]);
    EXPECT_EQ(bp(belts[0]).m_totalFrameTravel, 100u);
    EXPECT_EQ(gaps(bp(belts[0])), std::vector<std::uint32_t>{70});
    EXPECT_EQ(bp(belts[3]).m_totalFrameTravel, 100u);
    EXPECT_EQ(gaps(bp(belts[3])), std::vector<std::uint32_t>{30});
}

TEST_F(BeltPathTest, RemovingTheLastBeltDropsItsItems) {
    const auto belts = northLine(7, 30, 28);
    C_BeltPath& p = bp(belts[0]);
    // On 150 frames the items stand at 150, 125 and 60.
    for (std::uint32_t g : {0u, 25u, 65u}) {
        C_BeltPath::ItemOnBelt it;
        it.itmd = item("IRON_PLATE");
        it.frameToForwardItem = g;
        p.m_items.push_back(it);
    }
    const ecs::entity extra = f.place(PresetEntity::BELT, {7, 31});
    f.land.destroyEntity(extra);
    // Cutting the last 50 frames drops the items at 150 and 125. The one at 60 becomes the front
    // item, 100 - 60 = 40 frames from the new end.
    f.land.destroyEntity(belts[2]);
    EXPECT_EQ(gaps(bp(belts[0])), std::vector<std::uint32_t>{40});
}

TEST_F(BeltPathTest, ARingClosesAndOpensInTheMiddle) {
    // Clockwise ring on a 2 x 2 square.
    const ecs::entity a = f.place(PresetEntity::BELT, {10, 10}, Orientation::S_E);
    const ecs::entity b = f.place(PresetEntity::BELT, {11, 10}, Orientation::W_S);
    const ecs::entity c = f.place(PresetEntity::BELT, {11, 11}, Orientation::N_W);
    const ecs::entity d = f.place(PresetEntity::BELT, {10, 11}, Orientation::E_N);
    EXPECT_EQ(pathOf(a), pathOf(d));
    // A closed ring is still stored as a list with a first and a last belt, here in the order of
    // building.
    EXPECT_EQ(bp(a).m_path.front().entity, a);
    EXPECT_EQ(bp(a).m_path.back().entity, d);
    EXPECT_TRUE(BP::isBeltPathCircular(bp(a), f.reg(), f.land.getTileMap()));
    f.land.destroyEntity(b);
    // Opening a ring leaves one path, not two: it starts at the belt after the gap and runs over
    // the old seam from d to a.
    EXPECT_EQ(bp(c).m_path.front().entity, c);
    EXPECT_EQ(bp(c).m_path.back().entity, a);
    EXPECT_EQ(bp(c).m_path.size(), 3u);
    EXPECT_FALSE(BP::isBeltPathCircular(bp(c), f.reg(), f.land.getTileMap()));
}

TEST_F(BeltPathTest, UndergroundTakeOversAndReach) {
    const ecs::entity entry = f.placeUnderground({20, 30}, Orientation::S_N, UndergroundType::ENTRY);
    const ecs::entity far = f.placeUnderground({20, 26}, Orientation::S_N, UndergroundType::EXIT);
    const ecs::entity after = f.place(PresetEntity::BELT, {20, 25});
    EXPECT_EQ(pathOf(after), pathOf(entry));
    // An exit between the two takes the entry over. The old exit loses its partner and starts a
    // path of its own.
    const ecs::entity near = f.placeUnderground({20, 28}, Orientation::S_N, UndergroundType::EXIT);
    EXPECT_EQ(f.reg().get<C_Belt>(entry).m_connectedUnderground, near);
    EXPECT_FALSE(f.reg().valid(f.reg().get<C_Belt>(far).m_connectedUnderground));
    EXPECT_EQ(bp(far).m_path.front().entity, far);
    EXPECT_EQ(bp(entry).m_path.back().entity, near);
    // Six tiles away is out of reach.
    const ecs::entity entry2 = f.placeUnderground({30, 30}, Orientation::S_N, UndergroundType::ENTRY);
    const ecs::entity exit6 = f.placeUnderground({30, 24}, Orientation::S_N, UndergroundType::EXIT);
    EXPECT_NE(pathOf(entry2), pathOf(exit6));
    // A destroyed partner counts as unpaired.
    f.land.destroyEntity(entry);
    const ecs::entity entry3 = f.placeUnderground({20, 29}, Orientation::S_N, UndergroundType::ENTRY);
    EXPECT_EQ(f.reg().get<C_Belt>(entry3).m_connectedUnderground, near);
    EXPECT_EQ(pathOf(entry3), pathOf(near));
}

TEST_F(BeltPathTest, ALoopThroughAnUndergroundPassageClosesAndOpens) {
    const ecs::entity entry = f.placeUnderground({10, 10}, Orientation::S_N, UndergroundType::ENTRY);
    const ecs::entity exit = f.placeUnderground({10, 7}, Orientation::S_N, UndergroundType::EXIT);
    f.place(PresetEntity::BELT, {10, 6}, Orientation::S_E);
    f.place(PresetEntity::BELT, {11, 6}, Orientation::W_S);
    std::vector<ecs::entity> side;
    for (int y = 7; y <= 10; ++y)
        side.push_back(f.place(PresetEntity::BELT, {11, y}, Orientation::N_S));
    f.place(PresetEntity::BELT, {11, 11}, Orientation::N_W);
    ASSERT_TRUE(BP::receiveItem(bp(entry), f.reg(), item("IRON_PLATE")));
    const ecs::entity last = f.place(PresetEntity::BELT, {10, 11}, Orientation::E_N);
    EXPECT_EQ(pathOf(last), pathOf(entry));
    EXPECT_EQ(pathOf(exit), pathOf(entry));
    EXPECT_TRUE(BP::isBeltPathCircular(bp(entry), f.reg(), f.land.getTileMap()));
    // Ten belts with the two hidden tiles of the passage: 12 tiles.
    EXPECT_EQ(bp(entry).m_totalFrameTravel, 600u);
    for (int i = 0; i < 200; ++i)
        f.land.updateUPS();
    // Side belt 1 lies away from the list's seam, so the new list must begin at side belt 2, cross
    // the seam and the passage, and end at side belt 0 with the underground pair intact.
    f.land.destroyEntity(side[1]);
    const C_BeltPath& opened = bp(side[2]);
    EXPECT_EQ(opened.m_path.front().entity, side[2]);
    EXPECT_EQ(opened.m_path.back().entity, side[0]);
    EXPECT_FALSE(BP::isBeltPathCircular(opened, f.reg(), f.land.getTileMap()));
    EXPECT_EQ(f.reg().get<C_Belt>(entry).m_connectedUnderground, exit);
    // A new exit nearer the entry takes it over and cuts the old exit's part off.
    const ecs::entity nearer = f.placeUnderground({10, 8}, Orientation::S_N, UndergroundType::EXIT);
    EXPECT_EQ(f.reg().get<C_Belt>(entry).m_connectedUnderground, nearer);
    EXPECT_EQ(bp(exit).m_path.front().entity, exit);
    EXPECT_EQ(bp(entry).m_path.back().entity, nearer);
    f.land.destroyEntity(nearer);
    // The entry does not pair up with the old exit again by itself; it becomes the end of its
    // path.
    EXPECT_EQ(bp(entry).m_path.back().entity, entry);
}

TEST_F(BeltPathTest, DebugColours) {
    const auto belts = northLine(8, 10, 8);
    const ecs::entity lone = f.place(PresetEntity::BELT, {15, 15});
    BP::setShowDebug(f.reg(), true);
    const auto colour = [&](ecs::entity e) { return f.reg().get<C_Sprite>(e).m_sprite.getColor(); };
    EXPECT_EQ(colour(belts[0]), sf::Color::Green);
    EXPECT_EQ(colour(belts[1]), sf::Color::Magenta);
    EXPECT_EQ(colour(belts[2]), sf::Color::Red);
    // A lone belt is both first and last on its path, and the colour of the first wins.
    EXPECT_EQ(colour(lone), sf::Color::Green);
    BP::setShowDebug(f.reg(), false);
    EXPECT_EQ(colour(belts[1]), sf::Color::White);
}

TEST_F(BeltPathTest, BeltSheetsFollowSimulatedTime) {
    const ecs::entity belt = f.place(PresetEntity::BELT, {1, 1});
    const auto cell = [&] { return f.reg().get<C_Sprite>(belt).m_sprite.getIndexTexture(); };
    f.step(25);
    EXPECT_EQ(cell(), 7u);
    // A sheet attached again shows its first cell until the next step, which gives it the time's cell even when
    // that cell is the one the belt showed before.
    Systems::Sprite::updateSprites(belt, f.reg());
    ASSERT_EQ(cell(), 0u);
    f.step(1);
    EXPECT_EQ(cell(), 7u);
    // 25 + 1 + 24 makes 50 steps in all, after which the sheet is back at its first cell.
    // Attaching it again has not shifted the cycle.
    f.step(24);
    EXPECT_EQ(cell(), 0u);
}

} // namespace
