// The toolbox over a scene at 1280 x 720: the bar's buttons and layout for each kind of selection, and its three
// flows as scripted sequences (the requests sent, the machines, inserters and entities after each reply, the
// saves, the toasts and the critical request). Refunds change the land only once the server has accepted them.
#include "ChestFixture.hpp"
#include "gui/TestWidgets.hpp"

#include "Components/C_Customizable.hpp"
#include "Components/C_FromPresetEntity.hpp"
#include "DataEntity/PresetEntityType.hpp"
#include "Components/C_Furnace.hpp"
#include "Components/C_Inserter.hpp"
#include "Components/C_ItemContainer.hpp"
#include "Components/C_RecipeProcessing.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "DataEntity/MachineInfo.hpp"
#include "Graphics/TGUI/Widget/InventoryList.hpp"
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/RecipePicker/RecipePicker.hpp"
#include "Graphics/TGUI/Widget/Panel/SelectItmdInserter/SelectItmdInserter.hpp"
#include "Systems/BuildMode.hpp"
#include "Systems/Toolbox.hpp"
#include "Utils/vectorUtils.hpp"

#include <gui/Label.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using panels_support::routeAdd;
using panels_support::routeSave;
using panels_support::routeSlots;
using panels_support::routeStorage;
using panels_support::storageBody;
using panels_test::invBody;
using panels_test::layers;

// Top-left tiles of what SetUp places: machines along the top row, seven tiles apart to leave room
// for their footprints, and chests on row 10. Tests name entities by these constants and let
// entityAt resolve them.
const sf::Vector2i firstAss{0, 0};
const sf::Vector2i secondAss{7, 0};
const sf::Vector2i thirdAss{14, 0};
const sf::Vector2i partsAss{21, 0};
const sf::Vector2i toolboxFurnace{28, 0};
// The chests are joined by three inserters: A to B, D to C and C to B. A holds IRON_PLATE and LOG,
// D holds COAL and LOG, while B and C stay empty, so LOG is the one item A and D share.
const sf::Vector2i chestA{1, 10};
const sf::Vector2i chestB{5, 10};
const sf::Vector2i chestC{9, 10};
const sf::Vector2i chestD{13, 10};

// A reply the refund flows treat as a refusal, because it carries an "error" text. The destroy
// flow shows that text in a toast; the recipe flow logs it and shows its own message.
const std::string refused = R"({"error":"Not enough space in cloud storage"})";

// The text of a button's label.
std::string labelOf(const gui::Widget::Ptr& button) {
    // A bar button is a container, and its text sits in a child label; the first label found is
    // used.
    const auto container = std::dynamic_pointer_cast<gui::Container>(button);
    if (container)
        for (const gui::Widget::Ptr& w : container->getWidgets())
            if (const auto label = std::dynamic_pointer_cast<gui::Label>(w))
                return label->getText().toStdString();
    // A visible placeholder rather than an empty text, so a button without a label fails the
    // comparison with a readable message.
    return "<no label>";
}

// The destroy dialog's list of what is refunded.
std::shared_ptr<InventoryList> refundList(const DialogWindowChoice& dialog) {
    // Searches the direct children and returns the first list, or null, which callers assert
    // against before use.
    for (const gui::Widget::Ptr& w : dialog.getWidgets())
        if (auto l = std::dynamic_pointer_cast<InventoryList>(w))
            return l;
    return nullptr;
}

// Finds a window by its type among the gui's layers and returns the first match. Null means no
// such window is open, which is how the tests prove that one was closed.
template <class W> std::shared_ptr<W> topLayer() {
    for (const gui::Widget::Ptr& w : layers())
        if (auto found = std::dynamic_pointer_cast<W>(w))
            return found;
    return nullptr;
}

// Builds a small land with machines, chests and inserters and opens it in a scene. A test selects
// entities, emits a widget's signal in place of a click, and looks at the state while the request
// is held. It then answers with completeLast, lets replies() deliver the answer, and looks again.
// Counts of requests and saves are compared with values taken earlier, as they add up over a test.
class Toolbox : public panels_support::PanelsScene {
protected:
    // The default is the player's own land; VisitedToolbox passes an owner's name instead.
    explicit Toolbox(const VisitParam& visit = {}) : PanelsScene(visit) {}

    // The land is furnished before the scene opens on it, and the entities are then looked up
    // again through the scene, since tests work on the scene's registry.
    void SetUp() override {
        PanelsScene::SetUp();
        land.place(PresetEntity::BUILDING_ASS, firstAss);
        land.place(PresetEntity::BUILDING_ASS, secondAss);
        land.place(PresetEntity::BUILDING_ASS, thirdAss);
        land.place(PresetEntity::PARTS_ASS, partsAss);
        land.place(PresetEntity::FURNACE, toolboxFurnace);
        auto& a = land.reg().get<C_ItemContainer>(land.place(PresetEntity::CHEST, chestA)).m_inv;
        a.addItem(ItemStack(land_support::item("IRON_PLATE"), 7));
        a.addItem(ItemStack(land_support::item("LOG"), 10));
        land.place(PresetEntity::CHEST, chestB);
        land.place(PresetEntity::CHEST, chestC);
        auto& d = land.reg().get<C_ItemContainer>(land.place(PresetEntity::CHEST, chestD)).m_inv;
        d.addItem(ItemStack(land_support::item("COAL"), 3));
        d.addItem(ItemStack(land_support::item("LOG"), 2));
        land.connect(chestA, chestB);
        land.connect(chestD, chestC);
        land.connect(chestC, chestB);
        open(land);
        // Stops here if an entity is not found, instead of letting tests run on with a null
        // handle.
        for (const sf::Vector2i t :
             {firstAss, secondAss, thirdAss, partsAss, toolboxFurnace, chestA, chestB, chestC, chestD})
            ASSERT_NE(entityAt(t), ecs::null);
        // From here on, refund and storage requests wait until a test completes them. This opens
        // the gap between sending and answering in which the tests check that nothing has changed
        // yet.
        client.hold(routeAdd);
        client.hold(routeStorage);
    }

