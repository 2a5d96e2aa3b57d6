// The picture-and-text tile: layout, id bookkeeping, factories' layer lists, bad input and drawing.
#include "gui/GuiTestSupport.hpp"
#include "catalogue/CatalogueFixture.hpp"

#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Graphics/TGUI/PictureText.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Utils/Logging.hpp"

#include <gui/Global.hpp>
#include <gui/RecordingRenderTarget.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Pos = PictureText::Position;

class PictureTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        catalogue_support::loadFixture();
    }
};

// An opaque white image, four bytes per pixel. Only its size matters to the layout tests. The
// width is cast first so that the product is computed in std::size_t.
gui::Texture pixels(unsigned w, unsigned h) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 255);
    gui::Texture texture;
    texture.loadFromPixelData({w, h}, rgba.data());
    return texture;
}

// Throws when the index is out of range or the layer is a text, which fails the test instead of
// reading the wrong kind. The result refers into the tile, so it must not be used after the tile
// is gone or its layers have changed.
const PictureText::Picture& picture(const PictureText& tile, std::size_t i) {
    return std::get<PictureText::Picture>(tile.getLayers().at(i));
}

const PictureText::Text& text(const PictureText& tile, std::size_t i) {
    return std::get<PictureText::Text>(tile.getLayers().at(i));
}

std::string guiTextureId(TextureGUIEnum e) {
    return GuiManager::get().getTextureTGUI(e)->getId().toStdString();
}

// Textures are told apart by their id, so the tests compare which picture was chosen and not its
// pixels.
std::string textureId(const PictureText& tile, std::size_t i) {
    return picture(tile, i).m_sprite.getTexture().getId().toStdString();
}

// A macro and not a function, so that a failure is reported at the line of the test. The loop that
// runs once makes it a single statement, which needs its semicolon even after an if without
// braces.
#define EXPECT_VEC_NEAR(actual, ex, ey)                                                                                \
    do {                                                                                                               \
        EXPECT_NEAR((actual).x, (ex), 1e-3);                                                                           \
        EXPECT_NEAR((actual).y, (ey), 1e-3);                                                                           \
    } while (false)

struct FrameCase {
    const char* name;
    sf::Vector2f size;
    float border;
    float radius;
};

// gtest_discover_tests puts the printed case into the CTest name: its name, not the bytes of a pointer.
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureTextFrameTest : public PictureTextTest, public ::testing::WithParamInterface<FrameCase> {};

