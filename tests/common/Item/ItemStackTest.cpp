/*
 * Fixes the JSON form of item stacks, item types with metadata, and the metadata alone. Writing is
 * strict, with exact bytes and a fixed order of parts, while reading metadata tolerates unknown
 * names and entries. Structural errors, such as a missing key or a count that does not fit,
 * surface as exceptions of the JSON library. The fixture loads the catalogue before each test,
 * because item names in the JSON are resolved to item types on reading.
 */
#include "Item/ItemStack.hpp"

#include "catalogue/CatalogueFixture.hpp"
#include "DataEntity/EntityType.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Logging.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ItemJson : public ::testing::Test {
protected:
    void SetUp() override { catalogue_support::loadFixture(); }
};

// Fills all five metadata parts, so a writer or reader that forgets one breaks the tests built on
// this value.
MetaDataItem everyPart() {
    MetaDataItem md;
    // Set in an order other than the written one.
    md.m_quality = MetaDataItem::Quality{QualityEnum::SILVER};
    md.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::GLITCHY};
    md.m_skinInside = MetaDataItem::SkinInside{SkinEnum::BONE};
    md.m_unsalable = MetaDataItem::Unsalable{};
    md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::UNDERGROUND_BELT};
    return md;
}

// The exact text relies on the JSON library's default objects, which sort their keys, and on
// dump() without arguments, which adds no spaces. Array order is kept as written, so the parts
// must be emitted in their fixed order.
TEST_F(ItemJson, StackExampleDumpsByteForByteAndReadsBackEqual) {
    MetaDataItem md;
    md.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
    md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    const ItemStack stack(ItemTypeMetaData("CHEST"_it, md), 3);

    const std::string expected = R"({"item_type_meta_data":{"item_enum":"CHEST","meta_data":[{"SkinInside":)"
                                 R"({"skin_enum":"WOOD"}},{"Quality":{"quality":"GOLD"}}]},"nb":3})";
    const std::string dump = nlohmann::json(stack).dump();
    EXPECT_EQ(dump, expected);

    const auto back = nlohmann::json::parse(dump).get<ItemStack>();
    // Stackability covers type and metadata but not the count, which is why the count gets its own
    // check.
    EXPECT_TRUE(back.isStackableWith(stack));
    EXPECT_EQ(back.getNb(), 3u);
    EXPECT_EQ(back.getIT(), "CHEST"_it);
}

TEST_F(ItemJson, SkinItemForChestsDumpsItsTarget) {
    MetaDataItem md;
    md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::CHEST};
    EXPECT_EQ(nlohmann::json(ItemTypeMetaData("SKIN_GOLD"_it, md)).dump(),
              R"({"item_enum":"SKIN_GOLD","meta_data":[{"EntityTarget":{"preset_entity":"CHEST"}}]})");
}

TEST_F(ItemJson, MetaDataWritesPartsInFixedOrder) {
    // Metadata without parts is written as an empty array, not as null or an empty object.
    EXPECT_EQ(nlohmann::json(MetaDataItem{}).dump(), "[]");
    EXPECT_EQ(nlohmann::json(everyPart()).dump(),
              R"([{"EntityTarget":{"preset_entity":"UNDERGROUND_BELT"}},{"Unsalable":{}},)"
              R"({"SkinInside":{"skin_enum":"BONE"}},{"DyeInside":{"dye_enum":"GLITCHY"}},)"
              R"({"Quality":{"quality":"SILVER"}}])");
    // Compares against a freshly built value, so a part lost or altered on the way through JSON
    // shows up.
    EXPECT_EQ(nlohmann::json(everyPart()).get<MetaDataItem>(), everyPart());
}

struct MetaReadCase {
    const char* json;
    MetaDataItem expected;
};

MetaDataItem withQuality(QualityEnum q) {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{q};
    return md;
}

// The mark is set either way; std::nullopt leaves the quality part absent, which differs from
// holding a default quality.
MetaDataItem unsalableWith(std::optional<QualityEnum> q) {
    MetaDataItem md;
    md.m_unsalable = MetaDataItem::Unsalable{};
    if (q)
        md.m_quality = MetaDataItem::Quality{*q};
    return md;
}

MetaDataItem withSkinDye(SkinEnum s, DyeEnum d) {
    MetaDataItem md;
    md.m_skinInside = MetaDataItem::SkinInside{s};
    md.m_dyeInside = MetaDataItem::DyeInside{d};
    return md;
}