    // The machines by kind and order (their footprints are wider than a tile), the rest by tile.
    ecs::entity entityAt(sf::Vector2i tile) {
        // The three assemblers are resolved by index 0, 1 and 2 within their kind, so their order
        // in SetUp and the index here must agree.
        if (tile == firstAss || tile == secondAss || tile == thirdAss)
            return entityOf(PresetEntity::BUILDING_ASS, tile == firstAss ? 0 : tile == secondAss ? 1 : 2);
        if (tile == partsAss)
            return entityOf(PresetEntity::PARTS_ASS);
        if (tile == toolboxFurnace)
            return entityOf(PresetEntity::FURNACE);
        // The qualification is needed: this method hides the base's, and an unqualified call would
        // recurse without end.
        return PanelsScene::entityAt(tile);
    }
    Systems::Toolbox& toolbox() { return f.scene->getToolbox(); }
    // A bar button's click signal, as its press and release emit it (without the press's sound).
    static void press(const gui::Widget::Ptr& button) {
        // Unlike a real click, this reaches the handlers of a disabled button too. A failed
        // assertion leaves only this helper, not the calling test.
        const auto b = std::dynamic_pointer_cast<ComboButton>(button);
        ASSERT_TRUE(b);
        b->onClick.emit(b.get(), gui::Vector2f(1.f, 1.f));
    }
    // The texts in the order of the toolbox's buttons, so one comparison checks number, order and
    // wording.
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const gui::Widget::Ptr& b : toolbox().getButtons())
            out.push_back(labelOf(b));
        return out;
    }
    // True only if the toolbox has a bar and that same bar is among the gui's layers; owning one
    // that is not shown is not enough.
    bool barOnGui() {
        const auto bar = toolbox().getBar();
        const auto all = layers();
        return bar && std::find(all.begin(), all.end(), bar) != all.end();
    }
    // Build mode, its storage answered, then each entity selected as a click there does.
    void buildModeSelect(const std::vector<ecs::entity>& entities) {
        // Launching build mode asks for the storage, and its gui stays off while such a fetch is
        // held. The fetch is therefore answered, with an empty storage, before anything is
        // selected.
        f.scene->launchBuildMode();
        completeLast(routeStorage, storageBody({}));
        replies();
        for (const ecs::entity e : entities)
            f.scene->getBuildMode()->selectBuilding(e);
    }
    // Returns a copy of the handles, so a test may destroy inserters while walking the result; a
    // destroyed one remains in it as a stale handle.
    std::vector<ecs::entity> inserters() {
        std::vector<ecs::entity> out;
        for (const ecs::entity e : reg().view<C_Inserter>())
            out.push_back(e);
        return out;
    }
    // Finds the inserter whose input entity is the one at `from`, that is, one that takes items
    // out of it. On this land chests A, C and D each feed one inserter; B feeds none and gives
    // null.
    ecs::entity inserterInto(sf::Vector2i from) {
        for (const ecs::entity e : inserters())
            if (reg().get<C_Inserter>(e).m_enttInput == entityAt(from))
                return e;
        return ecs::null;
    }
    bool pending() { return f.scene->hasPendingCriticalRequest(); }
    C_RecipeProcessing& machine(sf::Vector2i tile) { return reg().get<C_RecipeProcessing>(entityAt(tile)); }
    // The machine's own recipe list. Tests pick recipes by their index in it, and openRecipePicker
    // keeps its order.
    const std::vector<std::shared_ptr<const Recipe>>& recipesOf(sf::Vector2i tile) {
        return machine(tile).m_info->getAvailableRecipes();
    }
    // The recipe is set first because the loop fills only the input stacks that exist at that
    // point. Outputs are left as setRecipeOf leaves them.
    void giveRecipe(sf::Vector2i tile, std::size_t index, std::uint32_t count) {
        land_support::setRecipeOf(reg(), entityAt(tile), recipesOf(tile)[index]);
        for (ItemStack& s : machine(tile).m_inputs)
            s.setNb(count);
    }
    // Inputs followed by outputs in one list, so comparing two snapshots shows a changed amount as
    // well as a changed number of slots.
    std::vector<std::uint32_t> counts(sf::Vector2i tile) {
        std::vector<std::uint32_t> out;
        for (const ItemStack& s : machine(tile).m_inputs)
            out.push_back(s.getNb());
        for (const ItemStack& s : machine(tile).m_outputs)
            out.push_back(s.getNb());
        return out;
    }
    // Computes the body a refund of these machines should have: their non-empty input stacks put
    // into one inventory in the order of the tiles. Call it before the recipe changes, as it reads
    // the live machines. The tests compare the text exactly, so the tiles are given in the order
    // of the selection.
    std::string refundOfInputs(std::initializer_list<sf::Vector2i> tiles) {
        Inventory inv;
        for (const sf::Vector2i t : tiles)
            for (const ItemStack& s : machine(t).m_inputs)
                if (s.getNb() != 0)
                    inv.addItem(s);
        return nlohmann::json{{"inv", inv}}.dump();
    }

    land_support::LandFixture land{40, 14};
};

// ---- The bar ----

