// The item creator: its layout at two root sizes, the composition as a sequence of clicks and typed counts,
// the value lists read from the catalogue, and what Confirm and Cancel emit.
#include "Graphics/TGUI/Widget/Panel/ItemCreator/ItemCreator.hpp"

#include "ItemChoiceSupport.hpp"
#include "gui/GuiTestSupport.hpp"

#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemTypePicker/ItemTypePicker.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"

#include <gui/EditBox.hpp>
#include <gui/Label.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using panels_test::clickCentre;

// The widgets in the order the window adds them.
struct Parts {
    gui::Label::Ptr title;
    gui::Group::Ptr preview;
    PictureTextWidget::Ptr itemVisu;
    ComboButton::Ptr cancel;
    ComboButton::Ptr confirm;
    // Holds the six controls and their labels. The open choice list or picker is also looked up
    // under it, as "overlay".
    gui::Panel::Ptr form;
    // Its user data tells whether an item type is chosen: a fresh creator has none there and keeps
    // Confirm disabled.
    PictureTextWidget::Ptr itemType;
    gui::EditBox::Ptr number;
    // The index in this vector is the button number that the composition steps use for the
    // expected current quality.
    std::vector<ComboButton::Ptr> quality; // None, bronze, silver, gold
    PictureTextWidget::Ptr entity;
    PictureTextWidget::Ptr skin;
    PictureTextWidget::Ptr dye;
    // In the order of the controls from top to bottom, so that labels[i] belongs to the i-th
    // control of the layout test's column.
    std::vector<gui::Label::Ptr> labels;

    // Looks each widget up by name, so renaming one in the creator means renaming it here. The
    // preview and the form must be found first, because the lookups below dereference them to
    // reach their children.
    explicit Parts(const ItemCreator& creator) {
        title = creator.get<gui::Label>("labelTitle");
        preview = creator.get<gui::Group>("groupPreview");
        form = creator.get<gui::Panel>("panelForm");
        itemVisu = preview->get<PictureTextWidget>("itemVisu");
        cancel = preview->get<ComboButton>("btnCancel");
        confirm = preview->get<ComboButton>("btnConfirm");
        itemType = form->get<PictureTextWidget>("tileItemType");
        number = form->get<gui::EditBox>("editBoxNumber");
        for (const char* name : {"btnQualityNone", "btnQualityBronze", "btnQualitySilver", "btnQualityGold"})
            quality.push_back(form->get<ComboButton>(name));
        entity = form->get<PictureTextWidget>("tileEntityTarget");
        skin = form->get<PictureTextWidget>("tileSkin");
        dye = form->get<PictureTextWidget>("tileDye");
        for (const char* name :
             {"labelItemType", "labelNumber", "labelQuality", "labelEntityTarget", "labelSkin", "labelDye"})
            labels.push_back(form->get<gui::Label>(name));
    }
};

// Drives the creator through the root with real clicks, so hit testing, scrolling and enabled
// states take part. The choosing helpers return void because the fatal gtest assertions need it.
// Such a failure leaves just the helper, and the calling test goes on.
class ItemCreatorTest : public panels_test::ItemWindowTest {
public:
    // As its openers place it; the layer stays whatever the creator emits.
    ItemCreator::Ptr open() {
        auto creator = ItemCreator::create();
        openWindow(creator, {.size = gui::Layout2d{"80%", "80%"}});
        return creator;
    }

    // The open choice list or picker over the form.
    static std::shared_ptr<MyScrollablePanel> overlay(const Parts& parts) {
        // Value lists and the item type picker share this one name. The result is null while
        // nothing is open, which the tests use as the check for "closed".
        return parts.form->get<MyScrollablePanel>("overlay");
    }

