/*
 * Checks the rules for linking two buildings with an inserter on a small land built tile by tile.
 * The check has two stages: checkPair looks at the two tiles alone, and only an accepted pair goes
 * on to checkLink, which also needs an inserter entity. The fixture's helper runs both stages in
 * that order and destroys the inserter it made, so a test can count the inserters left on the
 * land. Expected refusals are compared by kind and by their English text.
 */
#include "land/LandFixture.hpp"

#include "Components/C_Inserter.hpp"
#include "Components/C_Tileable.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Systems/InserterPlacement.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using land_support::LandFixture;
namespace IP = Systems::InserterPlacement;

namespace {

// A kind standing on tiles that no inserter can attach to.
PresetEntity kindWithoutProcessing() {
    // Takes the first match in the catalogue's iteration order, so which kind comes back depends
    // on the loaded data. The throw makes a catalogue without such a kind fail the test instead of
    // yielding an arbitrary entity.
    for (const auto& [kind, type] : DataLoader::getPresetEntityTypes())
        if (type->getTileableInfo() && !type->getProcessingInfo() && !type->isResource())
            return kind;
    throw std::runtime_error("the catalogue has no tiled kind without hand-over");
}

class InserterPlacement : public ::testing::Test {
protected:
    // The expected refusal texts are English, so the language has to be loaded before describe is
    // called.
    void SetUp() override { LanguageManager::loadLanguage("english"); }

    LandFixture f{40, 40};

