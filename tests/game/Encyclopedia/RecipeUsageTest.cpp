// The recipe tiles of the item pages, on every item of the catalogue: which recipes make and use
// the item, in which order, and the grid they form.
#include "ItemPageSupport.hpp"

#include "Graphics/TGUI/Widget/Panel/Encyclopedia/EncyclopediaUsage.hpp"

#include "DataEntity/FurnaceRecipe.hpp"
#include "DataEntity/FurnaceRecipeEnum.hpp"
#include "DataEntity/QualityRecipe.hpp"
#include "DataEntity/QualityRecipeEnum.hpp"
#include "DataEntity/Recipe.hpp"
#include "DataEntity/RecipeEnum.hpp"
#include "DataEntity/EntityType.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "Item/Inventory.hpp"

#include <map>

namespace ency_test {
namespace {

using Usage = EncyclopediaTest;

// A tile under one of the two titles, and the route its click opens.
struct Listed {
    // Position in the widget list of the page area. It stays usable after the page is reloaded,
    // which a pointer to the widget would not.
    std::size_t index;
    Route route;
};

// The recipe tiles under "This item is produced in" (first) and "This item is used for" (second).
// Each route is read by the tile's own handler, after which the page is shown again.
std::pair<std::vector<Listed>, std::vector<Listed>> sections(Usage& t) {
    // Goes through the widgets in order and keeps track of the title it is under. A title selects
    // the list to fill, a tile is added to it, and any other widget closes the section, so tiles
    // elsewhere on the page are not counted.
    const Route here = t.ency->getCurrentRoute();
    std::vector<Listed> produced, used;
    std::vector<Listed>* current = nullptr;
    // Counted once, although the page is reloaded inside the loop. This relies on the same route
    // giving the same widgets in the same order each time.
    const std::size_t n = t.ency->getPageArea()->getWidgetsRef().size();
    for (std::size_t i = 0; i < n; ++i) {
        // Copies the shared pointer and takes no reference into the list: the handler called below
        // loads another page, and the copy keeps the tile alive until it returns.
        const auto w = t.ency->getPageArea()->getWidgetsRef()[i];
        const std::string tok = token(*w);
        if (tok.rfind("This item is produced in:", 0) == 0)
            current = &produced;
        else if (tok.rfind("This item is used for:", 0) == 0)
            current = &used;
        else if (tok != "tiles")
            current = nullptr;
        if (!current || tok != "tiles")
            continue;
        auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w);
        // Calls the handler directly and sends no mouse event, so a tile that lies outside the
        // visible part of the page is read like the others. The route must be stored before the
        // reload puts the old one back.
        tile->onClick.emit(tile.get(), tile->getPosition());
        current->push_back({i, t.ency->getCurrentRoute()});
        t.ency->loadRoute(here);
    }
    return {produced, used};
}

// Plain means the very item type, compared by pointer, with metadata equal to a
// default-constructed one. A gold gear is a gear but not a plain one.
bool plainOf(const ItemStack& s, const std::shared_ptr<const ItemType>& it) {
    return s.getIT() == it && s.getITMD().m_metaData == MetaDataItem{};
}

bool anyPlain(const Inventory& inventory, const std::shared_ptr<const ItemType>& it) {
    for (const ItemStack& s : inventory.getItemsWithConstraint())
        if (plainOf(s, it))
            return true;
    return false;
}

std::vector<Route> routes(const std::vector<Listed>& listed) {
    std::vector<Route> r;
    for (const Listed& l : listed)
        r.push_back(l.route);
    return r;
}

// Each kind's tiles form a grid of four a row from the left edge, 5 % under the title or under the
// previous kind's last tile; the gaps are 2 % of the width across and of the height down.
void expectGrid(Usage& t, const std::vector<Listed>& listed, std::size_t titleIndex) {
    const auto& w = t.ency->getPageArea()->getWidgetsRef();
    const gui::Vector2f area = t.ency->getPageArea()->getInnerSize();
    // Four tiles and three gaps take 4 * 0.225 + 3 * 0.02 = 0.96 of the width, so a row of four
    // fits in the area.
    const float side = 0.225f * area.x;
    std::size_t anchor = titleIndex;
    // Each pass handles one run of tiles of the same kind, the second part of the route, and then
    // jumps to its end. The inner loop accepts at least the tile at k, so the outer one advances.
    // With an empty list nothing is read, not even the title, whose index may then be out of
    // range.
    for (std::size_t k = 0; k < listed.size();) {
        std::size_t end = k;
        while (end < listed.size() && listed[end].route[1] == listed[k].route[1])
            ++end;
        const float top = w[anchor]->getPosition().y + w[anchor]->getSize().y + 0.05f * area.y;
        for (std::size_t i = k; i < end; ++i) {
            const gui::Widget& tile = *w[listed[i].index];
            // Counted from the start of the kind, not of the list. The sixth tile of a kind has i
            // - k = 5, so it is in column 1 of row 1.
            const auto column = static_cast<float>((i - k) % 4);
            const auto row = static_cast<float>((i - k) / 4);
            EXPECT_NEAR(tile.getSize().x, side, 0.05f);
            EXPECT_NEAR(tile.getSize().y, side, 0.05f);
            EXPECT_NEAR(tile.getPosition().x, column * (side + 0.02f * area.x), 0.05f) << describe(listed[i].route);
            EXPECT_NEAR(tile.getPosition().y, top + row * (side + 0.02f * area.y), 0.05f) << describe(listed[i].route);
        }
        // The next kind hangs below the last tile of this one. It starts a new row at the left
        // edge even when the last row here isn't full.
        anchor = listed[end - 1].index;
        k = end;
    }
}

std::size_t indexOf(const Usage& t, const char* prefix) {
    const auto& w = t.ency->getPageArea()->getWidgetsRef();
    for (std::size_t i = 0; i < w.size(); ++i)
        if (token(*w[i]).rfind(prefix, 0) == 0)
            return i;
    // The size of the list stands for "not found". It isn't a valid index, so the caller may use
    // it only with an empty list of tiles.
    return w.size();
}

// Builds the expected lists from the recipe data and compares them with the page of each item,
// order included. The counters in seen make sure that the data holds the special cases; without
// them the test could pass on a catalogue that has none.
TEST_F(Usage, EveryItemListsThePlainRecipesThatMakeAndUseIt) {
    std::map<std::string, std::size_t> seen;
    for (const auto& [id, it] : DataLoader::getItemTypes()) {
        SCOPED_TRACE(id);
        std::vector<Route> produced, used;
        for (const RecipeEnum e : allRecipes) {
            const auto r = DataLoader::getRecipe(e);
            const bool makes = anyPlain(r->getOutputs(), it);
            const bool takes = anyPlain(r->getInputs(), it);
            if (makes)
                produced.push_back(Encyclopedia::getRouteFor(r));
            if (takes)
                used.push_back(Encyclopedia::getRouteFor(r));
            // Adding a bool counts 0 or 1, and the first access to a name creates its counter at
            // 0.
            seen["makes and uses"] += makes && takes;
            for (const Inventory* inv : {&r->getInputs(), &r->getOutputs()}) {
                std::size_t stacks = 0;
                bool plain = false;
                for (const ItemStack& s : inv->getItemsWithConstraint()) {
                    // Counts the stacks of this item with any metadata, so that "several stacks"
                    // includes a plain stack next to a gold one. Such a recipe must still be
                    // listed once.
                    stacks += s.getIT() == it;
                    plain = plain || plainOf(s, it);
                }
                seen["holds the item in several stacks"] += stacks > 1;
                // The item is an output here but in no plain stack. The recipe is then missing
                // from the expected list, and the page must leave it out too.
                seen["makes it only with metadata"] += inv == &r->getOutputs() && stacks > 0 && !plain;
            }
        }
        // Furnace recipes come after all assembling ones and quality recipes last. The lists are
        // compared in order, so these loops can't be swapped.
        for (const FurnaceRecipeEnum e : allFurnaceRecipes) {
            const auto r = DataLoader::getFurnaceRecipe(e);
            if (anyPlain(r->getOutputs(), it))
                produced.push_back(Encyclopedia::getRouteFor(r));
            if (anyPlain(r->getInputs(), it))
                used.push_back(Encyclopedia::getRouteFor(r));
        }
        for (const QualityRecipeEnum e : allQualityRecipes)
            if (DataLoader::getQualityRecipe(e)->getItToImprove() == it)
                used.push_back(Encyclopedia::getRouteFor(DataLoader::getQualityRecipe(e)));

        open(Encyclopedia::getRouteFor(it));
        const auto [producedTiles, usedTiles] = sections(*this);
        EXPECT_EQ(routes(producedTiles), produced);
        EXPECT_EQ(routes(usedTiles), used);
        // A title without recipes is still among the page's widgets but hidden, so its visibility
        // is checked and not its presence.
        EXPECT_EQ(findLabel(*this, "This item is produced in:")->isVisible(), !produced.empty());
        EXPECT_EQ(findLabel(*this, "This item is used for:")->isVisible(), !used.empty());
        expectGrid(*this, producedTiles, indexOf(*this, "This item is produced in:"));
        expectGrid(*this, usedTiles, indexOf(*this, "This item is used for:"));
        for (const auto* list : {&producedTiles, &usedTiles}) {
            bool assembling = false, furnace = false;
            for (const Listed& l : *list) {
                assembling = assembling || l.route[1] == "ass_mach";
                furnace = furnace || l.route[1] == "furnace";
            }
            seen["assembling and furnace tiles under one title"] += assembling && furnace;
        }
    }
    // The catalogue holds every case the lists must handle.
    for (const char* c : {"holds the item in several stacks", "makes it only with metadata",
                          "assembling and furnace tiles under one title"})
        EXPECT_GT(seen[c], 0u) << c;
}

// No recipe of the catalogue makes what it takes, and every collector yields plain items: the two
// tests on made-up inventories and collectors.
TEST(UsageTest, PlainStacksAndCollectedItemsMatch) {
    // This is a plain TEST without the fixture class, so it has to load the item data itself
    // before asking for types.
    catalogue_support::loadFixture();
    const auto gear = DataLoader::getItemType("GEAR");
    const auto sand = DataLoader::getItemType("SAND");
    MetaDataItem gold;
    gold.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    const ItemTypeMetaData goldGear(gear, gold);

    const Inventory twice({ItemStack(gear, 2), ItemStack(goldGear, 1)}, std::nullopt);
    const Inventory onlyMetadata({ItemStack(goldGear, 1), ItemStack(sand, 4)}, std::nullopt);
    // Checks the setup first: the plain and the gold gears must be kept as two stacks. If they
    // were merged, the next line would no longer show that one plain stack among others is enough.
    EXPECT_EQ(twice.getItemsWithConstraint().size(), 2u);
    EXPECT_TRUE(encyclopedia::holdsPlain(twice, gear));
    EXPECT_FALSE(encyclopedia::holdsPlain(onlyMetadata, gear));
    EXPECT_TRUE(encyclopedia::holdsPlain(onlyMetadata, sand));
    EXPECT_FALSE(encyclopedia::holdsPlain(Inventory(), gear));

    // A collector counts with whatever metadata it yields the item, from resources or from tiles.
    const ResourceCollectorInfo withMetadata(1.f, {{PresetEntity::ROCK, {{goldGear, 10}}}}, {}, 1.f);
    // The item sources are two separate arguments, resources first and tiles second. One collector
    // fills just the first and the other just the second, so each source is tested without help
    // from the other.
    const ResourceCollectorInfo fromTiles(1.f, {}, {{TileEnum::SAND, {{ItemTypeMetaData(sand), 10}}}}, 1.f);
    EXPECT_TRUE(encyclopedia::collectsItem(withMetadata, gear));
    EXPECT_FALSE(encyclopedia::collectsItem(withMetadata, sand));
    EXPECT_TRUE(encyclopedia::collectsItem(fromTiles, sand));
    EXPECT_FALSE(encyclopedia::collectsItem(fromTiles, gear));
}

// The four warehouse dye recipes take plain items, yet no page lists them.
TEST_F(Usage, WarehouseDyeRecipesAreNeverListed) {
    std::vector<Route> hidden;
    // The recipes are named by their enum numbers, so renumbering the enum would silently point
    // the test at other recipes.
    for (unsigned int key = 172; key <= 175; ++key) {
        const auto r = DataLoader::getRecipe(static_cast<RecipeEnum>(key));
        hidden.push_back(Encyclopedia::getRouteFor(r));
        // With no inputs a recipe could not be listed as a use anyway, and its absence from the
        // pages would prove nothing.
        ASSERT_FALSE(r->getInputs().getItemsWithConstraint().empty());
    }
    for (const char* id : {"WAREHOUSE", "DYE_RED", "DYE_MULTICOLOR", "DYE_DISTORTION", "DYE_GLITCHY"}) {
        SCOPED_TRACE(id);
        open(itemRoute(id));
        const auto [produced, used] = sections(*this);
        for (const auto* list : {&produced, &used})
            for (const Listed& l : *list)
                EXPECT_EQ(std::find(hidden.begin(), hidden.end(), l.route), hidden.end()) << describe(l.route);
    }
}

// The stack's metadata and count change nothing in the lists.
TEST_F(Usage, StackPagesListTheSameRecipes) {
    // All five metadata fields are set at once, so a list that looked at any of them would differ
    // from that of the bare type.
    MetaDataItem all;
    all.m_quality = MetaDataItem::Quality{QualityEnum::GOLD};
    all.m_skinInside = MetaDataItem::SkinInside{SkinEnum::GOLD};
    all.m_dyeInside = MetaDataItem::DyeInside{DyeEnum::RED};
    all.m_unsalable = MetaDataItem::Unsalable{};
    all.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::FURNACE};
    for (const char* id : {"IRON_PLATE", "COAL", "FURNACE", "VAN", "QUALITY_IMPROVER"}) {
        SCOPED_TRACE(id);
        open(itemRoute(id));
        const auto [typeProduced, typeUsed] = sections(*this);
        // The count of 0 is deliberate: an empty stack must list the same recipes as its item
        // type.
        open(Encyclopedia::getRouteFor(ItemStack(ItemTypeMetaData(DataLoader::getItemType(id), all), 0)));
        const auto [stackProduced, stackUsed] = sections(*this);
        EXPECT_EQ(routes(stackProduced), routes(typeProduced));
        EXPECT_EQ(routes(stackUsed), routes(typeUsed));
        // Two empty lists would be equal as well. Asking for at least one use makes the comparison
        // above mean something for each of these items.
        EXPECT_FALSE(routes(typeUsed).empty());
    }
}

} // namespace
} // namespace ency_test