    // Opens the picker from the item type tile, clicks the row of the type's category, scrolls to
    // the type's tile and clicks it. The id must exist in the loaded catalogue, because it is
    // looked up there to find the category.
    void chooseType(const Parts& parts, const std::string& id) {
        clickCentre(root(), *parts.itemType);
        const auto list = overlay(parts);
        ASSERT_TRUE(list);
        const auto picker = list->get<ItemTypePicker>("itemTypePicker");
        ASSERT_TRUE(picker);
        const auto type = DataLoader::getItemType(id);
        gui::Group::Ptr group;
        // Category groups are named after the category's id. The loop does not stop at a match, so
        // with several matching categories the last one is used.
        for (const auto& [name, c] : DataLoader::getCategories())
            if (type->is(c))
                group = picker->get<gui::Group>(c->getId());
        ASSERT_TRUE(group);
        // The category's row is clicked before the tile's position is read, so that the offset
        // below is measured on the layout this click leaves.
        clickCentre(root(), *group->get("rowCategory"));
        const auto items = group->get<gui::Group>("gridItemTypes");
        ASSERT_TRUE(items);
        const auto tile = items->get(id);
        ASSERT_TRUE(tile);
        // A click lands at root coordinates, so the tile has to be scrolled into the visible part
        // first. The distance between the two tops is the scroll value: a tile at 900 in a list at
        // 300 gives 600.
        list->setVerticalScrollbarValue(
            static_cast<unsigned int>(tile->getAbsolutePosition().y - list->getAbsolutePosition().y));
        clickCentre(root(), *tile);
    }

    // Opens the tile's list and clicks the row whose label reads the text.
    void chooseRow(const Parts& parts, const PictureTextWidget& tile, const std::string& text) {
        clickCentre(root(), tile);
        const auto list = overlay(parts);
        ASSERT_TRUE(list);
        // Leaves at the first matching row. A choice closes the overlay, so the list must not be
        // walked any further after the click.
        for (const auto& row : list->getWidgets()) {
            const auto label = row->cast<gui::Panel>()->get<gui::Label>("rowLabel");
            if (label->getText() == text) {
                // The row's position is relative to the list's content, which makes it the scroll
                // value that brings the row to the top. With rows of 50 pixels, row 3 gives 150.
                list->setVerticalScrollbarValue(static_cast<unsigned int>(row->getPosition().y));
                clickCentre(root(), *row);
                return;
            }
        }
        // Reached when no label matched. The list is then still open, so a caller that checks for
        // a closed overlay reports that as well.
        FAIL() << "no row " << text;
    }

    // Expects every child of the list to be a panel with a "rowLabel" in it. A child of another
    // kind would be dereferenced as null here.
    static std::vector<std::string> rowTexts(const MyScrollablePanel& list) {
        std::vector<std::string> out;
        for (const auto& row : list.getWidgets())
            out.push_back(row->cast<gui::Panel>()->get<gui::Label>("rowLabel")->getText().toStdString());
        return out;
    }
};

// Builds an expected stack from default metadata, changed by the optional setter. It reads the
// item type from the catalogue, so it can be called only once one is loaded, as in a test's body
// after SetUp.
ItemStack stackOf(const char* id, std::uint32_t count, const std::function<void(MetaDataItem&)>& set = {}) {
    MetaDataItem md;
    if (set)
        set(md);
    return ItemStack(ItemTypeMetaData(DataLoader::getItemType(id), md), count);
}