TEST_F(Toolbox, OneMachineOutsideBuildModeGivesACentredRowWithItsNameAbove) {
    // A single customizable machine, selected through the scene outside build mode, is the case
    // with the full set of buttons.
    const ecs::entity e = entityAt(firstAss);
    ASSERT_TRUE(reg().all_of<C_Customizable>(e));
    f.scene->selectEntity(e);
    ASSERT_TRUE(barOnGui());
    EXPECT_EQ(labels(), (std::vector<std::string>{"Set recipe", "Customize", "Destroy"}));
    // Centres, not left edges. A button is 18 % of the height, 129.6, and a gap 3 % of the width,
    // 38.4, so the step is 168 around the middle: 640 - 168 = 472 and 640 + 168 = 808.
    const std::vector<float> xs{472.f, 640.f, 808.f};
    ASSERT_EQ(toolbox().getButtons().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& b = toolbox().getButtons()[i];
        EXPECT_NEAR(b->getSize().x, 129.6f, 1e-3);
        EXPECT_NEAR(b->getSize().y, 129.6f, 1e-3);
        EXPECT_NEAR(b->getPosition().x, xs[i], 1e-3);
        // The same 38.4 separates the row from the bottom edge: 720 - 38.4 - 64.8 = 616.8.
        EXPECT_NEAR(b->getPosition().y, 616.8f, 1e-3);
    }
    // The gap between two buttons.
    EXPECT_NEAR(xs[1] - xs[0] - 129.6f, 38.4f, 1e-3);
    const auto& label = toolbox().getNameLabel();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getText().toStdString(), tr(reg().get<C_FromPresetEntity>(e).m_presetEntityType->getName()));
    // The label is placed at the buttons' top edge, 616.8 - 64.8 = 552.
    EXPECT_NEAR(label->getPosition().y, 552.f, 1e-3);
    EXPECT_NEAR(label->getPosition().x, 640.f, 1e-3);

    // The bar goes with the selection.
    f.scene->deselectEntity();
    EXPECT_FALSE(toolbox().getBar());
    EXPECT_TRUE(toolbox().getButtons().empty());
}

TEST_F(Toolbox, TwoMachinesInBuildModeGiveAColumnAtTheLeftEdgeReplacedAtAResize) {
    // Selecting through build mode, as opposed to the scene, switches the bar to a column and
    // leaves out Customize and the name.
    buildModeSelect({entityAt(firstAss), entityAt(secondAss)});
    EXPECT_EQ(labels(), (std::vector<std::string>{"Set recipe", "Destroy"}));
    EXPECT_FALSE(toolbox().getNameLabel());
    ASSERT_EQ(toolbox().getButtons().size(), 2u);
    const auto& first = toolbox().getButtons()[0];
    const auto& second = toolbox().getButtons()[1];
    // In the column the gap is 3 % of the height, 21.6, and also serves as the left margin: 21.6 +
    // 64.8 = 86.4.
    EXPECT_NEAR(first->getPosition().x, 86.4f, 1e-3);
    // The column's height counts one gap per button, the last included: 2 x (129.6 + 21.6) =
    // 302.4. It starts at 360 - 151.2 = 208.8, and half a button further gives 273.6. The two
    // buttons thus sit half a gap above the exact centre.
    EXPECT_NEAR(first->getPosition().y, 273.6f, 1e-3);
    EXPECT_NEAR(second->getPosition().x, 86.4f, 1e-3);
    EXPECT_NEAR(second->getPosition().y, 424.8f, 1e-3);
    EXPECT_NEAR(second->getPosition().y - first->getPosition().y - 129.6f, 21.6f, 1e-3);

    // The gui's root and the scene are told of the new size separately; the positions are then
    // read from the buttons without selecting again.
    GuiManager::get().getGui().setSize({1600.f, 900.f});
    f.scene->resizedEventHandler({1600, 900});
    // 18 % of 900 and 3 % of 900: the same arithmetic at the new size.
    EXPECT_NEAR(first->getSize().y, 162.f, 1e-3);
    // The first button ends up at (108, 342): 81 + 27 across, and 450 - 189 + 81 down.
    EXPECT_NEAR(first->getPosition().x, 81.f + 27.f, 1e-3);
    EXPECT_NEAR(first->getPosition().y, 450.f - (2.f * 162.f + 2.f * 27.f) / 2.f + 81.f, 1e-3);
}

