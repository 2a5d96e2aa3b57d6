/*
 * Checks how a sprite sheet is found from an optional number, skin, orientation and underground
 * type. References are registered first, then a helper queries them and reduces the result to a
 * file path and a rotation. One picture serves several orientations by quarter turns, so both
 * parts of the answer matter. A request that no reference satisfies must throw std::runtime_error
 * instead of returning a near match.
 */
#include "DataEntity/SpriteInfo.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Ref = SpriteInfo::RefSpriteSheet;

SpriteSheetSFML sheet(const std::string& name) {
    return SpriteSheetSFML(name + ".png");
}

struct Pick {
    std::string path;
    float rotation;
};

// Empty optionals mean the caller gives no value for that key. Errors from the lookup pass
// through, which lets the tests expect them on this call.
Pick pick(const SpriteInfo& info, std::optional<unsigned> num, std::optional<SkinEnum> skin,
          std::optional<Orientation> ori, std::optional<UndergroundType> type) {
    const auto s = info.getSpriteSheet(num, skin, ori, type);
    return {s.getPath().string(), s.getRotation()};
}

TEST(SpriteLookup, SkinsAndPlainLook) {
    SpriteInfo info;
    info.addRefSpriteSheet(Ref(sheet("chest_wood"), std::optional(SkinEnum::WOOD)));
    info.addRefSpriteSheet(Ref(sheet("chest")));
    EXPECT_EQ(pick(info, {}, {}, {}, {}).path, "chest.png");
    EXPECT_EQ(pick(info, {}, SkinEnum::WOOD, {}, {}).path, "chest_wood.png");
    // An unregistered skin does not fall back to the plain sheet.
    EXPECT_THROW(pick(info, {}, SkinEnum::GOLD, {}, {}), std::runtime_error);
    // Asking for an orientation fails as well when the references were registered without one.
    EXPECT_THROW(pick(info, {}, {}, Orientation::S_N, {}), std::runtime_error);
    // With no oriented reference to turn from, the number of turns is absent rather than zero.
    EXPECT_FALSE(info.getNb90RotWithRef(Orientation::S_N).has_value());
}

TEST(SpriteLookup, QuarterTurnsOfOneReference) {
    SpriteInfo info;
    info.addRefSpriteSheet(Ref(sheet("furnace"), std::optional(Orientation::S_N)));
    info.addRefSpriteSheet(Ref(sheet("furnace_wood"), std::optional(Orientation::S_N), std::optional(SkinEnum::WOOD)));
    struct Case {
        Orientation ori;
        float rotation;
    };
    // Each quarter turn adds 90 degrees clockwise: S_N points up, W_E right, N_S down and E_W
    // left.
    for (const auto& c : {Case{Orientation::S_N, 0.f}, Case{Orientation::W_E, 90.f}, Case{Orientation::N_S, 180.f},
                          Case{Orientation::E_W, 270.f}}) {
        const auto p = pick(info, {}, {}, c.ori, {});
        EXPECT_EQ(p.path, "furnace.png");
        EXPECT_FLOAT_EQ(p.rotation, c.rotation) << c.ori.getString();
        // The skin picks the reference, and the same turns then apply to it.
        EXPECT_EQ(pick(info, {}, SkinEnum::WOOD, c.ori, {}).path, "furnace_wood.png");
    }
    // S_E is a bend, and no turn of a straight S_N picture produces it.
    EXPECT_THROW(pick(info, {}, {}, Orientation::S_E, {}), std::runtime_error);
    // Counts quarter turns, not degrees: 0 for the reference itself, 2 for its opposite.
    EXPECT_EQ(info.getNb90RotWithRef(Orientation::S_N), 0u);
    EXPECT_EQ(info.getNb90RotWithRef(Orientation::N_S), 2u);
}

// Three pictures, one straight and two bends, each turned four ways, give the twelve orientations.
TEST(SpriteLookup, BeltPicturesServeTwelveOrientations) {
    SpriteInfo info;
    for (const auto& [ori, name] :
         {std::pair{Orientation::S_N, "S_N"}, std::pair{Orientation::S_E, "S_E"}, std::pair{Orientation::S_W, "S_W"}})
        info.addRefSpriteSheet(
            Ref(sheet(std::string("belts_") + name), std::optional(ori), std::optional(UndergroundType::NONE)));
    struct Case {
        Orientation ori;
        const char* path;
        float rotation;
    };
    // Both ends of the name turn together. Rotating S_W by 90 degrees takes S to W and W to N, so
    // it serves W_N; at 270 degrees S becomes E and W becomes S, giving E_S.
    for (const auto& c :
         {Case{Orientation::S_N, "belts_S_N.png", 0.f}, Case{Orientation::S_E, "belts_S_E.png", 0.f},
          Case{Orientation::S_W, "belts_S_W.png", 0.f}, Case{Orientation::W_N, "belts_S_W.png", 90.f},
          Case{Orientation::E_S, "belts_S_W.png", 270.f}, Case{Orientation::E_N, "belts_S_E.png", 270.f},
          Case{Orientation::N_S, "belts_S_N.png", 180.f}, Case{Orientation::W_E, "belts_S_N.png", 90.f},
          Case{Orientation::W_S, "belts_S_E.png", 90.f}, Case{Orientation::N_E, "belts_S_W.png", 180.f},
          Case{Orientation::N_W, "belts_S_E.png", 180.f}, Case{Orientation::E_W, "belts_S_N.png", 270.f}}) {
        const auto p = pick(info, {}, {}, c.ori, UndergroundType::NONE);
        EXPECT_EQ(p.path, c.path) << c.ori.getString();
        EXPECT_FLOAT_EQ(p.rotation, c.rotation) << c.ori.getString();
    }
}

TEST(SpriteLookup, UndergroundPiecesAndVariants) {
    SpriteInfo belts;
    belts.addRefSpriteSheet(
        Ref(sheet("entry"), std::optional(Orientation::S_N), std::optional(UndergroundType::ENTRY)));
    belts.addRefSpriteSheet(Ref(sheet("exit"), std::optional(Orientation::S_N), std::optional(UndergroundType::EXIT)));
    // Entry and exit share the reference orientation S_N, so only the underground type tells them
    // apart, and E_W is three turns from it.
    const auto exit = pick(belts, {}, {}, Orientation::E_W, UndergroundType::EXIT);
    EXPECT_EQ(exit.path, "exit.png");
    EXPECT_FLOAT_EQ(exit.rotation, 270.f);
    EXPECT_EQ(pick(belts, {}, {}, Orientation::E_W, UndergroundType::ENTRY).path, "entry.png");

    SpriteInfo rocks;
    for (unsigned i = 0; i < 5; ++i)
        rocks.addRefSpriteSheet(Ref(sheet("rock_" + std::to_string(i)), std::optional(i)));
    EXPECT_EQ(rocks.getNbDifferentNumTexture(), 5u);
    EXPECT_EQ(pick(rocks, 4u, {}, {}, {}).path, "rock_4.png");
    // Numbers run from 0 to 4, so 5 is the first without a picture; it is not wrapped round.
    EXPECT_THROW(pick(rocks, 5u, {}, {}, {}), std::runtime_error);
    // When every reference carries a number, leaving it out matches none of them.
    EXPECT_THROW(pick(rocks, {}, {}, {}, {}), std::runtime_error);
    // References without a number do not count as variants, so the belts report zero rather than
    // one.
    EXPECT_EQ(belts.getNbDifferentNumTexture(), 0u);
}

} // namespace