// Recomputes the expected geometry from the window's inner size instead of fixed pixels, so the
// same formulas serve both roots. For 1280 x 720 the window is 1024 x 576 and its inner size 1022
// x 574.
TEST_F(ItemCreatorTest, LayoutFollowsTheWindowAtTwoRootSizes) {
    for (const gui::Vector2f rootSize : {gui::Vector2f(1280, 720), gui::Vector2f(1920, 1080)}) {
        SCOPED_TRACE(rootSize.x);
        // Removes the creator of the previous pass, so that the new one is alone in the root and
        // laid out for the new size.
        GuiManager::get().clear();
        root().setSize(rootSize);
        const auto creator = open();
        const Parts parts(*creator);
        const gui::Vector2f size = creator->getSize();
        EXPECT_FLOAT_EQ(size.x, 0.8f * rootSize.x);
        EXPECT_FLOAT_EQ(size.y, 0.8f * rootSize.y);
        // Inside the window's one-pixel borders.
        const gui::Vector2f inner = creator->getInnerSize();
        const gui::Vector2f origin = creator->getAbsolutePosition() + gui::Vector2f(1, 1);
        // Turns an absolute position into one relative to the window's inner area, the frame that
        // the fractions below refer to.
        const auto at = [&](const gui::Widget& w) { return w.getAbsolutePosition() - origin; };

        EXPECT_EQ(parts.title->getTextSize(), 27u);
        // Compares centres, since the title's width depends on its text and font. Half a pixel is
        // tolerated here, more than for the other positions.
        EXPECT_NEAR(at(*parts.title).x + parts.title->getSize().x / 2, inner.x / 2, 0.5f);
        EXPECT_NEAR(at(*parts.title).y, 0.02f * inner.y, 0.01f);

        EXPECT_EQ(at(*parts.preview), gui::Vector2f(inner.x / 2, 0));
        EXPECT_EQ(parts.preview->getSize(), gui::Vector2f(inner.x / 2, inner.y));
        // The picture's side is half the width of the preview, which is itself half of the window:
        // 1022 / 4 = 255.5 at the smaller root.
        const float visu = inner.x / 4;
        EXPECT_EQ(parts.itemVisu->getSize(), gui::Vector2f(visu, visu));
        // An eighth of the width is left on either side of the picture within the preview: 511 +
        // 127.75 = 638.75 at the smaller root.
        EXPECT_NEAR(at(*parts.itemVisu).x, inner.x / 2 + inner.x / 8, 0.01f);
        EXPECT_NEAR(at(*parts.itemVisu).y, inner.y / 2 - visu / 2, 0.01f);
        // The fractions are the buttons' centres within the preview, not their left edges. At the
        // smaller root the centres are 511 + 153.3 = 664.3 and 511 + 357.7 = 868.7, for buttons
        // 153.3 wide.
        for (const auto& [button, x] : {std::pair{parts.cancel, 0.3f}, std::pair{parts.confirm, 0.7f}}) {
            EXPECT_NEAR(button->getSize().x, 0.3f * inner.x / 2, 0.01f);
            EXPECT_NEAR(button->getSize().y, 0.08f * inner.y, 0.01f);
            EXPECT_NEAR(at(*button).x + button->getSize().x / 2, inner.x / 2 + x * inner.x / 2, 0.01f);
            // Measured from the picture's bottom edge, so the buttons move with its size: 287 +
            // 127.75 + 28.7 = 443.45 at the smaller root.
            EXPECT_NEAR(at(*button).y, inner.y / 2 + visu / 2 + 0.05f * inner.y, 0.01f);
        }

        // Uses the title's measured height, because the form starts where the title ends and fills
        // the rest of the window down to its bottom.
        const float titleBottom = at(*parts.title).y + parts.title->getSize().y;
        EXPECT_NEAR(at(*parts.form).y, titleBottom, 0.01f);
        EXPECT_NEAR(parts.form->getSize().x, inner.x / 2, 0.01f);
        EXPECT_NEAR(at(*parts.form).y + parts.form->getSize().y, inner.y, 0.01f);
        // The form has a right border only.
        const gui::Vector2f form = parts.form->getInnerSize();
        EXPECT_NEAR(form.x, inner.x / 2 - 1, 0.01f);
        // Tiles and quality buttons are squares sized from the form's height alone, so a wider
        // form does not make them larger.
        const float side = 0.11f * form.y;
        // Needs no one-pixel shift as the window does: without a left or top border, the form's
        // content starts at its own position.
        const gui::Vector2f formOrigin = parts.form->getAbsolutePosition();
        const auto inForm = [&](const gui::Widget& w) { return w.getAbsolutePosition() - formOrigin; };
        // The controls in one column at 40 %, 2 % apart; the stars on the None button's row.
        float y = 0.02f * form.y;
        // Plain pointers for the loop; the widgets stay owned by parts. The order must match that
        // of parts.labels, which is read with the same index.
        const gui::Widget* column[] = {parts.itemType.get(), parts.number.get(), parts.quality[0].get(),
                                       parts.entity.get(),   parts.skin.get(),   parts.dye.get()};
        for (std::size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const gui::Widget& control = *column[i];
            EXPECT_NEAR(inForm(control).x, 0.4f * form.x, 0.01f);
            EXPECT_NEAR(inForm(control).y, y, 0.01f);
            // Index 1 is the count box, the one control of the column that is not a square.
            const gui::Vector2f expected =
                i == 1 ? gui::Vector2f(0.5f * form.x, 0.08f * form.y) : gui::Vector2f(side, side);
            EXPECT_NEAR(control.getSize().x, expected.x, 0.01f);
            EXPECT_NEAR(control.getSize().y, expected.y, 0.01f);
            // Its label at 2 %, centred on it.
            const gui::Label& label = *parts.labels[i];
            EXPECT_NEAR(inForm(label).x, 0.02f * form.x, 0.01f);
            EXPECT_NEAR(inForm(label).y + label.getSize().y / 2, y + control.getSize().y / 2, 0.01f);
            // Moves on by the control's measured height plus the gap. In a form 500 high the first
            // tile is at 10 and 55 high, the count box is at 75 and 40 high, and the quality row
            // is at 125.
            y += control.getSize().y + 0.02f * form.y;
            if (i == 2)
                for (std::size_t star = 1; star < 4; ++star) {
                    // The step between the buttons is one side plus 2 % of the form's width,
                    // whereas the vertical gaps of the column are 2 % of its height.
                    EXPECT_NEAR(inForm(*parts.quality[star]).x, 0.4f * form.x + star * (side + 0.02f * form.x), 0.01f);
                    EXPECT_NEAR(inForm(*parts.quality[star]).y, inForm(control).y, 0.01f);
                }
        }
        EXPECT_EQ(parts.number->getWidgetName(), "editBoxNumber");
        EXPECT_EQ(parts.itemVisu->getWidgetName(), "itemVisu");
        // Ties the label order to the column order by checking one translated text in the middle
        // of it.
        EXPECT_EQ(parts.labels[3]->getText(), tr("Entity target") + " :");
    }
}