    // The full check as build mode runs it: the pair, then the link with a fresh inserter preview.
    std::optional<IP::Refused> check(sf::Vector2i from, sf::Vector2i to, IP::PairResult* pair = nullptr) {
        // The pair result is handed out before the early return, so a caller can tell NoEnd from
        // an accepted link: both come back as an empty optional.
        const IP::PairCheck p = IP::checkPair(f.land, from, to);
        if (pair)
            *pair = p.result;
        if (p.result != IP::PairResult::Accepted)
            return p.refused;
        // The link check needs a real entity to read the inserter from. It is destroyed on both
        // outcomes, since the result is stored before the return.
        const ecs::entity inserter = f.land.createEntity(PresetEntity::INSERTER);
        const auto refused = IP::checkLink(f.land, from, to, inserter);
        f.reg().destroy(inserter);
        return refused;
    }
    unsigned int reach() {
        // Reads the reach of a plain inserter, without a quality, from a temporary entity, so the
        // layout below follows the loaded data instead of a fixed number.
        const ecs::entity i = f.land.createEntity(PresetEntity::INSERTER);
        const unsigned int r = f.reg().get<C_Inserter>(i).m_info->getMaxTileDistance(std::nullopt);
        f.reg().destroy(i);
        return r;
    }
};

TEST_F(InserterPlacement, RefusalsComeInTheirOrderWithTheirTexts) {
    const unsigned int r = reach();
    ASSERT_GE(r, 1u);
    // Signed copy for tile coordinates. With a reach of 1 the chests stand at (1, 1), distance
    // max(1, 1) = 1, and at (2, 1), distance 2 and so refused.
    const int d = static_cast<int>(r);
    // Chests in a row, one reach apart, and one just out of reach (diagonally: Chebyshev distance).
    f.place(PresetEntity::CHEST, {0, 0});
    f.place(PresetEntity::CHEST, {d, d});
    f.place(PresetEntity::CHEST, {d + 1, 1});
    // The furnace's own tile list supplies two different tiles of one building; with a single
    // tile, front and back would be the same tile and the case would test nothing.
    const ecs::entity furnace = f.place(PresetEntity::FURNACE, {10, 0});
    const std::vector<sf::Vector2i> furnaceTiles = f.reg().get<C_Tileable>(furnace).getAbsoluteCooTiles();
    ASSERT_GT(furnaceTiles.size(), 1u);
    ASSERT_NE(f.place(kindWithoutProcessing(), {20, 0}), ecs::null);
    // Side by side, one tile apart: a path of three belts going north from (30, 12) to (30, 10), one going south
    // from (31, 10) to (31, 12), and one of two belts going north from (34, 11) to (34, 10).
    for (int y = 12; y >= 10; --y)
        f.place(PresetEntity::BELT, {30, y}, Orientation::S_N);
    // y grows southwards, so N_S belts are placed by rising y and the S_N belts above by falling
    // y: each path is laid from its first belt to its last.
    for (int y = 10; y <= 12; ++y)
        f.place(PresetEntity::BELT, {31, y}, Orientation::N_S);
    f.place(PresetEntity::BELT, {34, 11}, Orientation::S_N);
    f.place(PresetEntity::BELT, {34, 10}, Orientation::S_N);
    // A clockwise ring on a 2 x 2 square, next to a chest.
    f.place(PresetEntity::BELT, {30, 20}, Orientation::S_E);
    // Each belt hands on to the next: (30, 20) leaves east into (31, 20), which leaves south into
    // (31, 21), which leaves west into (30, 21), which leaves north back into (30, 20). The ring
    // has no first or last belt.
    f.place(PresetEntity::BELT, {31, 20}, Orientation::W_S);
    f.place(PresetEntity::BELT, {31, 21}, Orientation::N_W);
    f.place(PresetEntity::BELT, {30, 21}, Orientation::E_N);
    f.place(PresetEntity::CHEST, {29, 20});
    f.place(PresetEntity::CHEST, {5, 5});
    f.place(PresetEntity::CHEST, {6, 5});
    // A real link from (6, 5) to (5, 5). It serves the two AlreadyLinked cases, one in each
    // direction, and is the only inserter expected on the land at the end.
    f.connect({6, 5}, {5, 5});

    struct Case {
        const char* name;
        sf::Vector2i from, to;
        std::optional<IP::Refusal> refusal;
        std::string text;
    };
    const std::string far = "The max distance of this inserter is " + std::to_string(r);
    // The pairs also pin which refusal wins: (0, 0) to (20, 0) is 20 tiles apart, yet the lack of
    // hand-over is to be reported. The belt cases use neighbouring tiles, so distance cannot be
    // what refuses them.
    const std::vector<Case> cases = {
        {"two tiles of one furnace", furnaceTiles.front(), furnaceTiles.back(), IP::Refusal::SameBuilding,
         "You have to choose two different buildings"},
        {"no hand-over at the end", {0, 0}, {20, 0}, IP::Refusal::NoProcessing, "This building can't have an inserter"},
        {"no hand-over at the start",
         {20, 0},
         {0, 0},
         IP::Refusal::NoProcessing,
         "This building can't have an inserter"},
        {"one tile too far", {0, 0}, {d + 1, 1}, IP::Refusal::TooFar, far},
        {"reach, diagonally", {0, 0}, {d, d}, std::nullopt, ""},
        {"from the middle of a path",
         {30, 11},
         {31, 10},
         IP::Refusal::FromMiddleOfPath,
         "You cannot put an inserter from the middle of a belt path"},
        {"to the middle of a path",
         {30, 10},
         {31, 11},
         IP::Refusal::ToMiddleOfPath,
         "You cannot put an inserter to the middle of a belt path"},
        {"last belt to first belt", {30, 10}, {31, 10}, std::nullopt, ""},
        {"last belt to first of the same path",
         {34, 10},
         {34, 11},
         IP::Refusal::SameBeltPath,
         "You cannot put an inserter between two belts of the same belt path"},
        {"into a ring",
         {29, 20},
         {30, 20},
         IP::Refusal::CircularBeltPath,
         "You cannot put an inserter on a circular belt path"},
        {"out of a ring",
         {30, 21},
         {29, 20},
         IP::Refusal::CircularBeltPath,
         "You cannot put an inserter on a circular belt path"},
        {"linked the other way", {5, 5}, {6, 5}, IP::Refusal::AlreadyLinked, "There is already an inserter here"},
        {"linked this way", {6, 5}, {5, 5}, IP::Refusal::AlreadyLinked, "There is already an inserter here"},
    };
    for (const Case& c : cases) {
        const auto refused = check(c.from, c.to);
        // Fatal on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(refused.has_value(), c.refusal.has_value()) << c.name;
        if (!refused)
            continue;
        EXPECT_EQ(refused->refusal, *c.refusal) << c.name;
        EXPECT_EQ(IP::describe(*refused), c.text) << c.name;
    }
    // The checks leave nothing behind: the one inserter is the link built above.
    EXPECT_EQ(f.reg().view<C_Inserter>().size(), 1u);
}

TEST_F(InserterPlacement, AQualityInserterReachesFarther) {
    f.place(PresetEntity::CHEST, {0, 0});
    f.place(PresetEntity::CHEST, {3, 1});
    f.place(PresetEntity::CHEST, {2, 2});
    // The same item kind with a bronze quality set in its metadata; the entity made from it
    // carries the longer reach into checkLink.
    ItemTypeMetaData bronze = land_support::item("INSERTER");
    bronze.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::BRONZE};
    const ecs::entity inserter = f.land.createEntity(bronze);
    // The pair is accepted even though it is out of reach: distance belongs to the second stage,
    // where the inserter is known. Here max(3, 1) = 3 exceeds the bronze reach of 2, while (2, 2)
    // is at distance 2 and passes.
    ASSERT_EQ(IP::checkPair(f.land, {0, 0}, {3, 1}).result, IP::PairResult::Accepted);
    const auto far = IP::checkLink(f.land, {0, 0}, {3, 1}, inserter);
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ(IP::describe(*far), "The max distance of this inserter is 2");
    EXPECT_FALSE(IP::checkLink(f.land, {0, 0}, {2, 2}, inserter).has_value());
}

TEST_F(InserterPlacement, AnEmptyEndTileIsNoRefusalAndMakesNoPreview) {
    f.place(PresetEntity::CHEST, {0, 0});
    // Starts as Accepted, so the NoEnd read below must have been written by the check.
    IP::PairResult pair = IP::PairResult::Accepted;
    EXPECT_FALSE(check({0, 0}, {1, 0}, &pair).has_value());
    EXPECT_EQ(pair, IP::PairResult::NoEnd);
    // Column -1 lies off the land and counts as an empty end tile, not as an error.
    EXPECT_EQ(IP::checkPair(f.land, {0, 0}, {-1, 0}).result, IP::PairResult::NoEnd);
    // An empty start tile under a building at the end is refused like one without hand-over.
    const IP::PairCheck fromNothing = IP::checkPair(f.land, {3, 3}, {0, 0});
    EXPECT_EQ(fromNothing.result, IP::PairResult::Refused);
    EXPECT_EQ(fromNothing.refused->refusal, IP::Refusal::NoProcessing);
}

} // namespace
