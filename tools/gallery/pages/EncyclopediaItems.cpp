// Encyclopedia: item type pages of every kind and item stack pages, the long ones also scrolled to
// their end; the footprint and collection area shapes are probed in green and red.
#include "Encyclopedia.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Core/LanguageManager.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/GeometryInfo.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/TGUI/Widget/ShapeVisu.hpp"
#include "Item/Inventory.hpp"
#include "Item/ItemStack.hpp"
#include "Item/ItemType.hpp"
#include "Item/MetaDataItem.hpp"
#include "Utils/MyMaths.hpp"

#include <gui/Label.hpp>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using gallery::PageContext;
using namespace gallery::ency;

// A cell of a shape, by tile coordinates of its footprint, and the colour it must show.
struct ShapeProbe {
    // Index among the page's ShapeVisu widgets only, in the order the page area holds them; 0 is
    // the first shape.
    std::size_t shapeIndex;
    // May also be a gap, as long as it lies inside the shape's box.
    sf::Vector2i tile;
    sf::Color colour;
};

// Looks at the direct children of the page area and keeps their order, which shapeIndex relies on.
// A page without shapes gives an empty vector.
std::vector<std::shared_ptr<const ShapeVisu>> shapes(const Encyclopedia& ency) {
    std::vector<std::shared_ptr<const ShapeVisu>> found;
    for (const auto& w : ency.getPageArea()->getWidgetsRef())
        if (auto shape = std::dynamic_pointer_cast<const ShapeVisu>(w))
            found.push_back(shape);
    return found;
}

// The centre of the tile's cell on screen; the shape spans the tiles from (0, 0) to its bottom right.
void probeShape(PageContext& context, const Encyclopedia& ency, const ShapeProbe& probe,
                const std::vector<sf::Vector2i>& tiles) {
    const auto all = shapes(ency);
    if (probe.shapeIndex >= all.size())
        throw std::runtime_error("the page shows no such shape");
    const ShapeVisu& shape = *all[probe.shapeIndex];
    const sf::Vector2i bottomRight = MyMaths::getBottomRightCoo(tiles);
    // Tile coordinates start at 0, hence the + 1. A bottom right of (2, 1) means 3 x 2 cells; on a
    // 90 x 60 shape each is 30 pixels wide and high, and tile (1, 0) is probed 45 pixels right of
    // and 15 below the shape's corner.
    const gui::Vector2f cell(shape.getSize().x / static_cast<float>(bottomRight.x + 1),
                             shape.getSize().y / static_cast<float>(bottomRight.y + 1));
    const gui::Vector2f pos = shape.getAbsolutePosition();
    const int x = static_cast<int>(pos.x + (static_cast<float>(probe.tile.x) + 0.5f) * cell.x);
    const int y = static_cast<int>(pos.y + (static_cast<float>(probe.tile.y) + 0.5f) * cell.y);
    const auto area = ency.getPageArea();
    const gui::Vector2f areaPos = area->getAbsolutePosition();
    // Pages scroll vertically, so only y is checked. A shape scrolled out of the area would leave
    // the probe reading some other pixel, so the page fails here instead.
    if (y < areaPos.y || y > areaPos.y + area->getSize().y)
        throw std::runtime_error("the probed shape is not in view");
    context.probes.push_back({x, y, probe.colour, 8});
}

// The first cell of the shape's box that is a tile (green) or is not (red).
sf::Vector2i firstCell(const std::vector<sf::Vector2i>& tiles, bool filled) {
    const sf::Vector2i bottomRight = MyMaths::getBottomRightCoo(tiles);
    // Goes row by row from the top left. For the tiles (0, 0), (1, 0) and (0, 1) the first tile is
    // (0, 0) and the first gap is (1, 1). A full rectangle has no gap, so asking for one ends in
    // the exception below.
    for (int y = 0; y <= bottomRight.y; ++y)
        for (int x = 0; x <= bottomRight.x; ++x)
            if ((std::find(tiles.begin(), tiles.end(), sf::Vector2i(x, y)) != tiles.end()) == filled)
                return {x, y};
    throw std::runtime_error(filled ? "no tile in the shape" : "no gap in the shape");
}

std::shared_ptr<const PresetEntityType> kind(PresetEntity pe) {
    return DataLoader::getPresetEntityType(pe);
}

// The first block of the page: the first widget below the recipes that use the item.
std::shared_ptr<const gui::Widget> firstBlock(const Encyclopedia& ency, Language language) {
    // The heading is found by its text, so it has to be translated in the language the page was
    // built in. English is restored straight afterwards, as place() does.
    LanguageManager::loadLanguage(language == Language::French ? "french" : "english");
    const std::string usedFor = tr("This item is used for") + ":";
    LanguageManager::loadLanguage("english");
    bool below = false;
    // Relies on the widgets being stored in page order: the heading, then the recipes as
    // PictureTextWidgets, then the first block. The result is null if the heading is absent or
    // nothing but recipes follows it.
    for (const auto& w : ency.getPageArea()->getWidgetsRef()) {
        const auto label = std::dynamic_pointer_cast<const gui::Label>(w);
        if (label && label->getText().toStdString() == usedFor)
            below = true;
        else if (below && !std::dynamic_pointer_cast<const PictureTextWidget>(w))
            return w;
    }
    return nullptr;
}