// One creator goes through all the steps, so each expected stack includes what earlier steps set.
// Inserting, removing or moving a step changes what the following ones must expect.
TEST_F(ItemCreatorTest, CompositionAsASequenceOfChoices) {
    const auto creator = open();
    const Parts parts(*creator);
    std::vector<ItemStack> confirmed;
    int cancelled = 0;
    // Stores a copy of the emitted stack, since the handler gets a mere reference and the checks
    // come after the click.
    creator->onConfirm.connect([&](const ItemStack& stack) { confirmed.push_back(stack); });
    creator->onCancel.connect([&] { ++cancelled; });

    // This and the next three lambdas make step actions. The actions capture their arguments by
    // value because they run later, from the table.
    const auto type = [](const std::string& id) {
        return [id](ItemCreatorTest& t, const Parts& p) { t.chooseType(p, id); };
    };
    // Takes a pointer to a member of Parts, so one maker serves the entity, skin and dye tiles.
    const auto row = [](PictureTextWidget::Ptr Parts::*tile, std::string text) {
        return [tile, text](ItemCreatorTest& t, const Parts& p) { t.chooseRow(p, *(p.*tile), text); };
    };
    const auto quality = [](std::size_t button) {
        return [button](ItemCreatorTest& t, const Parts& p) { clickCentre(t.root(), *p.quality[button]); };
    };
    // Sets the whole text at once and leaves out key events; what the box accepts from typing has
    // a test of its own.
    const auto count = [](std::string text) {
        return [text](ItemCreatorTest&, const Parts& p) { p.number->setText(text); };
    };
    const auto gold = [](MetaDataItem& md) { md.m_quality = MetaDataItem::Quality{QualityEnum::GOLD}; };
    const auto wood = [](MetaDataItem& md) { md.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD}; };
    const auto drill = [](MetaDataItem& md) {
        md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::MINERAL_DRILL};
    };
    const auto red = [](MetaDataItem& md) { md.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::RED}; };
    // Setters touch different fields of the metadata, so they can be combined in any order. Skin,
    // entity target and gold together are the state after the "an entity target" step.
    const auto both = [=](MetaDataItem& md) { wood(md), drill(md), gold(md); };

    struct Step {
        const char* what;
        std::function<void(ItemCreatorTest&, const Parts&)> act;
        // Empty: no item type yet, Confirm disabled and the preview empty.
        std::optional<ItemStack> shown;
        // Index in parts.quality of the button that must be disabled after the step, with 0 for no
        // quality. It is checked even while no item type is chosen.
        std::size_t currentQuality;
    };
    // The first four steps set a count, gold and a skin before any type exists, and the fifth
    // expects all three in its stack. The count steps cover the limits: 4294967296 is 2^32, one
    // too many for 32 bits, and must give 4294967295 rather than wrap to 0.
    const std::vector<Step> steps{
        {"initial state", [](ItemCreatorTest&, const Parts&) {}, std::nullopt, 0},
        {"a count without item type", count("25"), std::nullopt, 0},
        {"gold without item type", quality(3), std::nullopt, 3},
        {"a skin without item type", row(&Parts::skin, tr("SKIN_WOOD")), std::nullopt, 3},
        {"the item type takes what was set", type("IRON_PLATE"),
         stackOf("IRON_PLATE", 25, [&](MetaDataItem& md) { gold(md), wood(md); }), 3},
        {"an entity target", row(&Parts::entity, tr("MINERAL_DRILL")), stackOf("IRON_PLATE", 25, both), 3},
        {"another item type keeps the metadata", type("COPPER_PLATE"), stackOf("COPPER_PLATE", 25, both), 3},
        {"a dye", row(&Parts::dye, tr("DYE_RED")),
         stackOf("COPPER_PLATE", 25, [&](MetaDataItem& md) { both(md), red(md); }), 3},
        {"None in the skins clears the skin only", row(&Parts::skin, tr("None")),
         stackOf("COPPER_PLATE", 25, [&](MetaDataItem& md) { drill(md), gold(md), red(md); }), 3},
        {"None in the dyes clears the dye only", row(&Parts::dye, tr("None")),
         stackOf("COPPER_PLATE", 25, [&](MetaDataItem& md) { drill(md), gold(md); }), 3},
        {"silver", quality(2),
         stackOf("COPPER_PLATE", 25,
                 [&](MetaDataItem& md) { drill(md), md.m_quality = MetaDataItem::Quality{QualityEnum::SILVER}; }),
         2},
        {"None leaves no quality", quality(0), stackOf("COPPER_PLATE", 25, drill), 0},
        {"an empty count is 1", count(""), stackOf("COPPER_PLATE", 1, drill), 0},
        {"0 is 0", count("0"), stackOf("COPPER_PLATE", 0, drill), 0},
        {"the largest 32-bit count", count("4294967295"), stackOf("COPPER_PLATE", 4294967295u, drill), 0},
        {"one more is the largest count", count("4294967296"), stackOf("COPPER_PLATE", 4294967295u, drill), 0},
        {"a hundred digits too", count(std::string(100, '9')), stackOf("COPPER_PLATE", 4294967295u, drill), 0},
        {"leading zeros", count("007"), stackOf("COPPER_PLATE", 7, drill), 0},
        {"None in the entity targets", row(&Parts::entity, tr("None")), stackOf("COPPER_PLATE", 7), 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Emptied for each step, so that the size check below counts the emissions of this step's
        // Confirm click alone.
        confirmed.clear();
        s.act(*this, parts);
        EXPECT_FALSE(overlay(parts)) << "the choice closes its overlay";
        EXPECT_EQ(parts.confirm->isEnabled(), s.shown.has_value());
        // Exactly one of the four buttons is disabled, the current one, which makes the enabled
        // states show the chosen quality.
        for (std::size_t b = 0; b < 4; ++b)
            EXPECT_EQ(parts.quality[b]->isEnabled(), b != s.currentQuality) << b;
        // Without an item type there is no stack to compare or confirm, so the step ends after the
        // check of the empty preview.
        if (!s.shown) {
            EXPECT_EQ(parts.itemVisu->getPictureText().getNbLayer(), 0u);
            continue;
        }
        EXPECT_TRUE(
            panels_test::sameTile(parts.itemVisu->getPictureText(), PictureText::fromItemStack(*s.shown, false)));
        // The quality button of the current quality takes no click.
        clickCentre(root(), *parts.quality[s.currentQuality]);
        clickCentre(root(), *parts.confirm);
        // Fatal on purpose: the lines below read element 0, which does not exist if nothing was
        // emitted.
        ASSERT_EQ(confirmed.size(), 1u);
        EXPECT_EQ(confirmed[0].getITMD(), s.shown->getITMD());
        EXPECT_EQ(confirmed[0].getNb(), s.shown->getNb());
        EXPECT_FALSE(confirmed[0].getITMD().m_metaData.m_unsalable);
        EXPECT_EQ(cancelled, 0);
    }
    // Cancel emits and changes nothing; confirming again emits the same stack.
    clickCentre(root(), *parts.cancel);
    // The handler only counts, so the creator stays open after Cancel and can be confirmed again
    // below.
    EXPECT_EQ(cancelled, 1);
    confirmed.clear();
    clickCentre(root(), *parts.confirm);
    ASSERT_EQ(confirmed.size(), 1u);
    // The count left by the "007" step, the last one that changed it.
    EXPECT_EQ(confirmed[0].getNb(), 7u);
}

