/*
 * Places drills, pumps, chests and machines on a small land and compares exact countdowns,
 * colours, tile lists and sprite geometry with known figures. The collector tests go through a
 * shared fixture: a building or deposit is placed, the land is stepped, and the component is read
 * back from the registry. The sprite tests skip the land's step and call the animation functions
 * on one sprite directly. Tiles are 96 world units wide throughout, so buildings are placed by
 * tile and deposits by tile times 96.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Orientation.hpp"
#include "Components/C_Quality.hpp"
#include "Components/C_ResourceCollector.hpp"
#include "Components/C_Sprite.hpp"
#include "Components/C_Tileable.hpp"
#include "Graphics/SFML/SpriteSheetSFML.hpp"
#include "Graphics/SFML/TextureSheetSFML.hpp"
#include "Systems/Sprite.hpp"
#include "Systems/Update.hpp"

#include <gtest/gtest.h>

#include <cmath>

using land_support::item;
using land_support::LandFixture;

namespace {

class CollectorTest : public ::testing::Test {
protected:
    LandFixture f{40, 40};
    C_ResourceCollector& rc(ecs::entity e) { return f.reg().get<C_ResourceCollector>(e); }
    // Without a quality the drill comes from its preset. With one it has to go through an item,
    // because the quality travels in the item's metadata.
    ecs::entity drillAt(sf::Vector2i tile, std::optional<QualityEnum> quality = {}) {
        if (!quality)
            return f.place(PresetEntity::MINERAL_DRILL, tile);
        ItemTypeMetaData it = item("MINERAL_DRILL");
        it.m_metaData.m_quality = MetaDataItem::Quality{*quality};
        return f.placeItem(it, tile);
    }
};

TEST_F(CollectorTest, NothingToCollectGivesNoEntryAndNoVibration) {
    const ecs::entity d = drillAt({10, 10});
    EXPECT_TRUE(rc(d).getProds().empty());
    // Stepping checks that a collector without products does not start its animation by itself.
    // The refusal below shows that a drill takes no deliveries, not even of ore.
    f.step(5);
    EXPECT_FALSE(f.reg().get<C_Sprite>(d).m_animation);
    EXPECT_FALSE(rc(d).receiveItem(item("IRON_ORE")));
}

TEST_F(CollectorTest, ACentreExactlyAtTheRadiusIsOutside) {
    const ecs::entity d = drillAt({10, 10});
    const sf::Vector2f o = rc(d).getOriginAreaRadiusMode();
    // The comparison is strict: a distance of 100 with a radius of 100 is outside, 99.9 is inside.
    EXPECT_FALSE(rc(d).isInRadius(100.f, o + sf::Vector2f(100.f, 0.f)));
    EXPECT_TRUE(rc(d).isInRadius(100.f, o + sf::Vector2f(99.9f, 0.f)));
}

TEST_F(CollectorTest, DepositsAddTheirRatesAndQualitySpeedsUp) {
    // The deposit stands at (960, 1728), eight tiles below the drill's tile. It is there before
    // the drill, so placing the drill has to find it.
    f.placeResource(PresetEntity::IRON, {10 * 96.f, 18 * 96.f});
    const ecs::entity bronze = drillAt({10, 10}, QualityEnum::BRONZE);
    ASSERT_EQ(rc(bronze).getProds().size(), 1u);
    // Equal rates that add up to 3000 frames for two deposits, as below, mean 6000 frames for one.
    // Bronze brings that down to 4800, a speed-up of 1.25.
    EXPECT_EQ(rc(bronze).getProds()[0].CDFrame, 4800u);
    const ecs::entity plain = drillAt({20, 10});
    // Here the drill comes first, so each new deposit has to reach a collector that already
    // stands. Two deposits of the same item share one entry, while each has its own shape; the
    // count of 2 also shows that the first drill's deposit is out of this one's reach.
    f.placeResource(PresetEntity::IRON, {20 * 96.f, 18 * 96.f});
    f.placeResource(PresetEntity::IRON, {22 * 96.f, 18 * 96.f});
    ASSERT_EQ(rc(plain).getProds().size(), 1u);
    EXPECT_EQ(rc(plain).getProds()[0].CDFrame, 3000u);
    EXPECT_EQ(rc(plain).getInShapes().size(), 2u);
}

TEST_F(CollectorTest, ProgressSurvivesARescanAndHandOverFollowsTheFilter) {
    const ecs::entity d = drillAt({10, 10});
    f.placeResource(PresetEntity::IRON, {10 * 96.f, 18 * 96.f});
    // A hand-set value that differs from any full countdown, so a rescan that restarted the
    // progress would show.
    rc(d).getProds()[0].nbFrameLeft = 100;
    f.placeResource(PresetEntity::IRON, {12 * 96.f, 18 * 96.f});
    EXPECT_EQ(rc(d).getProds()[0].CDFrame, 3000u);
    EXPECT_EQ(rc(d).getProds()[0].nbFrameLeft, 100u);
    // The countdown goes from 100 to 0 in these steps, and the last of them still leaves the
    // animation on. Only the next step, which starts with 0 frames left, switches it off.
    f.step(100);
    EXPECT_TRUE(f.reg().get<C_Sprite>(d).m_animation);
    EXPECT_EQ(rc(d).getProds()[0].nbFrameLeft, 0u);
    f.step();
    EXPECT_FALSE(f.reg().get<C_Sprite>(d).m_animation);
    // A finished item waits until it is taken. A filter for another item is refused and the ore
    // stays; an empty filter accepts what is there, and that hand-over restarts the countdown at
    // the full 3000.
    EXPECT_FALSE(rc(d).giveItem(item("COAL")));
    EXPECT_EQ(rc(d).giveItem(std::nullopt), item("IRON_ORE"));
    EXPECT_EQ(rc(d).getProds()[0].nbFrameLeft, 3000u);
}

TEST_F(CollectorTest, ARockAVegetalDrillDoesNotTakeIsOutlinedRed) {
    f.placeResource(PresetEntity::ROCK, {10 * 96.f, 18 * 96.f});
    const ecs::entity d = f.place(PresetEntity::VEGETAL_DRILL, {10, 10});
    EXPECT_TRUE(rc(d).getProds().empty());
    // A deposit in range that the drill cannot use is kept in a separate list of shapes and adds
    // no product.
    EXPECT_EQ(rc(d).getOutShapes().size(), 1u);
    EXPECT_EQ(rc(d).getOutShapes()[0].getOutlineColor(), sf::Color(255, 0, 0, 150));
}

TEST_F(CollectorTest, APumpTurnsItsTilesWithIt) {
    const ecs::entity straight = f.place(PresetEntity::WATER_PUMP, {10, 10}, Orientation::S_N);
    const ecs::entity turned = f.place(PresetEntity::WATER_PUMP, {25, 25}, Orientation::W_E);
    const auto& a = rc(straight).getListRSBgCollected();
    const auto& b = rc(turned).getListRSBgCollected();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const sf::Vector2f va = a[i].getPosition() / 96.f - sf::Vector2f(10, 10);
        const sf::Vector2f vb = b[i].getPosition() / 96.f - sf::Vector2f(25, 25);
        // A quarter turn maps (x, y) to (-y, x): a tile at (0, -1) ends at (1, 0). Comparing index
        // by index also requires both lists to keep the same order. Exact equality works because
        // multiples of 96 divide without rounding.
        EXPECT_EQ(vb, sf::Vector2f(-va.y, va.x));
    }
}

TEST(Sprites, DistortionSquashesAndComesBackExactly) {
    LandFixture f;
    const ecs::entity m = f.place(PresetEntity::BUILDING_ASS, {0, 0});
    C_Sprite& s = f.reg().get<C_Sprite>(m);
    const sf::Vector2f scale = s.m_sprite.getScale();
    const sf::Vector2f pos = s.m_sprite.getPosition();
    const sf::Vector2f origin = s.m_sprite.getOrigin();
    const sf::FloatRect before = s.m_sprite.getGlobalBounds();
    Systems::Sprite::setAnimation(s, C_Sprite::Animation{C_Sprite::Animation::Type::DISTORTION, 150, 0.05f});
    // Starting the animation must not make the picture jump, so the horizontal centre of its
    // bounds is compared before and after.
    const sf::FloatRect started = s.m_sprite.getGlobalBounds();
    EXPECT_NEAR(started.left + started.width / 2, before.left + before.width / 2, 1e-3f);
    // 37 of 150 frames is about a quarter of the animation, where the stretch reaches its full
    // 0.05: width times 1.05, height times 0.95.
    for (int i = 0; i < 37; ++i)
        Systems::Update::updateUPS(s, nullptr, sf::Time::Zero);
    EXPECT_NEAR(s.m_sprite.getScale().x / scale.x, 1.05f, 0.001f);
    EXPECT_NEAR(s.m_sprite.getScale().y / scale.y, 0.95f, 0.001f);
    Systems::Sprite::setAnimation(s, std::nullopt);
    // These checks are exact, unlike those above: rounding left over from scaling there and back
    // would fail them, and would pile up over repeated animations.
    EXPECT_EQ(s.m_sprite.getScale(), scale);
    EXPECT_EQ(s.m_sprite.getPosition(), pos);
    EXPECT_EQ(s.m_sprite.getOrigin(), origin);
    const std::uint32_t counter = s.m_numFrameAnim;
    // Clearing an animation that is already cleared must change nothing, the frame counter
    // included.
    Systems::Sprite::setAnimation(s, std::nullopt);
    EXPECT_EQ(s.m_numFrameAnim, counter);
}

TEST(Sprites, VibrationStaysWithinItsAmplitude) {
    LandFixture f;
    const ecs::entity c = f.place(PresetEntity::CHEST, {3, 3});
    C_Sprite& s = f.reg().get<C_Sprite>(c);
    const sf::Vector2f rest = s.m_sprite.getPosition();
    Systems::Sprite::setAnimation(s, C_Sprite::Animation{C_Sprite::Animation::Type::VIBRATION, 3, 0.005f});
    for (int i = 0; i < 30; ++i) {
        Systems::Update::updateUPS(s, nullptr, sf::Time::Zero);
        const sf::Vector2f d = s.m_sprite.getPosition() - rest;
        // The offset is bounded and not predicted: 0.005 of a 96-unit tile is 0.48 units each way,
        // plus a little room for float rounding.
        EXPECT_LE(std::abs(d.x), 96.f * 0.005f + 1e-3f);
        EXPECT_LE(std::abs(d.y), 96.f * 0.005f + 1e-3f);
    }
    Systems::Sprite::setAnimation(s, std::nullopt);
    EXPECT_EQ(s.m_sprite.getPosition(), rest);
}

TEST(Sprites, FootprintsScaleThePicture) {
    LandFixture f;
    const ecs::entity pump = f.place(PresetEntity::WATER_PUMP, {0, 0});
    const sf::FloatRect b = f.reg().get<C_Sprite>(pump).m_sprite.getGlobalBounds();
    // The pump covers 8 by 4 tiles, so its picture must measure 768 by 384 units.
    EXPECT_NEAR(b.width, 8 * 96.f, 1e-2f);
    EXPECT_NEAR(b.height, 4 * 96.f, 1e-2f);
}

TEST(Sprites, ASheetWithCellsOfSizeZeroKeepsItsScale) {
    const TextureSheetSFML empty(nullptr, {1, 1}, true);
    SpriteSheetSFML sprite("data/none.png");
    // The wanted size is given before the sheet is known. Dividing 96 by a cell size of 0 would
    // give an infinite scale, so the scale has to stay at 1.
    sprite.withScaleForSize({96.f, 96.f});
    sprite.setTextureSheetSFML(empty);
    EXPECT_EQ(sprite.getScale(), sf::Vector2f(1.f, 1.f));
}

TEST(Sprites, TheFirstStarComesOnTheFirstFrame) {
    LandFixture f;
    ItemTypeMetaData it = item("CHEST");
    it.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::SILVER};
    const ecs::entity chest = f.placeItem(it, {4, 4});
    // A single picture update of 16 ms, with no simulation step before it, already has to produce
    // a star.
    Systems::Update::updateRPS(f.reg(), sf::Time::Zero, sf::milliseconds(16), f.pictures);
    EXPECT_EQ(f.reg().get<C_Quality>(chest).m_stars.size(), 1u);
}

TEST(Components, OrientationCyclesAndFootprints) {
    LandFixture f;
    const ecs::entity a = f.land.createEntity(PresetEntity::BUILDING_ASS);
    C_Orientation& t4 = f.reg().get<C_Orientation>(a);
    t4.setOrientation(Orientation::S_W);
    t4.nextOrientationClockwise();
    EXPECT_EQ(t4.getOrientation(), Orientation::W_N);
    // One turn was made above; three more close the cycle of four.
    for (int i = 0; i < 3; ++i)
        t4.nextOrientationClockwise();
    EXPECT_EQ(t4.getOrientation(), Orientation::S_W);
    const ecs::entity b = f.land.createEntity(PresetEntity::BELT);
    C_Orientation& t12 = f.reg().get<C_Orientation>(b);
    // A belt has twelve orientations, curves included: eleven turns must stay away from S_N and
    // the twelfth must come back to it.
    for (int i = 0; i < 11; ++i) {
        t12.nextOrientationClockwise();
        EXPECT_NE(t12.getOrientation(), Orientation::S_N);
    }
    t12.nextOrientationClockwise();
    EXPECT_EQ(t12.getOrientation(), Orientation::S_N);

    C_Tileable tileable(std::make_shared<TileableInfo>(TileSheet(std::vector<sf::Vector2i>{{0, 0}, {0, 1}})), a,
                        std::ref(static_cast<LandCore&>(f.land)));
    const auto tiles = [&](Orientation o) {
        // Each result is turned from the original tiles, not from the previous result. (0, 1)
        // gives (-1, 0) for W_E and (0, -1) for N_S; turning the W_E result by another half turn
        // would give (1, 0) instead.
        tileable.setOrientation(o);
        return tileable.getTileSheet().getRelativesTiles();
    };
    EXPECT_EQ(tiles(Orientation::W_E), (std::vector<sf::Vector2i>{{0, 0}, {-1, 0}}));
    EXPECT_EQ(tiles(Orientation::N_S), (std::vector<sf::Vector2i>{{0, 0}, {0, -1}}));
    EXPECT_EQ(tiles(Orientation::E_W), (std::vector<sf::Vector2i>{{0, 0}, {1, 0}}));
    EXPECT_EQ(tiles(Orientation::S_W), (std::vector<sf::Vector2i>{{0, 0}, {0, 1}}));

    C_Tileable square(std::make_shared<TileableInfo>(TileSheet(sf::Vector2i(2, 2))), a,
                      std::ref(static_cast<LandCore&>(f.land)));
    // The eight tiles that share an edge with the 2 by 2 square, without the diagonal corners. The
    // order counts: the neighbours of (0, 0) come first, then those of (0, 1), (1, 0) and (1, 1).
    EXPECT_EQ(square.getTilesAround(),
              (std::vector<sf::Vector2i>{{-1, 0}, {0, -1}, {-1, 1}, {0, 2}, {2, 0}, {1, -1}, {2, 1}, {1, 2}}));
}

} // namespace