// One notch at a time until the first block is at the top of the page area, or the page ends.
void scrollToBlocks(PageContext& context, const Encyclopedia& ency, Language language) {
    const auto block = firstBlock(ency, language);
    if (!block)
        throw std::runtime_error("the page has no block");
    const float top = ency.getPageArea()->getAbsolutePosition().y;
    // The block may rest up to 10 pixels below the top, and the count bounds the loop. With the
    // top at 100 and notches of 30 pixels, a block at 115 goes to 85, is moved back to 115 and
    // stays there.
    for (int i = 0; i < 2000 && block->getAbsolutePosition().y > top + 10; ++i) {
        const float before = block->getAbsolutePosition().y;
        // scrollPage also makes the window's probes again, so they fit wherever the loop stops.
        scrollPage(context, ency, -1, 1);
        // A notch that moves nothing means the page has reached its end, and further ones would
        // change nothing.
        if (block->getAbsolutePosition().y == before)
            break;
        // One notch too far hides the block's first line: one back.
        if (block->getAbsolutePosition().y < top) {
            // The break matters: from this position the loop would scroll down again and swing
            // between the two places until its count ran out.
            scrollPage(context, ency, 1, 1);
            break;
        }
    }
}

enum class Scroll { Top, Blocks, End };

// The page at its top; with blocks, scrolled to them; with end, scrolled to its end, where the probes
// are made.
void itemPage(const std::string& name, std::function<Encyclopedia::Route()> route,
              std::function<void(PageContext&, const Encyclopedia&)> probes = {}, Language language = Language::English,
              bool blocks = false) {
    // One call registers a page for each position: "ency-item-belt" also gives
    // "ency-item-belt-end", and with blocks set a "-blocks" page comes between them.
    for (const Scroll scroll : {Scroll::Top, Scroll::Blocks, Scroll::End}) {
        if (scroll == Scroll::Blocks && !blocks)
            continue;
        const char* suffix = scroll == Scroll::Top ? "" : scroll == Scroll::Blocks ? "-blocks" : "-end";
        // The captures are copies because the page is built after this function has returned. The
        // route is a function for the same reason: it looks items up in the catalogue, which is
        // not loaded at registration.
        gallery::PageRegistration((name + suffix).c_str(), [route, probes, scroll, language](PageContext& context) {
            // place() loads the catalogue too, but route() is evaluated as its argument, before
            // its body runs, so the load has to happen here first.
            loadCatalogue();
            auto ency = place(context, {route(), language});
            if (scroll == Scroll::Blocks)
                scrollToBlocks(context, *ency, language);
            if (scroll != Scroll::End)
                return;
            // Far enough for the last block, whatever the page size.
            scrollPage(context, *ency, -1, 2000);
            // These come after the scrolling because scrollPage clears the probe list. Most pages
            // pass an empty function, and calling one would throw.
            if (probes)
                probes(context, *ency);
        });
    }
}

// The stack's page at its top, and for a building scrolled to its blocks.
void stackPage(const char* name, std::function<ItemStack()> stack, bool withBlocks = true) {
    for (const bool blocks : {false, true}) {
        // Without blocks there is just the page at its top, since scrollToBlocks throws when it
        // finds none.
        if (blocks && !withBlocks)
            continue;
        gallery::PageRegistration((std::string(name) + (blocks ? "-blocks" : "")).c_str(),
                                  [stack, blocks](PageContext& context) {
                                      loadCatalogue();
                                      // The stack is made here, after the catalogue is loaded,
                                      // because making it looks up its item type.
                                      auto ency = place(context, {Encyclopedia::getRouteFor(stack())});
                                      if (blocks)
                                          scrollToBlocks(context, *ency, Language::English);
                                  });
    }
}

// Puts the lookup off until the page is built. Only the pointer is captured, so the id must
// outlive the call, as a string literal does.
std::function<Encyclopedia::Route()> item(const char* id) {
    return [id] { return Encyclopedia::getRouteFor(DataLoader::getItemType(id)); };
}

ItemStack stackOf(const char* id, unsigned int count, MetaDataItem md = {}) {
    return ItemStack(ItemTypeMetaData(DataLoader::getItemType(id), md), count);
}

MetaDataItem quality(QualityEnum q) {
    MetaDataItem md;
    md.m_quality = MetaDataItem::Quality{q};
    return md;
}