// The border is the smaller side / 60 and the radius is that side / 7: 80 by 80 gives 4/3 and
// 80/7, and 120 by 60 gives the same as 60 by 60. A zero or negative side gives 0 for both.
TEST_P(PictureTextFrameTest, BordersAndRadiusFollowTheSmallerSide) {
    PictureText tile;
    tile.setSize(GetParam().size);
    EXPECT_NEAR(tile.getBorders().getLeft(), GetParam().border, 1e-4);
    EXPECT_NEAR(tile.getBorders().getBottom(), GetParam().border, 1e-4);
    EXPECT_NEAR(tile.getRadius(), GetParam().radius, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(, PictureTextFrameTest,
                         ::testing::Values(FrameCase{"tile60", {60, 60}, 1, 60.f / 7}, //
                                           FrameCase{"tile80", {80, 80}, 4.f / 3, 80.f / 7},
                                           FrameCase{"wide120x60", {120, 60}, 1, 60.f / 7},
                                           FrameCase{"empty", {0, 0}, 0, 0}, FrameCase{"negative", {-10, 30}, 0, 0}));

struct PictureCase {
    const char* name;
    sf::Vector2f tile;
    gui::Vector2u image;
    // The point of the tile that the picture is centred on before it is pushed back inside the
    // borders; (0, 0) is the top left and (1, 1) the bottom right.
    Pos anchor;
    // Share of the area inside the borders, not of the whole tile: a 60 pixel tile has 58 inside,
    // so 0.4 gives 23.2.
    sf::Vector2f relative;
    // When true, the picture is fitted into its share without distortion: 10 by 20 pixels in 58 by
    // 58 become 29 by 58. When false, it is stretched to the share.
    bool keepRatio;
    gui::Vector2f size;
    gui::Vector2f position;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureTextLayoutTest : public PictureTextTest, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(PictureTextLayoutTest, PicturesAreSizedAnchoredAndClamped) {
    // With a border of 1 the last inside coordinate is 59, so a 29 pixel picture anchored bottom
    // right starts at 30. A picture larger than the inside cannot fit at both ends; it then starts
    // at the top left inside corner, (1, 1).
    const PictureCase& c = GetParam();
    PictureText tile;
    tile.setSize(c.tile);
    tile.addPicture(0, "", pixels(c.image.x, c.image.y), c.anchor, c.relative, c.keepRatio, 1);
    const gui::Sprite& sprite = picture(tile, 0).m_sprite;
    EXPECT_VEC_NEAR(sprite.getSize(), c.size.x, c.size.y);
    EXPECT_VEC_NEAR(sprite.getPosition(), c.position.x, c.position.y);
}

INSTANTIATE_TEST_SUITE_P(
    , PictureTextLayoutTest,
    ::testing::Values(
        PictureCase{"square_fills_inside", {60, 60}, {20, 20}, PictureText::POS_CENTER, {1, 1}, true, {58, 58}, {1, 1}},
        PictureCase{
            "tall_keeps_ratio", {60, 60}, {10, 20}, PictureText::POS_CENTER, {1, 1}, true, {29, 58}, {15.5f, 1}},
        PictureCase{
            "stretched", {60, 60}, {10, 20}, PictureText::POS_UP_LEFT, {0.5f, 0.25f}, false, {29, 14.5f}, {1, 1}},
        PictureCase{"flush_bottom_right",
                    {60, 60},
                    {20, 20},
                    PictureText::POS_DOWN_RIGHT,
                    {0.5f, 0.5f},
                    true,
                    {29, 29},
                    {30, 30}},
        PictureCase{
            "overlay_top_right", {60, 60}, {20, 20}, Pos{0.8f, 0.2f}, {0.4f, 0.4f}, true, {23.2f, 23.2f}, {35.8f, 1}},
        PictureCase{"wide_tile", {120, 60}, {20, 20}, PictureText::POS_CENTER, {1, 1}, true, {58, 58}, {31, 1}},
        PictureCase{
            "larger_than_inside", {60, 60}, {20, 20}, PictureText::POS_CENTER, {2, 2}, false, {116, 116}, {1, 1}},
        PictureCase{"unsized_tile", {0, 0}, {20, 20}, PictureText::POS_CENTER, {1, 1}, true, {0, 0}, {0, 0}}));

TEST_F(PictureTextTest, CountOfAnEightyPixelStackIsSizeTwentyFlushWithTheInsideCorner) {
    PictureText tile = PictureText::fromItemStack(ItemStack("IRON_PLATE"_it, 7), false);
    tile.setSize({80, 80});
    // Without a name the count is the topmost layer, whatever overlays precede it.
    const gui::Text& count = text(tile, tile.getNbLayer() - 1).m_text;
    EXPECT_EQ(count.getString(), "7");
    // A quarter of the 80 pixel side. The outline of 1 follows from size / 25 + 1 in whole
    // numbers.
    EXPECT_EQ(count.getCharacterSize(), 20u);
    EXPECT_EQ(count.getOutlineThickness(), 1.f);
    // The border of an 80 pixel tile is 4/3, so the inside ends at about 78.67.
    const float inside = 80 - 4.f / 3;
    EXPECT_NEAR(count.getPosition().x + count.getSize().x, inside, 1e-3);
    EXPECT_NEAR(count.getPosition().y + count.getSize().y, inside, 1e-3);
    EXPECT_EQ(count.getColor(), gui::Color(255, 255, 255, 255));
    EXPECT_EQ(count.getOutlineColor(), gui::Color(0, 0, 0, 255));
}

TEST_F(PictureTextTest, TextSizesAndOutlines) {
    PictureText tile;
    tile.setSize({100, 100});
    tile.addText(0, "", gui::Text(), PictureText::POS_CENTER, 0.5f);
    // A single character is narrow enough that the width limit does not reduce the size, so this
    // shows the plain rule: half of 100 is 50, and its outline is 50 / 25 + 1 = 3.
    tile.setText(0, "1");
    EXPECT_EQ(text(tile, 0).m_text.getCharacterSize(), 50u);
    EXPECT_EQ(text(tile, 0).m_text.getOutlineThickness(), 3.f);
    tile.addText(1, "", gui::Text(), PictureText::POS_CENTER, std::nullopt);
    // Without a relative size a text takes the global text size, which other code may change, so
    // the expected value is read and not written as a number.
    EXPECT_EQ(text(tile, 1).m_text.getCharacterSize(), std::max(8u, gui::getGlobalTextSize()));
    tile.addText(2, "", gui::Text(), PictureText::POS_CENTER, 0.01f);
    EXPECT_EQ(text(tile, 2).m_text.getCharacterSize(), 8u); // never below 8
    EXPECT_EQ(text(tile, 2).m_text.getOutlineThickness(), 1.f);
}

TEST_F(PictureTextTest, LongNameShrinksToTheLargestSizeNarrowerThanTheTile) {
    PictureText tile;
    tile.setSize({60, 60});
    gui::Text name;
    name.setString("Assembling");
    tile.addText(0, "name", name, PictureText::POS_CENTER, std::nullopt);
    const unsigned n = text(tile, 0).m_text.getCharacterSize();
    // These two limits make sure that shrinking really took place and stopped above the minimum;
    // otherwise the comparison with the next size would prove nothing.
    ASSERT_GT(n, 8u);
    ASSERT_LT(n, gui::getGlobalTextSize());
    EXPECT_LT(text(tile, 0).m_text.getSize().x, 60.f);
    // One point more, with its outline, is as wide as the tile at least.
    gui::Text bigger = text(tile, 0).m_text;
    bigger.setCharacterSize(n + 1);
    // The outline has to be recomputed for the larger size with the tile's own rule, because it
    // adds to the width being compared.
    bigger.setOutlineThickness(static_cast<float>((n + 1) / 25 + 1));
    EXPECT_GE(bigger.getSize().x, 60.f);
}

// A text too wide even at the smallest size is cut to the inside area with "…", its whole text kept: the tile shows
// it whole again once it is large enough, and a text that fits is never cut.
TEST_F(PictureTextTest, TextThatNeverFitsIsCutWithAnEllipsisInsideTheTile) {
    const gui::String whole = "A name far too long for any tile of this size";
    PictureText tile;
    tile.setSize({60, 60});
    gui::Text name;
    name.setString(whole);
    tile.addText(0, "name", name, PictureText::POS_CENTER, std::nullopt);
    // A second layer that fits, to show that cutting is decided for each text and not for the
    // tile.
    tile.addText(1, "short", gui::Text(), PictureText::POS_DOWN, std::nullopt);
    tile.setText(1, "Iron");
    // Used once after adding and once after the tile has grown and shrunk again, so both ways of
    // reaching the cut must give the same kind of result.
    const auto expectCut = [&] {
        const gui::Text& t = text(tile, 0).m_text;
        EXPECT_EQ(t.getCharacterSize(), 8u);
        const gui::String shown = t.getString();
        // At least one character must remain before the ellipsis. The assertion also protects the
        // calls to back and substr below from an empty string.
        ASSERT_GT(shown.length(), 1u);
        EXPECT_EQ(shown.back(), U'\u2026');
        EXPECT_TRUE(whole.starts_with(shown.substr(0, shown.length() - 1))) << shown.toStdString();
        // The inside of a 60 pixel tile runs from 1 to 59.
        EXPECT_GE(t.getPosition().x, 1.f);
        EXPECT_LE(t.getPosition().x + t.getSize().x, 59.f);
        EXPECT_EQ(text(tile, 0).m_wholeText, whole);
    };
    expectCut();
    EXPECT_EQ(text(tile, 1).m_text.getString(), "Iron");

    tile.setSize({2000, 60});
    // The text comes back from m_wholeText. Laying it out again from the shown string would keep
    // the ellipsis for good.
    EXPECT_EQ(text(tile, 0).m_text.getString(), whole);
    tile.setSize({60, 60});
    expectCut();

    // New text replaces the kept whole text too, so nothing of the old name returns at the next
    // resize.
    tile.setText(0, "Gear");
    EXPECT_EQ(text(tile, 0).m_text.getString(), "Gear");
}

TEST_F(PictureTextTest, UnsizedTileHasEveryLayerAtTheOriginAndTextsAtEight) {
    PictureText tile = PictureText::fromItemStack(ItemStack("IRON_PLATE"_it, 250), true);
    // Layer 0 is the picture, 1 the count and 2 the name.
    ASSERT_EQ(tile.getNbLayer(), 3u);
    EXPECT_VEC_NEAR(picture(tile, 0).m_sprite.getPosition(), 0, 0);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(text(tile, i).m_text.getCharacterSize(), 8u);
        EXPECT_VEC_NEAR(text(tile, i).m_text.getPosition(), 0, 0);
    }
}

// ---- Ids ----

struct IdStep {
    // Add uses both the index and the id, Remove only the index, and RemoveId only the id.
    enum class Op { Add, Remove, RemoveId } op;
    std::size_t index;
    std::string id;
};

struct IdCase {
    const char* name;
    std::vector<IdStep> steps;
    // An empty optional means that the id must not be known to the tile.
    std::vector<std::pair<std::string, std::optional<std::size_t>>> expected;
    std::size_t layers;
};

void PrintTo(const IdCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureTextIdsTest : public PictureTextTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(PictureTextIdsTest, IdsFollowTheirLayer) {
    PictureText tile;
    for (const IdStep& step : GetParam().steps) {
        // Each step changes the layer list and the id lookup together; only the state after the
        // last step is compared.
        switch (step.op) {
            case IdStep::Op::Add:
                tile.addPicture(step.index, step.id, pixels(2, 2), PictureText::POS_CENTER, {1, 1}, true, 1);
                break;
            case IdStep::Op::Remove:
                tile.removeLayer(step.index);
                break;
            case IdStep::Op::RemoveId:
                tile.removeLayer(step.id);
                break;
        }
    }
    EXPECT_EQ(tile.getNbLayer(), GetParam().layers);
    for (const auto& [id, index] : GetParam().expected)
        EXPECT_EQ(tile.getLayerIndexById(id), index) << id;
}

using Op = IdStep::Op;
// Inserting raises the later ids and removing lowers them. In insert_before_raises, a and b start
// at 0 and 1, c at 0 moves them to 1 and 2, and the unnamed layer at 2 moves b to 3. An id already
// in use stays with its first layer, and an empty id is never registered.
INSTANTIATE_TEST_SUITE_P(
    , PictureTextIdsTest,
    ::testing::Values(
        IdCase{"second_name_stays_unnamed",
               {{Op::Add, 0, "name"}, {Op::Add, 1, "name"}, {Op::Remove, 0, ""}},
               {{"name", std::nullopt}},
               1},
        IdCase{"remove_shifts_later_ids",
               {{Op::Add, 0, "a"}, {Op::Add, 1, "b"}, {Op::Add, 2, "c"}, {Op::Add, 3, "d"}, {Op::Remove, 1, ""}},
               {{"a", 0}, {"b", std::nullopt}, {"c", 1}, {"d", 2}},
               3},
        IdCase{"insert_before_raises",
               {{Op::Add, 0, "a"}, {Op::Add, 1, "b"}, {Op::Add, 0, "c"}, {Op::Add, 2, ""}},
               {{"a", 1}, {"b", 3}, {"c", 0}, {"", std::nullopt}},
               4},
        IdCase{"remove_by_id",
               {{Op::Add, 0, "a"}, {Op::Add, 1, "b"}, {Op::RemoveId, 0, "a"}},
               {{"a", std::nullopt}, {"b", 0}},
               1},
        IdCase{"unknown_and_out_of_range_do_nothing",
               {{Op::Add, 0, "a"}, {Op::Remove, 5, ""}, {Op::Remove, 1, ""}, {Op::RemoveId, 0, "zz"}},
               {{"a", 0}},
               1},
        IdCase{"id_reused_after_removal",
               {{Op::Add, 0, "a"}, {Op::RemoveId, 0, "a"}, {Op::Add, 0, "x"}, {Op::Add, 1, "a"}},
               {{"a", 1}, {"x", 0}},
               2}));

TEST_F(PictureTextTest, BadIndicesThrowAndOtherKindsAreIgnored) {
    PictureText tile;
    // Adding accepts an index from 0 up to the number of layers, so on an empty tile 1 is already
    // too far.
    EXPECT_THROW(tile.addPicture(1, "", pixels(2, 2), PictureText::POS_CENTER, {1, 1}, true, 1), std::out_of_range);
    EXPECT_THROW(tile.addText(1, "", gui::Text(), PictureText::POS_CENTER, std::nullopt), std::out_of_range);
    tile.addPicture(0, "", pixels(2, 2), PictureText::POS_CENTER, {1, 1}, true, 1);
    tile.addText(1, "", gui::Text(), PictureText::POS_CENTER, std::nullopt);
    // Two layers exist, so 2 is just past the end. The setters throw there, whereas removeLayer
    // does nothing for an index it does not have.
    EXPECT_THROW(tile.setText(2, "x"), std::out_of_range);
    EXPECT_THROW(tile.setTextColor(2, gui::Color::Red), std::out_of_range);
    EXPECT_THROW(tile.setImageOpacity(2, 0.5f), std::out_of_range);
    // From here the index is valid but the layer is of the other kind, picture 0 for text and text
    // 1 for opacity: the calls must neither throw nor change anything.
    tile.setText(0, "x");
    tile.setTextColor(0, gui::Color::Red);
    tile.setImageOpacity(1, 0.5f);
    EXPECT_EQ(picture(tile, 0).m_sprite.getOpacity(), 1.f);
    EXPECT_EQ(text(tile, 1).m_text.getString(), "");
    EXPECT_EQ(text(tile, 1).m_text.getColor(), gui::Color(255, 255, 255));
    tile.setImageOpacity(0, 0.25f);
    tile.setTextColor(1, gui::Color::Red);
    EXPECT_EQ(picture(tile, 0).m_sprite.getOpacity(), 0.25f);
    EXPECT_EQ(text(tile, 1).m_text.getColor(), gui::Color::Red);
}

TEST_F(PictureTextTest, CopiesAreIndependent) {
    PictureText tile = PictureText::fromItemStack(ItemStack("IRON_PLATE"_it, 3), true);
    PictureText copy = tile;
    // The copy loses its name and gets another count; the original must keep both, so neither the
    // layers nor the id lookup may be shared.
    copy.removeLayer("name");
    copy.setText(1, "9");
    EXPECT_EQ(tile.getLayerIndexById("name"), 2u);
    EXPECT_EQ(text(tile, 1).m_text.getString(), "3");
}

// ---- Factories ----

TEST_F(PictureTextTest, ItemStackHasPictureCountAndOptionalName) {
    const ItemStack stack("IRON_PLATE"_it, 1);
    PictureText plain = PictureText::fromItemStack(stack, false);
    ASSERT_EQ(plain.getNbLayer(), 2u);
    EXPECT_EQ(textureId(plain, 0),
              GuiManager::get().getTextureItemsTGUI().getSheet("IRON_PLATE"_it->getIndexTexture()).getId());
    EXPECT_EQ(text(plain, 1).m_text.getString(), "1");
    // The count sits in the bottom right corner at a quarter of the tile's side.
    EXPECT_EQ(text(plain, 1).m_position, PictureText::POS_DOWN_RIGHT);
    EXPECT_EQ(text(plain, 1).m_relativeCharacterSize, 0.25f);
    PictureText named = PictureText::fromItemStack(stack, true);
    ASSERT_EQ(named.getNbLayer(), 3u);
    EXPECT_EQ(named.getLayerIndexById("name"), 2u);
    EXPECT_EQ(text(named, 2).m_text.getString(), tr("IRON_PLATE"));
    // The name has no relative size, so it starts from the global text size and does not grow with
    // the tile.
    EXPECT_FALSE(text(named, 2).m_relativeCharacterSize.has_value());
}

// Sets the five kinds of metadata that draw an overlay, so the tile built from it has the item's
// picture plus five more layers.
ItemTypeMetaData everyOverlay() {
    ItemTypeMetaData itmd("IRON_PLATE"_it);
    itmd.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::CHEST};
    itmd.m_metaData.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
    itmd.m_metaData.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::RED};
    itmd.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    itmd.m_metaData.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    return itmd;
}

TEST_F(PictureTextTest, OverlaysInTheirCornersInTheirOrder) {
    PictureText tile = PictureText::fromItemTypeMetaData(everyOverlay());
    ASSERT_EQ(tile.getNbLayer(), 6u);
    struct Expected {
        // When empty, the id check is skipped for that layer: the item's own picture and the
        // quality star.
        std::optional<std::size_t> byId;
        const char* id;
        Pos anchor;
        float size;
        float opacity;
    };
    const Expected expected[] = {
        {std::nullopt, "", {0.5f, 0.5f}, 1, 1},      {1, "entity_target", {0.8f, 0.2f}, 0.4f, 1},
        {2, "skin_inside", {0.2f, 0.2f}, 0.4f, 1},   {3, "dye_inside", {0.2f, 0.8f}, 0.4f, 1},
        {4, "unsalable", {0.5f, 0.32f}, 0.3f, 0.8f}, {std::nullopt, "", {0.5f, 0.7f}, 0.2f, 1}};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto& p = picture(tile, i);
        EXPECT_NEAR(p.m_position.x, expected[i].anchor.x, 1e-5);
        EXPECT_NEAR(p.m_position.y, expected[i].anchor.y, 1e-5);
        EXPECT_NEAR(p.m_size.x, expected[i].size, 1e-5);
        EXPECT_TRUE(p.m_keepPictureRatio);
        EXPECT_FLOAT_EQ(p.m_sprite.getOpacity(), expected[i].opacity);
        if (expected[i].byId) {
            EXPECT_EQ(tile.getLayerIndexById(expected[i].id), expected[i].byId);
        }
    }
    const auto& sheet = GuiManager::get().getTextureItemsTGUI();
    EXPECT_EQ(
        textureId(tile, 1),
        sheet.getSheet(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::CHEST)->getIndexTexture()).getId());
    EXPECT_EQ(textureId(tile, 2),
              sheet.getSheet(DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD)->getIndexTexture()).getId());
    EXPECT_EQ(textureId(tile, 3),
              sheet.getSheet(DataLoader::tryGetItemTypeFromDyeEnum(DyeEnum::RED)->getIndexTexture()).getId());
    EXPECT_EQ(textureId(tile, 4), guiTextureId(TextureGUIEnum::UNSALABLE));
    EXPECT_EQ(textureId(tile, 5), guiTextureId(TextureGUIEnum::GOLD_STAR));
    // Sized: the unsalable mark above the centre, the star below it.
    tile.setSize({60, 60});
    // Size and position are only meaningful once the tile has a size, so the placement of the mark
    // and the star is checked after setSize.
    const auto& mark = picture(tile, 4).m_sprite;
    const auto& star = picture(tile, 5).m_sprite;
    EXPECT_LT(mark.getPosition().y + mark.getSize().y / 2, 30.f);
    EXPECT_GT(star.getPosition().y + star.getSize().y / 2, 30.f);
}