// Covers both limits of the box: which characters it takes while typing, and how many.
TEST_F(ItemCreatorTest, TheCountBoxTakesDigitsOnlyAndAtMostAHundred) {
    const auto creator = open();
    const Parts parts(*creator);
    int changes = 0;
    parts.number->onTextChange.connect([&] { ++changes; });
    // Gives the box the focus; the text events sent to the root go to the focused widget.
    clickCentre(root(), *parts.number);
    for (const char32_t c : std::u32string(U"1a2-3 "))
        root().handleEvent(gui_support::text(c));
    EXPECT_EQ(parts.number->getText(), "123");
    // Six characters are sent and three are digits. A refused character must not emit a change
    // either.
    EXPECT_EQ(changes, 3);
    // Fills the box to its limit in one call. The counter is reset after it, so that it covers
    // just the one digit typed next.
    parts.number->setText(std::string(100, '5'));
    changes = 0;
    root().handleEvent(gui_support::text(U'5'));
    EXPECT_EQ(parts.number->getText().size(), 100u);
    EXPECT_EQ(changes, 0);
}

// Compares the complete row texts, so a missing, additional or misplaced value fails. A value that
// gains an item type in the catalogue needs its row added here, at its place in the array.
TEST_F(ItemCreatorTest, ListsHoldNoneThenTheValuesThatHaveAnItemTypeInArrayOrder) {
    // The project's catalogue: the natural resources are the entity kinds without an item type.
    const auto creator = open();
    const Parts parts(*creator);
    struct Case {
        const char* list;
        PictureTextWidget::Ptr tile;
        std::vector<std::string> rows;
    };
    // The array's order: the underground belt right after the petrol pump; no row for a natural resource.
    std::vector<std::string> entities{tr("None")};
    for (const char* id : {"VEH_ASS",
                           "BUILDING_ASS",
                           "PARTS_ASS",
                           "MINERAL_DRILL",
                           "VEGETAL_DRILL",
                           "TERRAIN_DRILL",
                           "WATER_PUMP",
                           "PETROL_PUMP",
                           "UNDERGROUND_BELT",
                           "QUALITY_IMPROVER",
                           "FURNACE",
                           "PAINTER",
                           "WAREHOUSE",
                           "FARM",
                           "RANCH",
                           "ORCHARD",
                           "AQUARIUM",
                           "CHEST",
                           "BELT",
                           "BALANCER",
                           "INSERTER"})
        entities.push_back(tr(id));
    const Case cases[] = {
        {"entity targets", parts.entity, entities},
        {"skins",
         parts.skin,
         {tr("None"), tr("SKIN_WOOD"), tr("SKIN_ABANDONED"), tr("SKIN_BONE"), tr("SKIN_GOLD"), tr("SKIN_STONE")}},
        {"dyes", parts.dye, {tr("None"), tr("DYE_RED"), tr("DYE_MULTICOLOR"), tr("DYE_DISTORTION"), tr("DYE_GLITCHY")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Each pass opens its list from the form, so the previous one must be closed by then. The
        // None click at the end of the pass does that.
        clickCentre(root(), *c.tile);
        const auto list = overlay(parts);
        ASSERT_TRUE(list);
        EXPECT_EQ(rowTexts(*list), c.rows);
        // Rows of 50 pixels one under the other, the icon square at the right edge.
        const auto rows = list->getWidgets();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_FLOAT_EQ(rows[i]->getPosition().y, 50.f * static_cast<float>(i));
            EXPECT_FLOAT_EQ(rows[i]->getSize().y, 50.f);
        }
        // Row 0 is None, so the picture is checked on the first row that stands for a value.
        if (rows.size() > 1) {
            const auto picture = rows[1]->cast<gui::Panel>()->get("rowPicture");
            EXPECT_FLOAT_EQ(picture->getSize().x, picture->getSize().y);
            EXPECT_FLOAT_EQ(picture->getPosition().x + picture->getSize().x,
                            rows[1]->cast<gui::Panel>()->getInnerSize().x);
        }
        // The None row closes the list.
        clickCentre(root(), *list->get("rowNone"));
        EXPECT_FALSE(overlay(parts));
    }
}

TEST_F(ItemCreatorTest, ACatalogueWithoutLinkedItemsGivesListsOfNoneAlone) {
    // Item types alone: no entity kind, skin or dye has one.
    const panels_test::CatalogueOverride catalogue(
        {panels_test::itemRow("SKIN_WOOD", "Skins"), panels_test::itemRow("DYE_RED", "Dyes")});
    // Opened after the catalogue has been replaced, so that the creator and its lists work on the
    // small one. The override is a named local and lasts until the end of the test, beyond all the
    // clicks below.
    const auto creator = open();
    const Parts parts(*creator);
    for (const auto& tile : {parts.entity, parts.skin, parts.dye}) {
        clickCentre(root(), *tile);
        const auto list = overlay(parts);
        ASSERT_TRUE(list);
        EXPECT_EQ(rowTexts(*list), std::vector<std::string>{tr("None")});
        // Closes the list again, so that the next tile can be clicked and the next overlay is the
        // one of that tile.
        clickCentre(root(), *list->get("rowNone"));
    }
}

// A copy starts empty instead of taking over the choices made in the original.
TEST_F(ItemCreatorTest, CloneAndCopyGiveAFreshCreator) {
    const auto creator = open();
    const Parts parts(*creator);
    // Gives the original a state to lose: without a chosen type, an empty copy would prove
    // nothing.
    chooseType(parts, "IRON_PLATE");
    ASSERT_TRUE(parts.confirm->isEnabled());
    const auto copy = ItemCreator::copy(creator);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, creator);
    EXPECT_EQ(copy->getWidgetType(), "ItemCreator");
    const Parts fresh(*copy);
    EXPECT_FALSE(fresh.itemType->hasUserData());
    EXPECT_FALSE(fresh.confirm->isEnabled());
    EXPECT_FALSE(ItemCreator::copy(nullptr));
    // Compares addresses: the lookup by name must return the creator's own signal member, so that
    // handlers connected either way are on the same signal.
    EXPECT_EQ(&creator->getSignal("onConfirm"), &creator->onConfirm);
    EXPECT_EQ(&creator->getSignal("onCancel"), &creator->onCancel);
}

