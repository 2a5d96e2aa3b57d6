/*
 * Pins down when two items count as the same thing: equality, stackability and hashing have to
 * agree on the item type plus its metadata parts. The fixture loads the catalogue before each
 * test, so lookups in the test bodies run against loaded data. Small builders set one metadata
 * part each, and the tests wrap the results in ItemTypeMetaData or ItemStack values to compare
 * them.
 */
#include "Item/ItemStack.hpp"

#include "catalogue/CatalogueFixture.hpp"
#include "DataEntity/EntityType.hpp"
#include "Item/CategorieType.hpp"
#include "Item/ItemType.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_map>
#include <vector>

namespace {

class ItemIdentity : public ::testing::Test {
protected:
    void SetUp() override { catalogue_support::loadFixture(); }
};

MetaDataItem quality(QualityEnum q) {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{q};
    return md;
}

MetaDataItem unsalable() {
    MetaDataItem md;
    md.m_unsalable = MetaDataItem::Unsalable{};
    return md;
}

MetaDataItem skin(SkinEnum s) {
    MetaDataItem md;
    md.m_skinInside = MetaDataItem::SkinInside{s};
    return md;
}

TEST_F(ItemIdentity, EqualityComparesTypeObjectAndEveryPart) {
    struct Case {
        const char* what;
        ItemTypeMetaData a;
        ItemTypeMetaData b;
        bool equal;
    };
    const std::vector<Case> cases{
        {"plain", ItemTypeMetaData("GEAR"_it), ItemTypeMetaData("GEAR"_it), true},
        {"other type", ItemTypeMetaData("GEAR"_it), ItemTypeMetaData("SCREW"_it), false},
        {"bronze vs none", ItemTypeMetaData("GEAR"_it, quality(QualityEnum::BRONZE)), ItemTypeMetaData("GEAR"_it),
         false},
        {"bronze vs silver", ItemTypeMetaData("GEAR"_it, quality(QualityEnum::BRONZE)),
         ItemTypeMetaData("GEAR"_it, quality(QualityEnum::SILVER)), false},
        {"two marks", ItemTypeMetaData("GEAR"_it, unsalable()), ItemTypeMetaData("GEAR"_it, unsalable()), true},
        {"mark vs none", ItemTypeMetaData("GEAR"_it, unsalable()), ItemTypeMetaData("GEAR"_it), false},
        {"skins", ItemTypeMetaData("CHEST"_it, skin(SkinEnum::GOLD)),
         ItemTypeMetaData("CHEST"_it, skin(SkinEnum::STONE)), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        // The counts differ (5 and 7), so a true result also shows that stack size plays no part
        // in stackability.
        EXPECT_EQ(ItemStack(c.a, 5).isStackableWith(ItemStack(c.b, 7)), c.equal) << c.what;
    }
}

TEST_F(ItemIdentity, MakeUnsalableMarksOnceAndStopsStacking) {
    ItemStack plain("GEAR"_it, 3);
    ItemStack marked = ItemStack("GEAR"_it, 3).makeUnsalable();
    EXPECT_TRUE(marked.getITMD().m_metaData.m_unsalable.has_value());
    EXPECT_FALSE(marked.isStackableWith(plain));
    // Marks a copy, so marked itself stays as it was and the check compares one call with two.
    const ItemStack again = ItemStack(marked).makeUnsalable();
    EXPECT_TRUE(again.isStackableWith(marked));
}

TEST_F(ItemIdentity, HashFollowsTheCombinationRule) {
    EXPECT_EQ(std::hash<MetaDataItem>{}(MetaDataItem{}), 0u);
    // From a starting seed of 0 the shifted terms vanish, leaving the part's own value plus the
    // constant.
    EXPECT_EQ(std::hash<MetaDataItem>{}(unsalable()), std::size_t{850} + 0x9e3779b9);

    // Two parts: the second combines into the first's seed.
    MetaDataItem two = quality(QualityEnum::GOLD);
    two.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::CHEST};
    std::size_t seed = 16 + 0x9e3779b9;
    // The four terms are summed before the xor, and both shifts read the seed left by the first
    // part, so the result depends on the order of the parts.
    seed ^= 2 + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    EXPECT_EQ(std::hash<MetaDataItem>{}(two), seed);

    const ItemTypeMetaData gear("GEAR"_it, two);
    // The type enters through the hash of its pointer, so equal items hash alike only while they
    // share one loaded ItemType object.
    EXPECT_EQ(std::hash<ItemTypeMetaData>{}(gear),
              (seed << 1) ^ std::hash<const ItemType*>{}(DataLoader::getItemType("GEAR").get()));
}

TEST_F(ItemIdentity, ItemsKeyHashTables) {
    std::unordered_map<ItemTypeMetaData, int> counts;
    // A new entry starts at 0, so two equal keys must land in one slot to reach 2, while the
    // bronze key opens a second.
    counts[ItemTypeMetaData("GEAR"_it)] += 1;
    counts[ItemTypeMetaData("GEAR"_it)] += 1;
    counts[ItemTypeMetaData("GEAR"_it, quality(QualityEnum::BRONZE))] += 1;
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts.at(ItemTypeMetaData("GEAR"_it)), 2);
}

TEST_F(ItemIdentity, ItemTypesOfOneCategoryShareIt) {
    const auto industry = DataLoader::getCategorieType("Industry");
    // Ends the test on a null category before the pointer is handed to is().
    ASSERT_TRUE(industry);
    EXPECT_TRUE("GEAR"_it->is(industry));
    EXPECT_TRUE("SCREW"_it->is(industry));
    EXPECT_FALSE("CHEST"_it->is(industry));
    EXPECT_EQ("GEAR"_it->getCate(), "SCREW"_it->getCate());
}

} // namespace