TEST_F(PictureTextTest, NameWithOverlaysGoesJustAboveThePicture) {
    ItemTypeMetaData itmd("IRON_PLATE"_it);
    itmd.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    PictureText tile = PictureText::fromItemTypeMetaDataWithName(itmd);
    ASSERT_EQ(tile.getNbLayer(), 3u);
    // The name goes in at index 1 and pushes the overlays up by one, so they are drawn over it.
    EXPECT_EQ(tile.getLayerIndexById("name"), 1u);
    EXPECT_EQ(tile.getLayerIndexById("unsalable"), 2u);
    EXPECT_TRUE(std::holds_alternative<PictureText::Text>(tile.getLayers()[1]));
    PictureText byName = PictureText::fromItemTypeName("IRON_PLATE"_it);
    ASSERT_EQ(byName.getNbLayer(), 2u);
    EXPECT_EQ(byName.getLayerIndexById("name"), 1u);
    EXPECT_EQ(text(byName, 1).m_text.getString(), tr("IRON_PLATE"));
}

TEST_F(PictureTextTest, RingOfItemsPutsEveryPictureBelowEveryOverlay) {
    EXPECT_EQ(PictureText::fromItmds({}).getNbLayer(), 0u);
    ItemTypeMetaData a("IRON_PLATE"_it), b("GEAR"_it), c("SCREW"_it), d("COPPER_WIRE"_it);
    a.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    b.m_metaData.m_unsalable = MetaDataItem::Unsalable{};

    PictureText one = PictureText::fromItmds({a});
    PictureText direct = PictureText::fromItemTypeMetaData(a);
    ASSERT_EQ(one.getNbLayer(), direct.getNbLayer());
    EXPECT_EQ(picture(one, 0).m_position, picture(direct, 0).m_position);

    // Two pictures and two marks. The pictures come in reverse order, so the first item is drawn
    // above the second, and all the marks follow.
    PictureText two = PictureText::fromItmds({a, b});
    ASSERT_EQ(two.getNbLayer(), 4u);
    const auto sheetId = [](const char* id) {
        return GuiManager::get().getTextureItemsTGUI().getSheet(DataLoader::getItemType(id)->getIndexTexture()).getId();
    };
    EXPECT_EQ(textureId(two, 0), sheetId("GEAR"));
    EXPECT_EQ(textureId(two, 1), sheetId("IRON_PLATE"));
    EXPECT_EQ(textureId(two, 2), guiTextureId(TextureGUIEnum::UNSALABLE));
    EXPECT_EQ(textureId(two, 3), guiTextureId(TextureGUIEnum::UNSALABLE));
    EXPECT_EQ(two.getLayerIndexById("unsalable"), 2u); // the first element's mark keeps the id
    // The items sit on a circle of radius 0.25 around the centre: at 45 degrees that is 0.25 *
    // 0.7071 = 0.1768 along each axis, giving 0.6768 and 0.3232. Since y grows downwards, the
    // first item is at the top right and the second opposite it.
    EXPECT_NEAR(picture(two, 1).m_position.x, 0.6768f, 1e-3);
    EXPECT_NEAR(picture(two, 1).m_position.y, 0.3232f, 1e-3);
    EXPECT_NEAR(picture(two, 0).m_position.x, 0.3232f, 1e-3);
    EXPECT_NEAR(picture(two, 0).m_position.y, 0.6768f, 1e-3);
    // Each item gets 1 / n of the tile, 0.5 for two items and 0.25 for four.
    EXPECT_NEAR(picture(two, 0).m_size.x, 0.5f, 1e-6);
    // The first mark sits 0.18 of the item's size above the first item.
    EXPECT_NEAR(picture(two, 2).m_position.y, 0.3232f - 0.09f, 1e-3);

    // Neither item type has metadata here, so there are only pictures; repeated types keep a
    // picture each.
    PictureText four = PictureText::fromItmds({c, d, c, d});
    ASSERT_EQ(four.getNbLayer(), 4u);
    const Pos diagonals[] = {{0.3232f, 0.6768f}, {0.6768f, 0.6768f}, {0.3232f, 0.3232f}, {0.6768f, 0.3232f}};
    // Layer 0 is the last element (at 7π/4), layer 3 the first (at π/4).
    const Pos expectedByLayer[] = {diagonals[1], diagonals[0], diagonals[2], diagonals[3]};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(picture(four, i).m_position.x, expectedByLayer[i].x, 1e-3) << i;
        EXPECT_NEAR(picture(four, i).m_position.y, expectedByLayer[i].y, 1e-3) << i;
        EXPECT_NEAR(picture(four, i).m_size.x, 0.25f, 1e-6);
    }
}