// Escape closes the innermost thing open: the item type picker or a value list first, then the creator, as Cancel.
TEST_F(ItemCreatorTest, EscapeClosesTheOpenListThenCancels) {
    const auto creator = open();
    const Parts parts(*creator);
    int cancelled = 0;
    creator->onCancel.connect([&] { ++cancelled; });
    // The item type tile opens the picker and the skin tile a value list, so both kinds of overlay
    // are covered.
    for (const PictureTextWidget::Ptr& tile : {parts.itemType, parts.skin}) {
        clickCentre(root(), *tile);
        ASSERT_TRUE(overlay(parts));
        root().handleEvent(gui_support::key(sf::Keyboard::Escape));
        EXPECT_FALSE(overlay(parts)) << "the list goes first";
        // The Escape that closes a list must be used up by it and not reach the creator as well.
        EXPECT_EQ(cancelled, 0);
    }
    root().handleEvent(gui_support::key(sf::Keyboard::Escape));
    EXPECT_EQ(cancelled, 1);
}

// A handler holding a shared pointer to the creator that owns it would form a cycle and keep it
// alive. The weak pointer shows whether the creator is really destroyed.
TEST_F(ItemCreatorTest, NoCreatorLeaksThroughItsHandlers) {
    std::weak_ptr<ItemCreator> weak;
    {
        const auto creator = open();
        const Parts parts(*creator);
        chooseType(parts, "IRON_PLATE");
        // Leaves the value list open, so that the handlers of an open overlay are part of the
        // check too.
        clickCentre(root(), *parts.skin);
        weak = creator;
    }
    // The block has released the test's own pointers, creator and parts, so clearing the root has
    // to drop the last owner.
    GuiManager::get().clear();
    EXPECT_TRUE(weak.expired());
}

TEST_F(ItemCreatorTest, ConfirmWithoutItemTypeIsAProgrammingError) {
    const auto creator = open();
    const Parts parts(*creator);
    // Emits the signal directly, because the disabled button would swallow a click. The statement
    // runs in a child process, and the pattern must match the assertion text it prints, so
    // renaming that member or rewording the condition means changing the pattern.
    EXPECT_DEATH(parts.confirm->onClick.emit(parts.confirm.get(), gui::Vector2f(0, 0)), "m_itemTypeTile->hasUserData");
}

} // namespace