// Runs the selection rules as a table. Each case replaces the previous selection in the same
// toolbox, so it also shows that no button of an earlier case is left behind.
TEST_F(Toolbox, ButtonsFollowWhatEverySelectedEntityHas) {
    struct Case {
        const char* name;
        std::vector<sf::Vector2i> tiles;
        bool buildMode;
        std::vector<std::string> expected;
    };
    // "Set recipe" needs every selected entity to take one in the same way, so a machine with a
    // furnace loses it while two kinds of assembler keep it. "Customize" appears for a single
    // entity outside build mode. "Destroy" is there for any selection that is not empty.
    const std::vector<Case> cases{
        {"machine and furnace", {firstAss, toolboxFurnace}, true, {"Destroy"}},
        {"one machine in build mode: no Customize", {firstAss}, true, {"Set recipe", "Destroy"}},
        {"two machines of different kinds", {firstAss, partsAss}, true, {"Set recipe", "Destroy"}},
        {"a furnace outside build mode", {toolboxFurnace}, false, {"Set recipe", "Customize", "Destroy"}},
        {"a chest in build mode", {chestA}, true, {"Destroy"}},
        {"empty build-mode selection", {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ecs::entity> entities;
        for (const sf::Vector2i t : c.tiles)
            entities.push_back(entityAt(t));
        toolbox().selectEntities(entities, c.buildMode);
        // Holds for the empty selection too: the bar is still on the gui, with no buttons in it.
        EXPECT_TRUE(barOnGui());
        EXPECT_EQ(labels(), c.expected);
        EXPECT_EQ(static_cast<bool>(toolbox().getNameLabel()), !c.buildMode && entities.size() == 1);
    }
    // Inserters: the label on two lines, and a destroyed handle dropped.
    std::vector<ecs::entity> all = inserters();
    ASSERT_EQ(all.size(), 3u);
    toolbox().selectEntities(all, true);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Set\nitem type", "Destroy"}));
    // The local vector still holds the destroyed handle, so passing it again gives the toolbox
    // three handles of which one is stale.
    f.scene->destroyEntity(all.back());
    toolbox().selectEntities(all, true);
    EXPECT_EQ(toolbox().getSelectedEntities().size(), 2u);
    // Disabling reaches every widget of the bar.
    toolbox().setEnabled(false);
    for (const gui::Widget::Ptr& b : toolbox().getButtons())
        EXPECT_FALSE(b->isEnabled());
    toolbox().setEnabled(true);
    for (const gui::Widget::Ptr& b : toolbox().getButtons())
        EXPECT_TRUE(b->isEnabled());
}

TEST_F(Toolbox, TheBarLeavesTheGuiWithTheScene) {
    f.scene->selectEntity(entityAt(firstAss));
    // A weak pointer is kept so that the test does not hold the bar alive. If it expires, neither
    // the gui nor anything else still owns the bar once the scene is gone.
    const std::weak_ptr<gui::Group> bar = toolbox().getBar();
    ASSERT_TRUE(barOnGui());
    f.scene.reset();
    EXPECT_TRUE(bar.expired());
}

TEST_F(Toolbox, CustomizeOpensItsWindowAndItsCloseRemovesIt) {
    f.scene->selectEntity(entityAt(firstAss));
    ASSERT_EQ(labels()[1], "Customize");
    // Button 1 is Customize, checked just above, so the press cannot silently hit another button.
    press(toolbox().getButtons()[1]);
    const auto panel = topLayer<CustomizationPanel>();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getEntity(), entityAt(firstAss));
    // 80 % of the 1280 wide root.
    EXPECT_NEAR(panel->getSize().x, 1024.f, 1e-3);
    panel->onClose.emit(panel.get());
    EXPECT_FALSE(topLayer<CustomizationPanel>());
}

// The same land opened as a visit to another player, which takes away the buttons that would
// change it.
class VisitedToolbox : public Toolbox {
protected:
    VisitedToolbox() : Toolbox(VisitParam{std::string("someone"), std::nullopt}) {}
};

TEST_F(VisitedToolbox, AVisitedLandShowsTheNameAlone) {
    f.scene->selectEntity(entityAt(firstAss));
    // The bar itself must exist, otherwise an empty button list would prove nothing.
    ASSERT_TRUE(barOnGui());
    EXPECT_TRUE(toolbox().getButtons().empty());
    EXPECT_TRUE(toolbox().getNameLabel());
}

// ---- Setting a recipe ----

TEST_F(Toolbox, RecipePickerOffersTheCommonRecipesInTheFirstMachinesOrder) {
    // The assembler with the longer recipe list is selected first, so the order of the common
    // recipes can be told to come from the first entity.
    buildModeSelect({entityAt(partsAss), entityAt(firstAss)});
    toolbox().openRecipePicker<C_RecipeProcessing>();
    const auto picker = topLayer<RecipePicker<Recipe>>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->getRecipes(), vecAlgo::vecAnd(recipesOf(partsAss), recipesOf(firstAss)));
    // At least one recipe was left out, which shows that the picker does not simply offer the
    // first machine's whole list.
    EXPECT_LT(picker->getRecipes().size(), recipesOf(partsAss).size());
    EXPECT_NEAR(picker->getSize().x, 1024.f, 1e-3);
    EXPECT_NEAR(picker->getSize().y, 576.f, 1e-3);
    picker->onCancel.emit(picker.get());
    EXPECT_FALSE(topLayer<RecipePicker<Recipe>>());
    EXPECT_TRUE(client.requests().empty() || countOf(routeAdd) == 0u);
}