struct MoneyCase {
    const char* name;
    // The values from two_pow_31 upwards do not fit a signed 32-bit number, and the last two no
    // 32-bit number at all, so any narrowing on the way to the text would show.
    std::uint64_t amount;
    const char* shown;
};

void PrintTo(const MoneyCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureTextMoneyTest : public PictureTextTest, public ::testing::WithParamInterface<MoneyCase> {};

TEST_P(PictureTextMoneyTest, MoneyShowsEveryDigit) {
    PictureText tile = PictureText::fromMoney(GetParam().amount);
    ASSERT_EQ(tile.getNbLayer(), 2u);
    EXPECT_EQ(textureId(tile, 0), guiTextureId(TextureGUIEnum::MONEY));
    EXPECT_EQ(text(tile, 1).m_text.getString(), GetParam().shown);
    EXPECT_EQ(text(tile, 1).m_relativeCharacterSize, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(
    , PictureTextMoneyTest,
    ::testing::Values(MoneyCase{"zero", 0u, "0"}, MoneyCase{"two_pow_31", 2147483648u, "2147483648"},
                      MoneyCase{"two_pow_32", 4294967296u, "4294967296"},
                      MoneyCase{"maximum", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"}));

TEST_F(PictureTextTest, RoundedMoneyInTheClassicLocale) {
    // A point as the decimal sign and no grouping, whatever the user's locale.
    EXPECT_EQ(text(PictureText::fromMoneyRounded(1234.5678, 2), 1).m_text.getString(), "1234.57");
    // A large value must stay in fixed notation, without an exponent, and keep the digit that was
    // asked for even when it is zero.
    EXPECT_EQ(text(PictureText::fromMoneyRounded(5e12, 1), 1).m_text.getString(), "5000000000000.0");
    // 0.5 lies exactly halfway and goes to the even neighbour, 0, not up to 1.
    EXPECT_EQ(text(PictureText::fromMoneyRounded(0.5, 0), 1).m_text.getString(), "0");
}

TEST_F(PictureTextTest, OfferShowsTheSixtyFourBitUnitPriceOverTheCoin) {
    PictureText tile = PictureText::fromOffer(ItemStack("IRON_PLATE"_it, 12), 4294967296u);
    ASSERT_EQ(tile.getNbLayer(), 4u);
    EXPECT_EQ(text(tile, 1).m_text.getString(), "12");
    EXPECT_EQ(tile.getLayerIndexById("money"), 2u);
    EXPECT_EQ(textureId(tile, 2), guiTextureId(TextureGUIEnum::MONEY));
    EXPECT_EQ(picture(tile, 2).m_position, PictureText::POS_UP);
    EXPECT_EQ(tile.getLayerIndexById("unitPrice"), 3u);
    EXPECT_EQ(text(tile, 3).m_text.getString(), "4294967296");
    // The price shares the coin's anchor and comes one layer later, so it is drawn on top of it.
    EXPECT_EQ(text(tile, 3).m_position, PictureText::POS_UP);
}

TEST_F(PictureTextTest, RecipesOfTheThreeKinds) {
    // An assembling recipe with one output: its item and its name.
    const auto gear = DataLoader::getRecipe(RecipeEnum::GEAR);
    // The two layers expected below hold only for a recipe with a single output, so that premise
    // is checked first.
    ASSERT_EQ(gear->getOutputs().getItemsWithoutConstraint().size(), 1u);
    const auto output = gear->getOutputs().getItemsWithoutConstraint().front().getIT();
    PictureText tile = PictureText::fromRecipe(gear);
    ASSERT_EQ(tile.getNbLayer(), 2u);
    EXPECT_EQ(text(tile, 1).m_text.getString(), tr(output->getTypeEnum()));
    EXPECT_EQ(tile.getLayerIndexById("name"), 1u);

    const auto furnace = DataLoader::getFurnaceRecipe(FurnaceRecipeEnum::IRON);
    const auto outputs = furnace->getOutputs().getItemsWithoutConstraint();
    PictureText furnaceTile = PictureText::fromRecipe(furnace);
    // One output gives a picture and a name; several give one picture each and no name. Both are
    // accepted, so the test does not depend on how many outputs the recipe data lists.
    EXPECT_EQ(furnaceTile.getNbLayer(), outputs.size() == 1 ? 2u : outputs.size());
    EXPECT_EQ(furnaceTile.getLayerIndexById("name").has_value(), outputs.size() == 1);

    const auto quality = DataLoader::getQualityRecipe(QualityRecipeEnum::CHEST);
    PictureText qualityTile = PictureText::fromRecipe(quality);
    // The item's picture, its name, and the three quality stars from layer 2 on.
    ASSERT_EQ(qualityTile.getNbLayer(), 5u);
    EXPECT_EQ(text(qualityTile, 1).m_text.getString(), tr(quality->getItToImprove()->getTypeEnum()));
    const std::pair<TextureGUIEnum, float> stars[] = {
        {TextureGUIEnum::BRONZE_STAR, 0.35f}, {TextureGUIEnum::SILVER_STAR, 0.5f}, {TextureGUIEnum::GOLD_STAR, 0.65f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(textureId(qualityTile, 2 + i), guiTextureId(stars[i].first));
        // The stars are 0.15 apart but 0.25 wide, so they overlap and each later one covers part
        // of the one before.
        EXPECT_EQ(picture(qualityTile, 2 + i).m_position, (Pos{stars[i].second, 0.32f}));
        EXPECT_EQ(picture(qualityTile, 2 + i).m_size, sf::Vector2f(0.25f, 0.25f));
    }
}

TEST_F(PictureTextTest, MetadataNamingAKindWithoutItemLeavesThatOverlayOut) {
    // The test rests on this kind having no item; if the data gave it one, the assertion would
    // stop the test here.
    ASSERT_EQ(DataLoader::tryGetItemTypeFromPresetEntity(PresetEntity::IRON), nullptr);
    ItemTypeMetaData itmd("IRON_PLATE"_it);
    itmd.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::IRON};
    itmd.m_metaData.m_unsalable = MetaDataItem::Unsalable{};
    // Has to exist before the tile is built, because the warning is logged during that call.
    Logging::Capture capture;
    PictureText tile = PictureText::fromItemStack(ItemStack(itmd, 4), false);
    ASSERT_EQ(tile.getNbLayer(), 3u);
    EXPECT_FALSE(tile.getLayerIndexById("entity_target").has_value());
    // The overlay that is left out takes no layer, so the mark moves up to index 1 and the count
    // to 2.
    EXPECT_EQ(tile.getLayerIndexById("unsalable"), 1u);
    EXPECT_EQ(text(tile, 2).m_text.getString(), "4");
    EXPECT_TRUE(capture.contains(Logging::Level::Warning, "No item for entity kind IRON: its overlay is left out"));
}

TEST_F(PictureTextTest, PictureOutsideTheSheetIsAnEmptyLayerWarnedOnce) {
    // The picture index 500 lies beyond the item sheet, so no texture can be found for this type.
    auto outside = std::make_shared<const ItemType>("OUTSIDE_THE_SHEET", 500u, 10u, nullptr, std::nullopt);
    Logging::Capture capture;
    PictureText tile = PictureText::fromItemStack(ItemStack(outside, 2), true);
    PictureText again = PictureText::fromItemTypeName(outside);
    // The picture layer stays in place though it is empty, so the count and the name keep their
    // usual indices.
    ASSERT_EQ(tile.getNbLayer(), 3u);
    EXPECT_FALSE(picture(tile, 0).m_sprite.isSet());
    EXPECT_FALSE(picture(again, 0).m_sprite.isSet());
    tile.setSize({60, 60});
    EXPECT_VEC_NEAR(picture(tile, 0).m_sprite.getSize(), 0, 0);
    int warnings = 0;
    for (const auto& record : capture.records())
        if (record.level == Logging::Level::Warning &&
            record.message.find("OUTSIDE_THE_SHEET has picture 500 outside the item sheet") != std::string::npos)
            ++warnings;
    // Two tiles were built from the same type, but the warning must come only once, or a tile
    // rebuilt often would flood the log.
    EXPECT_EQ(warnings, 1);
}

TEST_F(PictureTextTest, DrawsTheFrameThenTheLayersAtItsPosition) {
    PictureText tile = PictureText::fromItemStack(ItemStack("IRON_PLATE"_it, 5), false);
    tile.setSize({60, 60});
    tile.setPosition({100, 200});
    tile.setBackgroundColor({180, 180, 180});
    tile.setBorderColor({0, 255, 0});
    gui::RecordingRenderTarget target;
    // Large enough to hold the whole tile, which covers (100, 200) to (160, 260).
    target.setGuiArea({1000, 1000});
    tile.draw(target, {});
    const auto& p = target.getPrimitives();
    // One rounded rectangle for background and border together, then the layers from the bottom
    // up: the picture and the count.
    ASSERT_EQ(p.size(), 3u);
    using Kind = gui::RecordingRenderTarget::Kind;
    EXPECT_EQ(p[0].kind, Kind::RoundedRectangle);
    EXPECT_EQ(p[0].bounds, gui::FloatRect(100, 200, 60, 60));
    EXPECT_EQ(p[0].color, gui::Color(180, 180, 180));
    EXPECT_EQ(p[0].borderColor, gui::Color(0, 255, 0));
    EXPECT_NEAR(p[0].radius, 60.f / 7, 1e-4);
    EXPECT_EQ(p[1].kind, Kind::Sprite);
    // The tile's position plus the border of 1, and 60 - 2 = 58 pixels on each side: layers are
    // laid out relative to the tile and moved only when drawn.
    EXPECT_EQ(p[1].bounds, gui::FloatRect(101, 201, 58, 58));
    EXPECT_EQ(p[2].kind, Kind::Text);
    EXPECT_EQ(p[2].text, "5");
}

} // namespace