// An unknown, wrongly cased or non-text enum value falls back to BRONZE, WOOD or RED and the part
// still counts as present. One object may carry several parts, a repeated part takes the last
// value (SILVER then GOLD gives GOLD), and entries that are not objects or have unknown keys are
// skipped. A null under Unsalable still sets the mark.
TEST_F(ItemJson, MetaDataReadsLenientForms) {
    const std::vector<MetaReadCase> cases{
        {"[]", MetaDataItem{}},
        {"null", MetaDataItem{}},
        {R"([{"Unsalable": null}])", unsalableWith(std::nullopt)},
        {R"([{"Unsalable": {}, "Quality": {"quality": "SILVER"}}])", unsalableWith(QualityEnum::SILVER)},
        {R"([{"Quality": {"quality": "SILVER"}}, {"Quality": {"quality": "GOLD"}}])", withQuality(QualityEnum::GOLD)},
        {R"([{"Quality": {"quality": "PLATINUM"}}])", withQuality(QualityEnum::BRONZE)},
        {R"([{"Quality": {"quality": 2}}])", withQuality(QualityEnum::BRONZE)},
        {R"([{"Quality": {"quality": "gold"}}])", withQuality(QualityEnum::BRONZE)},
        {R"([{"SkinInside": {"skin_enum": "SHINY"}, "DyeInside": {"dye_enum": 3}}])",
         withSkinDye(SkinEnum::WOOD, DyeEnum::RED)},
        {R"([{"SkinInside": {"skin_enum": "STONE"}, "DyeInside": {"dye_enum": "DISTORTION"}}])",
         withSkinDye(SkinEnum::STONE, DyeEnum::DISTORTION)},
        {R"([5, "text", {"Other": 1}])", MetaDataItem{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nlohmann::json::parse(c.json).get<MetaDataItem>(), c.expected) << c.json;
}

TEST_F(ItemJson, UnknownEntityTargetIsLoggedAndSkipped) {
    // Must exist before the parse below, since the warning is logged during reading.
    Logging::Capture capture;
    const auto md = nlohmann::json::parse(R"([{"EntityTarget": {"preset_entity": "IRON_ORE"},
                                               "SkinInside": {"skin_enum": "GOLD"}}])")
                        .get<MetaDataItem>();
    // Unlike the other enums, an unknown target has no fallback value: the part stays absent,
    // while the skin in the same object is still read.
    EXPECT_FALSE(md.m_entityTarget.has_value());
    ASSERT_TRUE(md.m_skinInside.has_value());
    EXPECT_EQ(md.m_skinInside->skinEnum, SkinEnum::GOLD);
    EXPECT_TRUE(capture.contains(Logging::Level::Warning, "Couldn't parse json to PresetEntity"));
}

// Missing keys, unknown item names and counts outside the range give out_of_range; a value of the
// wrong JSON type gives type_error. The two are sibling exception classes, so neither check can
// pass on the other's error. The leniency for metadata ends at its structure: a Quality object
// without its inner key still throws.
TEST_F(ItemJson, MalformedItemsRaiseTheLibraryErrors) {
    struct Case {
        const char* json;
        bool outOfRange; // else a type error
    };
    const std::vector<Case> cases{
        {R"({"item_type_meta_data": {"item_enum": "NO_SUCH_ITEM", "meta_data": []}, "nb": 1})", true},
        {R"({"item_type_meta_data": {"item_enum": "GEAR"}, "nb": 1})", true},
        {R"({"item_type_meta_data": {"meta_data": []}, "nb": 1})", true},
        {R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}})", true},
        {R"({"nb": 1})", true},
        {R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": [{"Quality": {}}]}, "nb": 1})", true},
        {R"({"item_type_meta_data": {"item_enum": 12, "meta_data": []}, "nb": 1})", false},
        {R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": "1"})", false},
        // Counts that do not fit the field are refused rather than wrapped.
        {R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": -1})", true},
        {R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": 5000000000})", true},
    };
    for (const auto& c : cases) {
        const auto node = nlohmann::json::parse(c.json);
        if (c.outOfRange)
            EXPECT_THROW(node.get<ItemStack>(), nlohmann::json::out_of_range) << c.json;
        else
            EXPECT_THROW(node.get<ItemStack>(), nlohmann::json::type_error) << c.json;
    }
}

// Covers both ends of the 32-bit range: an empty stack is not rejected or raised to 1, and
// 4294967295 survives without turning negative or being clamped.
TEST_F(ItemJson, CountsAreTakenAsSent) {
    const auto zero =
        nlohmann::json::parse(R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": 0})");
    EXPECT_EQ(zero.get<ItemStack>().getNb(), 0u);
    const auto many =
        nlohmann::json::parse(R"({"item_type_meta_data": {"item_enum": "GEAR", "meta_data": []}, "nb": 4294967295})");
    EXPECT_EQ(many.get<ItemStack>().getNb(), 4294967295u);
}

TEST_F(ItemJson, PythonReadsEveryDump) {
    MetaDataItem md = everyPart();
    // Replaces the target set by everyPart(), so the dumps cover two different targets.
    md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::URANIUM};
    std::vector<nlohmann::json> dumps{
        nlohmann::json(ItemStack("GEAR"_it, 7)),
        nlohmann::json(ItemStack(ItemTypeMetaData("VESPERINE_DRESS"_it, md), 4294967295u)),
        nlohmann::json(ItemTypeMetaData("DYE_GLITCHY"_it, everyPart())),
        nlohmann::json(MetaDataItem{}),
    };
    const std::string path = (build_paths::binaryDir() / "item_dumps.jsonl").string();
    {
        // The inner scope closes and flushes the file before Python opens it. A dump without
        // indentation holds no raw line breaks, so each value takes exactly one line.
        std::ofstream out(path);
        for (const auto& d : dumps)
            out << d.dump() << '\n';
    }
    const std::string command = "python3 -c \"import json,sys; [json.loads(l) for l in open(sys.argv[1])]\" " + path;
    // json.loads raises on a line it cannot parse, which makes Python exit with a nonzero status.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::remove(path.c_str());
}

} // namespace