// Plays the whole recipe flow once for each kind of reply: the choice closes the picker and sends
// one refund, the machines stay as they are while it waits, and the reply decides whether they
// change.
TEST_F(Toolbox, RecipeChangeRefundsFirstThenChangesTheMachines) {
    struct Case {
        const char* name;
        std::string reply; // empty: accepted
        bool accepted;
    };
    // An object without an error counts as accepted. A body that does not parse and an error that
    // is not text are treated just like a plain refusal. The fixture lives through all four
    // rounds, so each one sets up its machines again.
    const std::vector<Case> cases{
        {"accepted", "{}", true},
        {"refused", refused, false},
        {"not JSON", "<html>", false},
        {"error not a text", R"({"error":5})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A and B on other recipes with contents; C, not selected, already on the chosen one.
        giveRecipe(firstAss, 1, 2);
        giveRecipe(secondAss, 2, 3);
        giveRecipe(thirdAss, 0, 4);
        // Recipe 0 differs from both selected machines' recipes, 1 and 2. The third machine
        // already runs it but is not selected, so it does not block the change.
        const auto chosen = recipesOf(firstAss)[0];
        const auto beforeA = counts(firstAss);
        const auto beforeC = counts(thirdAss);
        // Taken while the machines still hold their items; after an accepted refund their stacks
        // are empty.
        const std::string expectedBody = refundOfInputs({firstAss, secondAss});
        const std::size_t saves = countOf(routeSave);
        const std::size_t toastsBefore = toasts().size();
        const std::size_t refundsBefore = countOf(routeAdd);

        toolbox().selectEntities({entityAt(firstAss), entityAt(secondAss)}, false);
        toolbox().openRecipePicker<C_RecipeProcessing>();
        const auto picker = topLayer<RecipePicker<Recipe>>();
        ASSERT_TRUE(picker);
        picker->onSelect.emit(picker.get(), chosen);
        EXPECT_FALSE(topLayer<RecipePicker<Recipe>>());
        replies();
        // Two machines, yet a single request that carries the contents of both.
        ASSERT_EQ(countOf(routeAdd), refundsBefore + 1);
        EXPECT_EQ(bodiesOf(routeAdd).back(), expectedBody);
        EXPECT_TRUE(pending());
        // Two frames pass with the request unanswered. The contents must stay equal to what was
        // sent, or the refund would no longer match the machines.
        frame();
        frame();
        EXPECT_EQ(counts(firstAss), beforeA) << "unchanged until the reply";
        EXPECT_NE(machine(firstAss).m_recipe, chosen);
        EXPECT_EQ(countOf(routeSave), saves);

        completeLast(routeAdd, c.reply);
        replies();
        EXPECT_FALSE(pending());
        EXPECT_EQ(counts(thirdAss), beforeC) << "a machine not selected keeps its contents";
        if (c.accepted) {
            for (const sf::Vector2i t : {firstAss, secondAss}) {
                EXPECT_EQ(machine(t).m_recipe, chosen);
                // Covers inputs and outputs alike, as counts lists both.
                for (const std::uint32_t n : counts(t))
                    EXPECT_EQ(n, 0u);
                EXPECT_FALSE(machine(t).m_producing);
                // The remaining steps start afresh from the new recipe's length at this machine's
                // own speed, so progress on the old recipe is not carried over.
                const float factor = machine(t).m_info->getFactorSpeed(std::nullopt);
                EXPECT_EQ(machine(t).m_nbFrameLeft, chosen->getNbFrame(factor));
            }
            // One save for the whole change, not one per machine.
            EXPECT_EQ(countOf(routeSave), saves + 1);
            EXPECT_EQ(toasts().size(), toastsBefore);
        } else {
            EXPECT_EQ(counts(firstAss), beforeA);
            EXPECT_NE(machine(firstAss).m_recipe, chosen);
            EXPECT_EQ(countOf(routeSave), saves);
            // Exactly one toast, with the recipe flow's own wording; the server's text is looked
            // for in the log after the loop.
            ASSERT_EQ(toasts().size(), toastsBefore + 1);
            EXPECT_EQ(toasts().back(), tr("Couldn't get back items from the machine"));
        }
    }
    EXPECT_TRUE(loggedError("Error: Not enough space in cloud storage"));
}

TEST_F(Toolbox, ARecipeOneSelectedMachineAlreadyRunsChangesNoMachine) {
    giveRecipe(firstAss, 1, 2);
    giveRecipe(secondAss, 2, 3);
    // This machine already runs the recipe chosen below and, unlike in the test before, belongs to
    // the selection. That alone makes the choice a no-op for all three.
    giveRecipe(thirdAss, 0, 4);
    const auto chosen = recipesOf(firstAss)[0];
    const auto beforeA = counts(firstAss);
    const auto beforeB = counts(secondAss);
    const auto beforeC = counts(thirdAss);
    const std::size_t saves = countOf(routeSave);
    toolbox().selectEntities({entityAt(firstAss), entityAt(secondAss), entityAt(thirdAss)}, false);
    toolbox().openRecipePicker<C_RecipeProcessing>();
    const auto picker = topLayer<RecipePicker<Recipe>>();
    ASSERT_TRUE(picker);
    picker->onSelect.emit(picker.get(), chosen);
    // Deliveries and a frame are given their turn first, so that a request sent late would still
    // be counted below.
    replies();
    frame();
    EXPECT_FALSE(topLayer<RecipePicker<Recipe>>());
    EXPECT_EQ(countOf(routeAdd), 0u) << "no refund";
    EXPECT_FALSE(pending());
    EXPECT_NE(machine(firstAss).m_recipe, chosen);
    EXPECT_NE(machine(secondAss).m_recipe, chosen);
    EXPECT_EQ(counts(firstAss), beforeA);
    EXPECT_EQ(counts(secondAss), beforeB);
    EXPECT_EQ(counts(thirdAss), beforeC);
    EXPECT_EQ(countOf(routeSave), saves);
}

TEST_F(Toolbox, AShownMachineGroupShowsTheNewRecipesSlotsAfterAcceptance) {
    giveRecipe(firstAss, 1, 2);
    f.scene->selectEntity(entityAt(firstAss));
    ASSERT_TRUE(machine(firstAss).m_widgetInfoWindow);
    // A recipe with another number of inputs, so that only a refill shows the right tiles.
    const std::size_t before = machine(firstAss).m_inputs.size();
    std::shared_ptr<const Recipe> chosen;
    // Takes the first recipe whose number of inputs differs from the current one. With equal
    // numbers the old tiles would satisfy the checks below.
    for (const auto& r : recipesOf(firstAss))
        if (!chosen && r->getInputs().getItemsWithoutConstraint().size() != before)
            chosen = r;
    ASSERT_TRUE(chosen);
    toolbox().openRecipePicker<C_RecipeProcessing>();
    const auto picker = topLayer<RecipePicker<Recipe>>();
    ASSERT_TRUE(picker);
    picker->onSelect.emit(picker.get(), chosen);
    completeLast(routeAdd, "{}");
    replies();
    // Read again from the machine, since the refill may have put another group in place.
    const auto group = machine(firstAss).m_widgetInfoWindow;
    ASSERT_TRUE(group);
    const std::size_t inputs = chosen->getInputs().getItemsWithoutConstraint().size();
    // Checks both ends: with two inputs, "input0" and "input1" must exist and "input2" must not,
    // which would be a tile left over from a longer recipe.
    for (std::size_t i = 0; i < inputs; ++i)
        EXPECT_TRUE(group->get("input" + std::to_string(i))) << i;
    EXPECT_FALSE(group->get("input" + std::to_string(inputs)));
}

// Removal is checked on a mixed selection: the first machine has a recipe, the second none.
TEST_F(Toolbox, RemoveStopsTheAnimationKeepsTheStepCountAndSkipsMachinesWithoutRecipe) {
    giveRecipe(firstAss, 0, 2);
    // An arbitrary marker value, which must come through the removal unchanged; choosing a new
    // recipe would overwrite it.
    machine(firstAss).m_nbFrameLeft = 1234;
    const std::size_t saves = countOf(routeSave);
    toolbox().selectEntities({entityAt(firstAss), entityAt(secondAss)}, false);
    toolbox().openRecipePicker<C_RecipeProcessing>();
    auto picker = topLayer<RecipePicker<Recipe>>();
    ASSERT_TRUE(picker);
    picker->onRemove.emit(picker.get());
    // An empty body is accepted just like "{}".
    completeLast(routeAdd, "");
    replies();
    EXPECT_FALSE(machine(firstAss).m_recipe);
    EXPECT_TRUE(machine(firstAss).m_inputs.empty());
    EXPECT_EQ(machine(firstAss).m_nbFrameLeft, 1234u);
    EXPECT_FALSE(reg().get<C_Sprite>(entityAt(firstAss)).m_animation);
    EXPECT_EQ(countOf(routeSave), saves + 1);

    // Nothing has a recipe any more: nothing is sent.
    const std::size_t refunds = countOf(routeAdd);
    // The same two machines are still selected, now both without a recipe. With nothing to give
    // back, the removal neither sends a request nor leaves the land waiting.
    toolbox().openRecipePicker<C_RecipeProcessing>();
    picker = topLayer<RecipePicker<Recipe>>();
    ASSERT_TRUE(picker);
    picker->onRemove.emit(picker.get());
    replies();
    EXPECT_EQ(countOf(routeAdd), refunds);
    EXPECT_FALSE(pending());
}

// The storage fetch and the refund exclude each other in build mode: while either is out, the
// build gui is off, and a refund starts only when it is on.
TEST_F(Toolbox, InBuildModeNoRefundStartsWhileItsFetchIsHeldAndItsGuiIsOffWhileTheRefundIs) {
    giveRecipe(firstAss, 1, 2);
    buildModeSelect({entityAt(firstAss)});
    Systems::BuildMode& bm = *f.scene->getBuildMode();
    // Starts another fetch and leaves it held, which switches the build gui off.
    bm.fetchInventory();
    replies();
    ASSERT_FALSE(bm.isGuiEnabled());
    toolbox().openRecipePicker<C_RecipeProcessing>();
    const auto picker = topLayer<RecipePicker<Recipe>>();
    ASSERT_TRUE(picker);
    const auto chosen = recipesOf(firstAss)[0];
    // This choice is turned down without a message, and the picker stays so that the same choice
    // can be repeated.
    picker->onSelect.emit(picker.get(), chosen);
    replies();
    EXPECT_EQ(countOf(routeAdd), 0u);
    EXPECT_TRUE(topLayer<RecipePicker<Recipe>>()) << "kept open until a refund can start";

    completeLast(routeStorage, storageBody({}));
    replies();
    ASSERT_TRUE(bm.isGuiEnabled());
    // The same picker and recipe as before; the answered fetch is the one thing that has changed.
    picker->onSelect.emit(picker.get(), chosen);
    replies();
    EXPECT_EQ(countOf(routeAdd), 1u);
    EXPECT_FALSE(bm.isGuiEnabled());
    completeLast(routeAdd, "{}");
    replies();
    EXPECT_TRUE(bm.isGuiEnabled());
    EXPECT_EQ(machine(firstAss).m_recipe, chosen);
}

// ---- Destroy ----

TEST_F(Toolbox, DestroyRefusedKeepsTheDialogThenAcceptedDestroysSavesAndRemovesTheSlots) {
    // Goes through one destroy dialog twice, first refused and then accepted, to show that a
    // refusal leaves both the land and the dialog ready for another try.
    const ecs::entity chest = entityAt(chestA);
    // Looked up before the destruction, as the inserter could not be found through its chest
    // afterwards.
    const std::vector<ecs::entity> attached{inserterInto(chestA)};
    f.scene->selectEntity(chest);
    ASSERT_EQ(labels().back(), "Destroy");
    press(toolbox().getButtons().back());
    // The land counts as waiting from the moment the dialog opens, before anything is sent.
    EXPECT_TRUE(pending());
    const auto dialog = topLayer<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    const std::shared_ptr<InventoryList> list = refundList(*dialog);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getListDisplayed().size(), 2u);
    // The first tile (IRON_PLATE) discarded.
    list->onSelectIndex.emit(list.get(), 0);
    ASSERT_EQ(list->getListDisplayed().size(), 1u);

    dialog->onChoice.emit(dialog.get(), 0u);
    replies();
    // The "Yes" button is off while the reply is awaited. The second emission below bypasses the
    // button, so the flow itself must ignore it.
    EXPECT_FALSE(dialog->get(DialogWindowChoice::choiceName(0))->isEnabled());
    ASSERT_EQ(countOf(routeAdd), 1u);
    EXPECT_EQ(bodiesOf(routeAdd).back(), invBody({{"LOG", 10}}));
    // Answered again while waiting: nothing.
    dialog->onChoice.emit(dialog.get(), 0u);
    replies();
    EXPECT_EQ(countOf(routeAdd), 1u);

    // Taken before the refusal, so the single extra save expected at the end also proves that the
    // refusal caused none.
    const std::size_t saves = countOf(routeSave);
    completeLast(routeAdd, refused);
    replies();
    EXPECT_TRUE(reg().valid(chest));
    // Still waiting, because the dialog is still open; a refusal does not resume the land.
    EXPECT_TRUE(pending());
    EXPECT_EQ(topLayer<DialogWindowChoice>(), dialog);
    EXPECT_TRUE(dialog->get(DialogWindowChoice::choiceName(0))->isEnabled());
    ASSERT_FALSE(toasts().empty());
    // The server's own text, put through the translation, unlike the fixed message of the recipe
    // flow.
    EXPECT_EQ(toasts().back(), tr("Not enough space in cloud storage"));
    EXPECT_EQ(countOf(routeSlots), 0u);

    // A second "Yes" sends the list as it then stands.
    list->onSelectIndex.emit(list.get(), 0);
    dialog->onChoice.emit(dialog.get(), 0u);
    replies();
    ASSERT_EQ(countOf(routeAdd), 2u);
    // Everything has been discarded by now, yet the request is still sent, with an empty
    // inventory. The destruction depends on its acceptance as before.
    EXPECT_EQ(bodiesOf(routeAdd).back(), invBody({}));
    completeLast(routeAdd, "");
    replies(1);
    EXPECT_FALSE(reg().valid(chest));
    // The inserter attached to the chest goes with it.
    for (const ecs::entity e : attached)
        EXPECT_FALSE(reg().valid(e));
    EXPECT_FALSE(pending());
    EXPECT_FALSE(topLayer<DialogWindowChoice>());
    EXPECT_EQ(countOf(routeSave), saves + 1);
    EXPECT_FALSE(toolbox().getBar()) << "the scene dropped its selection";
    // The slots request is counted after one more frame and its deliveries, and exactly one is
    // expected.
    frame();
    replies();
    ASSERT_EQ(countOf(routeSlots), 1u);
    EXPECT_EQ(bodiesOf(routeSlots).back(), "0");
}