// The Industry item listed by the most recipes, as a product and as an ingredient both.
Encyclopedia::Route busiestIntermediate() {
    std::shared_ptr<const ItemType> best;
    std::size_t bestCount = 0;
    for (const auto& it : DataLoader::getCategories().at("Industry")->getChildrenItems()) {
        // A single item without metadata, used as the key that recipe stacks are compared with.
        const ItemStack plain(it, 1);
        const auto holds = [&plain](const Inventory& inventory) {
            const auto& stacks = inventory.getItemsWithConstraint();
            return std::any_of(stacks.begin(), stacks.end(),
                               [&](const ItemStack& s) { return s.isStackableWith(plain); });
        };
        std::size_t made = 0, used = 0;
        for (const RecipeEnum e : allRecipes) {
            // holds() gives 0 or 1, so a recipe counts once per side however many matching stacks
            // it has.
            made += holds(DataLoader::getRecipe(e)->getOutputs());
            used += holds(DataLoader::getRecipe(e)->getInputs());
        }
        for (const FurnaceRecipeEnum e : allFurnaceRecipes) {
            made += holds(DataLoader::getFurnaceRecipe(e)->getOutputs());
            used += holds(DataLoader::getFurnaceRecipe(e)->getInputs());
        }
        // An item with 1 recipe making it and 9 using it scores 10 and beats one with 4 and 5. One
        // that is never made is passed over even with 20 uses. The strict comparison keeps the
        // earlier item on a tie.
        if (made && used && made + used > bestCount) {
            best = it;
            bestCount = made + used;
        }
    }
    if (!best)
        throw std::runtime_error("no item is both made and used");
    return Encyclopedia::getRouteFor(best);
}

// The value itself is of no interest: initialising it runs the lambda, which registers the pages
// during static initialisation. Nothing in here may touch the catalogue directly; lookups belong
// inside the functions passed on, which run when a page is built.
const bool registeredItems = [] {
    itemPage("ency-item-iron-ore", item("IRON_ORE"));
    itemPage("ency-item-coal", item("COAL"));
    itemPage("ency-item-intermediate", busiestIntermediate);
    itemPage("ency-item-balancer", item("BALANCER"));
    itemPage("ency-item-warehouse", item("WAREHOUSE"));
    itemPage("ency-item-furnace", item("FURNACE"));
    itemPage("ency-item-inserter", item("INSERTER"), {}, Language::English, true);
    itemPage("ency-item-chest", item("CHEST"));
    itemPage("ency-item-quality-improver", item("QUALITY_IMPROVER"), {}, Language::English, true);
    itemPage("ency-item-parts-ass", item("PARTS_ASS"));
    itemPage("ency-item-mineral-drill", item("MINERAL_DRILL"), {}, Language::English, true);
    itemPage("ency-item-terrain-drill", item("TERRAIN_DRILL"), [](PageContext& context, const Encyclopedia& ency) {
        // The probes need the same tile list that the shape on the page is drawn from, since its
        // bottom right sets the cell size.
        const auto& footprint =
            kind(PresetEntity::TERRAIN_DRILL)->getTileableInfo()->getRefTileSheet().getRelativesTiles();
        probeShape(context, ency, {0, firstCell(footprint, true), {0, 255, 0}}, footprint);
        probeShape(context, ency, {0, firstCell(footprint, false), {255, 0, 0}}, footprint);
    });
    itemPage("ency-item-water-pump", item("WATER_PUMP"), [](PageContext& context, const Encyclopedia& ency) {
        const auto area =
            kind(PresetEntity::WATER_PUMP)->getResourceCollectorInfo()->getParamAreaCollected(std::nullopt);
        // std::get throws if the pump's area is of another kind, so such a change in the data
        // fails the page rather than probing a wrong cell.
        const auto& tiles = std::get<MatrixResourceCollectorTiled>(area).relativeCoos;
        probeShape(context, ency, {0, firstCell(tiles, true), {0, 255, 0}}, tiles);
    });
    itemPage("ency-item-belt", item("BELT"));
    itemPage("ency-item-jet", item("JET"), {}, Language::English, true);
    // The language given here also serves the search for the blocks, which compares the French
    // heading.
    itemPage("ency-item-raft-fr", item("RAFT"), {}, Language::French, true);
    itemPage("ency-item-skin", item("SKIN_GOLD"));
    itemPage("ency-item-dye", item("DYE_MULTICOLOR"));

    stackPage("ency-stack-improver-gold", [] { return stackOf("QUALITY_IMPROVER", 1, quality(QualityEnum::GOLD)); });
    stackPage("ency-stack-inserter-bronze", [] { return stackOf("INSERTER", 7, quality(QualityEnum::BRONZE)); });
    stackPage("ency-stack-chest-marks", [] {
        // Three marks on one stack, so that the page shows them together.
        MetaDataItem md;
        md.m_skinInside = MetaDataItem::SkinInside{SkinEnum::WOOD};
        md.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::RED};
        md.m_unsalable = MetaDataItem::Unsalable{};
        return stackOf("CHEST", 12, md);
    });
    stackPage(
        "ency-stack-count-0", [] { return stackOf("IRON_PLATE", 0); }, false);
    stackPage(
        "ency-stack-over-max",
        [] { return stackOf("IRON_PLATE", DataLoader::getItemType("IRON_PLATE")->getMaxStack() + 1000); }, false);
    // A target no item places: the tile leaves that mark out.
    stackPage("ency-stack-resource-target", [] {
        MetaDataItem md;
        md.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::IRON};
        return stackOf("MINERAL_DRILL", 1, md);
    });
    return true;
}();

} // namespace