// Each release is a click, the second of two quick ones also a double click: the tile moved into the discarded
// one's place stays, and is refunded.
TEST_F(Toolbox, ADoubleClickInTheRefundListDiscardsTheClickedItemOnly) {
    f.scene->selectEntity(entityAt(chestA));
    ASSERT_EQ(labels().back(), "Destroy");
    press(toolbox().getButtons().back());
    const auto dialog = topLayer<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    const std::shared_ptr<InventoryList> list = refundList(*dialog);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->getListDisplayed().size(), 2u);
    // The centre of the first tile: half a tile plus 5 pixels from the list's top-left corner, in
    // absolute coordinates, as real mouse events are used here.
    const gui::Vector2f firstTile = list->getAbsolutePosition() + gui::Vector2f(list->getSizeItemRect() / 2.f + 5.f,
                                                                                list->getSizeItemRect() / 2.f + 5.f);
    // After the first click the LOG tile lies under the pointer, so the second click lands on it.
    // One tile left means that this second click discarded nothing.
    for (int i = 0; i < 2; ++i)
        gui_support::click(GuiManager::get().getGui(), static_cast<int>(firstTile.x), static_cast<int>(firstTile.y));
    ASSERT_EQ(list->getListDisplayed().size(), 1u) << "one item discarded";
    dialog->onChoice.emit(dialog.get(), 0u);
    replies();
    ASSERT_EQ(countOf(routeAdd), 1u);
    // Tells which item survived: the LOG that moved up, not the IRON_PLATE that was clicked.
    EXPECT_EQ(bodiesOf(routeAdd).back(), invBody({{"LOG", 10}}));
}

TEST_F(Toolbox, ADestroyTooLargeForOneRequestIsRefusedBeforeSendingAndNothingIsLost) {
    // Far more stacks than the server takes in one body.
    const ecs::entity chest = entityAt(chestA);
    Inventory many(std::nullopt);
    many.addItem(ItemStack(land_support::item("LOG"), 500000));
    // Replaces the chest's contents in the scene's registry before the selection, so that the
    // dialog is filled from the huge inventory.
    reg().get<C_ItemContainer>(chest).m_inv = many;
    f.scene->selectEntity(chest);
    ASSERT_EQ(labels().back(), "Destroy");
    press(toolbox().getButtons().back());
    const auto dialog = topLayer<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    dialog->onChoice.emit(dialog.get(), 0u);
    replies();
    // The limit is applied before sending, so the chest, the dialog and its enabled "Yes" stay
    // exactly as after a refusal.
    EXPECT_EQ(countOf(routeAdd), 0u) << "nothing the server would refuse is sent";
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), "Too many items for one request: select fewer");
    EXPECT_TRUE(reg().valid(chest));
    EXPECT_EQ(topLayer<DialogWindowChoice>(), dialog) << "the dialog stays for a smaller selection";
    EXPECT_TRUE(dialog->get(DialogWindowChoice::choiceName(0))->isEnabled());
    dialog->onChoice.emit(dialog.get(), 1u);
    EXPECT_FALSE(pending());
    // The number of stacks is compared to show that the failed attempt took nothing out of the
    // chest.
    EXPECT_EQ(reg().get<C_ItemContainer>(chest).m_inv.getItemsWithConstraint().size(),
              many.getItemsWithConstraint().size());
}

TEST_F(Toolbox, DestroyNoResumesTheLandWithNothingChanged) {
    const ecs::entity chest = entityAt(chestA);
    toolbox().selectEntities({chest}, false);
    toolbox().askDestroy();
    const auto dialog = topLayer<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    // Answer 1 is "No". It ends the waiting at once, with no reply needed, and closes the dialog.
    dialog->onChoice.emit(dialog.get(), 1u);
    EXPECT_FALSE(pending());
    EXPECT_FALSE(topLayer<DialogWindowChoice>());
    EXPECT_TRUE(reg().valid(chest));
    replies();
    EXPECT_EQ(countOf(routeAdd), 0u);
}

TEST_F(Toolbox, DestroyInBuildModeFetchesTheStorageAndEmptiesBothSelections) {
    // Chests B and C between them touch all three inserters, so none can survive, although chests
    // A and D are left standing.
    buildModeSelect({entityAt(chestB), entityAt(chestC)});
    toolbox().askDestroy();
    const auto dialog = topLayer<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    dialog->onChoice.emit(dialog.get(), 0u);
    // Taken after build mode's own first fetch, so the one more expected below is due to the
    // accepted destruction.
    const std::size_t fetches = countOf(routeStorage);
    completeLast(routeAdd, "{}");
    replies(1);
    EXPECT_EQ(countOf(routeStorage), fetches + 1);
    // Build mode and the toolbox each keep a selection, and both must be emptied, or one would go
    // on holding destroyed entities.
    EXPECT_TRUE(f.scene->getBuildMode()->getSelectedEntities().empty());
    EXPECT_TRUE(toolbox().getSelectedEntities().empty());
    EXPECT_TRUE(toolbox().getButtons().empty());
    EXPECT_TRUE(inserters().empty()) << "every inserter attached goes";
    // A click on the emptied bar does nothing.
    toolbox().askDestroy();
    EXPECT_FALSE(topLayer<DialogWindowChoice>());
}

TEST_F(Toolbox, ADestroyAcceptedAfterTheSceneIsGoneIsLogged) {
    toolbox().selectEntities({entityAt(chestA)}, false);
    toolbox().askDestroy();
    const auto dialog = topLayer<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    dialog->onChoice.emit(dialog.get(), 0u);
    replies();
    // The dialog is a layer of the shared gui, so it is taken off by hand before the scene is
    // dropped with its request still unanswered.
    GuiManager::get().removeLayer(dialog);
    f.scene.reset();
    completeLast(routeAdd, "{}");
    replies();
    // There is no land left to change, so the log entry lists the full refund as JSON: the server
    // has credited these items although the chest was not destroyed here.
    EXPECT_TRUE(logs.contains(Logging::Level::Error,
                              std::string(routeAdd) + " accepted after the land was closed: " +
                                  nlohmann::json(Inventory({ItemStack(land_support::item("IRON_PLATE"), 7),
                                                            ItemStack(land_support::item("LOG"), 10)},
                                                           std::nullopt))
                                      .dump()));
}

// ---- Inserter item ----

TEST_F(Toolbox, InserterChooserOffersTheCommonItemsCentredAt70By90Percent) {
    // The inserters are told apart by the chest they take from: A holds IRON_PLATE and LOG, D
    // holds COAL and LOG, C nothing.
    const ecs::entity fromA = inserterInto(chestA);
    const ecs::entity fromD = inserterInto(chestD);
    const ecs::entity fromEmpty = inserterInto(chestC);
    toolbox().selectEntities({fromA, fromD}, true);
    toolbox().inserterChangeItmd();
    auto chooser = topLayer<SelectItmdInserter>();
    ASSERT_TRUE(chooser);
    // The candidates are what both source chests hold, so LOG alone is left.
    EXPECT_EQ(chooser->getCandidates(), std::vector<ItemTypeMetaData>{land_support::item("LOG")});
    // 70 % of 1280 is 896 and 90 % of 720 is 648; centring leaves (1280 - 896) / 2 = 192 and (720
    // - 648) / 2 = 36.
    EXPECT_NEAR(chooser->getSize().x, 896.f, 1e-3);
    EXPECT_NEAR(chooser->getSize().y, 648.f, 1e-3);
    EXPECT_NEAR(chooser->getAbsolutePosition().x, 192.f, 1e-3);
    EXPECT_NEAR(chooser->getAbsolutePosition().y, 36.f, 1e-3);
    chooser->onClose.emit(chooser.get());
    EXPECT_FALSE(topLayer<SelectItmdInserter>());

    // An empty source chest has nothing in common with any other, so the list is empty; the window
    // opens all the same.
    toolbox().selectEntities({fromA, fromEmpty}, true);
    toolbox().inserterChangeItmd();
    chooser = topLayer<SelectItmdInserter>();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->getCandidates().empty());
    chooser->onClose.emit(chooser.get());
}

TEST_F(Toolbox, InserterFilterChangesAtOnceUnlessItemsAreCarriedThenAfterTheRefund) {
    const ecs::entity fromA = inserterInto(chestA);
    const ecs::entity fromD = inserterInto(chestD);
    // One inserter starts with a filter and the other without, so choosing "All" has a filter to
    // clear.
    reg().get<C_Inserter>(fromA).m_itmdAccepted = land_support::item("LOG");
    const std::size_t saves = countOf(routeSave);
    toolbox().selectEntities({fromA, fromD}, false);
    toolbox().inserterChangeItmd();
    auto chooser = topLayer<SelectItmdInserter>();
    ASSERT_TRUE(chooser);
    // "All": no filter on either, at once.
    chooser->onSelect.emit(chooser.get(), std::nullopt);
    EXPECT_FALSE(topLayer<SelectItmdInserter>());
    EXPECT_FALSE(reg().get<C_Inserter>(fromA).m_itmdAccepted);
    EXPECT_FALSE(reg().get<C_Inserter>(fromD).m_itmdAccepted);
    replies();
    // Both inserters change under one save, and with nothing carried there is no refund to wait
    // for.
    EXPECT_EQ(countOf(routeSave), saves + 1);
    EXPECT_EQ(countOf(routeAdd), 0u);

    // The refusal comes first: it leaves the filter unset and the item in place, so the accepted
    // round starts from the same state.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "accepted" : "refused");
        // Gives one inserter an item in transit. That is enough to turn the immediate change into
        // one that waits for a refund, here a single COAL.
        reg().get<C_Inserter>(fromD).m_itmdTransmitting = land_support::item("COAL");
        toolbox().inserterChangeItmd();
        chooser = topLayer<SelectItmdInserter>();
        ASSERT_TRUE(chooser);
        chooser->onSelect.emit(chooser.get(), land_support::item("LOG"));
        replies();
        EXPECT_EQ(bodiesOf(routeAdd).back(), invBody({{"COAL", 1}}));
        EXPECT_TRUE(pending());
        EXPECT_FALSE(reg().get<C_Inserter>(fromD).m_itmdAccepted) << "unchanged until the reply";
        // Taken while the refund is held, so the reply alone accounts for any further save.
        const std::size_t savesBefore = countOf(routeSave);
        completeLast(routeAdd, accept ? "{}" : refused);
        replies();
        EXPECT_FALSE(pending());
        if (accept) {
            EXPECT_EQ(reg().get<C_Inserter>(fromD).m_itmdAccepted, land_support::item("LOG"));
            // The carried item is gone from the inserter once refunded; keeping it would leave it
            // both in the storage and on the land.
            EXPECT_FALSE(reg().get<C_Inserter>(fromD).m_itmdTransmitting);
            EXPECT_EQ(countOf(routeSave), savesBefore + 1);
        } else {
            EXPECT_FALSE(reg().get<C_Inserter>(fromD).m_itmdAccepted);
            // After a refusal the inserter still carries its COAL, so nothing is lost, and the new
            // filter is not applied.
            EXPECT_EQ(reg().get<C_Inserter>(fromD).m_itmdTransmitting, land_support::item("COAL"));
            EXPECT_EQ(countOf(routeSave), savesBefore);
            EXPECT_EQ(toasts().back(), tr("Couldn't get back the items carried by the inserters"));
        }
    }
}

} // namespace
