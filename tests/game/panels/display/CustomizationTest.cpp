// The customization panel on a chest, as scripted sequences: the picker's fill, the request each change or removal
// sends (route and body as sent), the entity, tiles, buttons and saves after each reply, refusals and wrong items,
// the panel or the scene released while the request waits, and the canvas's view.
#include "../ItemChoiceSupport.hpp"
#include "panels/PanelsScene.hpp"

#include "Components/C_Customizable.hpp"
#include "Components/C_Sprite.hpp"
#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/CustoExpl/CustoExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Utils/MyMaths.hpp"

#include <gui/Label.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using panels_support::routeAdd;
using panels_support::routeSave;
using panels_support::routeStorage;
using panels_support::routeTake;
// Names the storage route used when a newly chosen skin or dye replaces one already applied.
// Choosing for an empty place uses routeTake, and a removal uses routeAdd.
const std::string routeSwap = MapService::kSwapAvailableItemsFromStorage;

// Builds a stack of the skin's item type. Without a target the metadata keeps no entity kind,
// which gives the item for no kind that the refusal test needs.
ItemStack skin(SkinEnum s, std::optional<PresetEntity> target, std::uint32_t n = 1) {
    ItemTypeMetaData itmd(DataLoader::tryGetItemTypeFromSkinEnum(s));
    if (target)
        itmd.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{*target};
    return ItemStack(itmd, n);
}

// The dye's counterpart of skin(): the same optional target and the same default count of one.
ItemStack dye(DyeEnum d, std::optional<PresetEntity> target, std::uint32_t n = 1) {
    ItemTypeMetaData itmd(DataLoader::tryGetItemTypeFromDyeEnum(d));
    if (target)
        itmd.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{*target};
    return ItemStack(itmd, n);
}

// A stack that is neither skin nor dye, put into storage replies to show that the picker leaves it
// out.
ItemStack plain(const char* id, std::uint32_t n) {
    return ItemStack(land_support::item(id), n);
}

// One stack of a storage reply; without a time it is reserved by an offer.
struct Stored {
    ItemStack stack;
    // Compared with the reply's server time, 100 by default: 0 is already past, so the stack is
    // offered, while 500 still lies ahead, so it is not. An empty value writes ReservedBy instead
    // of AvailableAt.
    std::optional<std::int64_t> availableAt = 0;
};

// Builds the text of a storage reply. Starting from json::array() matters for storage({}): the
// stacks then come out as an empty array, where a default json value would be written as null.
std::string storage(const std::vector<Stored>& stacks, std::int64_t serverTimeUs = 100) {
    nlohmann::json list = nlohmann::json::array();
    for (const Stored& s : stacks)
        list.push_back({{"is", s.stack},
                        {"status", s.availableAt ? nlohmann::json{{"AvailableAt", {{"us", *s.availableAt}}}}
                                                 : nlohmann::json{{"ReservedBy", 7}}}});
    return nlohmann::json{{"server_time", {{"us", serverTimeUs}}}, {"storage", {{"nb_slot", 50}, {"stacks", list}}}}
        .dump();
}

// Wraps a single stack in the Inventory form that the request bodies carry, so the expected bodies
// go through the same JSON conversion as the stacks themselves.
Inventory one(const ItemStack& stack) {
    return Inventory({stack}, std::nullopt);
}

// The body of a take or an add as text, for comparing directly with the body that was sent.
std::string invBody(const ItemStack& stack) {
    return nlohmann::json{{"inv", one(stack)}}.dump();
}

// Two absent stacks are the same, and an absent one never equals a present one. Otherwise both
// type and count must agree, so a stack of 5 WOOD differs from a single WOOD even though they
// stack together.
bool same(const std::optional<ItemStack>& a, const std::optional<ItemStack>& b) {
    if (!a || !b)
        return !a && !b;
    return a->isStackableWith(*b) && a->getNb() == b->getNb();
}

// Runs the panel on one chest with the storage requests held, so a test decides when each reply
// arrives and can look at the state in between. The members have to be public: the case tables'
// lambdas act through a Customization&, and a test class derived from it could not reach protected
// members through such a reference.
class Customization : public panels_support::PanelsScene {
public:
    void SetUp() override {
        PanelsScene::SetUp();
        // The chest must be in the land before open(), since the tests find its entity by tile in
        // the opened scene.
        land.place(PresetEntity::CHEST, {1, 1});
        open(land);
        // Held requests stay unanswered until completeLast() or complete(). The save route is not
        // held, and the tests only count its requests.
        for (const std::string& route : {routeStorage, routeTake, routeAdd, routeSwap})
            client.hold(route);
    }

    // Looks the entity up by its tile at each call, so no stale handle is kept. It may not be used
    // once a test has destroyed the chest.
    ecs::entity chest() { return entityAt({1, 1}); }
    C_Customizable& custo() { return reg().get<C_Customizable>(chest()); }
    std::string spritePath() { return reg().get<C_Sprite>(chest()).m_sprite.getPath().string(); }

    // Applies a skin and a dye as a save brings them, then opens the panel as the toolbox does.
    void openPanel(std::optional<ItemStack> withSkin = std::nullopt, std::optional<ItemStack> withDye = std::nullopt) {
        // The components are written before the panel is created, because its texts, buttons and
        // tiles are checked right after opening. This helper does not touch the sprite itself, so
        // tests that compare sprite paths read the starting path after calling it.
        custo().m_skin = std::move(withSkin);
        custo().m_dye = std::move(withDye);
        panel = CustomizationPanel::create(std::ref(*f.scene), std::ref(reg()), chest());
        openWindow(panel, panel->onClose, {.size = gui::Layout2d{"80%", "80%"}});
    }
    std::shared_ptr<ComboButton> button(const char* name) {
        auto b = panel->get<ComboButton>(name);
        // A fatal assertion can't be used here, because gtest allows those only in functions
        // returning void.
        EXPECT_TRUE(b) << name;
        return b;
    }
    std::string textOf(const char* name) { return button(name)->get<gui::Label>("label")->getText().toStdString(); }
    // Emits the click signal directly instead of sending a mouse event, so position, overlap and a
    // disabled state don't stop it. Panels and clickable widgets each declare their own onClick,
    // hence the two branches.
    static void press(const std::shared_ptr<gui::Widget>& w) {
        if (auto* panel = dynamic_cast<gui::Panel*>(w.get())) {
            panel->onClick.emit(panel, gui::Vector2f(1.f, 1.f));
            return;
        }
        auto* clickable = dynamic_cast<gui::ClickableWidget*>(w.get());
        ASSERT_TRUE(clickable);
        clickable->onClick.emit(clickable, gui::Vector2f(1.f, 1.f));
    }
    void press(const char* name) { press(button(name)); }
    // Returns a copy of the GUI's widgets without the last one, so that back() is the window on
    // top. Changing the copy leaves the GUI as it is, but the GUI must hold at least one widget
    // for pop_back() to be valid.
    static std::vector<gui::Widget::Ptr> layers() {
        std::vector<gui::Widget::Ptr> out = GuiManager::get().getGui().getWidgets();
        out.pop_back();
        return out;
    }
    // Null when the top layer is not a picker, so the same call tells both that a picker is open
    // and which one it is.
    static std::shared_ptr<ItemPicker> picker() { return std::dynamic_pointer_cast<ItemPicker>(layers().back()); }
    // Compares pointers over the whole list, so the panel counts as open even with another window
    // above it.
    bool panelOpen() {
        const auto all = layers();
        return std::find(all.begin(), all.end(), panel) != all.end();
    }
    // Every child's state, the close button and the help button included.
    std::vector<bool> childrenEnabled() {
        std::vector<bool> out;
        for (const auto& w : panel->getWidgets())
            out.push_back(w->isEnabled());
        return out;
    }
    // allEnabled(false) is not the opposite of allEnabled(true): with some children enabled and
    // others not, both return false.
    bool allEnabled(bool enabled) {
        const auto states = childrenEnabled();
        return std::all_of(states.begin(), states.end(), [enabled](bool e) { return e == enabled; });
    }
    // The stacks the picker's tiles offer, each as a click on it selects it.
    static std::vector<ItemStack> offered(ItemPicker& p) {
        // Clicking is what fills the selection, so this changes the picker's state: the last tile
        // stays selected afterwards. Widgets of the grid that are not PictureTextWidget are
        // skipped.
        std::vector<ItemStack> out;
        for (const auto& w : p.getGrid()->getWidgets())
            if (std::dynamic_pointer_cast<PictureTextWidget>(w)) {
                press(w);
                out.push_back(*p.getSelection());
            }
        return out;
    }
    // Opens the picker with the change button, answers its storage request, clicks the tile and confirms.
    void pick(const char* changeButton, const std::vector<Stored>& stored, std::size_t tile) {
        // The order is fixed: the press opens the picker and sends the storage request, the reply
        // is completed, and replies() runs the fill. Before that there are no tiles to click.
        press(changeButton);
        completeLast(routeStorage, storage(stored));
        replies();
        const auto p = picker();
        ASSERT_TRUE(p);
        // The tile index counts only what the picker shows, not the stacks of the reply: with COAL
        // and a red dye stored, tile 0 of the dye picker is the dye.
        std::vector<gui::Widget::Ptr> tiles;
        for (const auto& w : p->getGrid()->getWidgets())
            if (std::dynamic_pointer_cast<PictureTextWidget>(w))
                tiles.push_back(w);
        ASSERT_LT(tile, tiles.size());
        press(tiles[tile]);
        p->callbackConfirm();
    }
    bool loggedErrorStarting(const std::string& start) const {
        // rfind with position 0 can match only at the start of the message, which makes it a
        // prefix test. It serves messages whose end varies, such as a parser's details.
        for (const Logging::Record& r : logs.records())
            if (r.level == Logging::Level::Error && r.message.rfind(start, 0) == 0)
                return true;
        return false;
    }
    // A frame, then the client's passes: a chain advances one step each.
    void step() {
        frame();
        replies();
        frame();
        replies();
    }

    land_support::LandFixture land{16, 10};
    // This pointer shares ownership, so the panel outlives its window. Tests about a released
    // panel must reset it before they clear the GUI, or the panel would stay alive.
    CustomizationPanel::Ptr panel;
};

TEST_F(Customization, TilesAndButtonsFollowTheAppliedSkinAndDye) {
    struct Case {
        const char* name;
        std::optional<ItemStack> skin;
        std::optional<ItemStack> dye;
        const char* skinText;
        const char* dyeText;
    };
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, "Add skin", "Add dye"},
        {"a skin", skin(SkinEnum::GOLD, PresetEntity::CHEST), std::nullopt, "Change skin", "Add dye"},
        {"a dye", std::nullopt, dye(DyeEnum::RED, PresetEntity::CHEST), "Add skin", "Change dye"},
        // A skin kept without a target still shows as the entity's own.
        {"both", skin(SkinEnum::WOOD, std::nullopt), dye(DyeEnum::GLITCHY, PresetEntity::CHEST), "Change skin",
         "Change dye"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's window, so that only the panel opened next is on the layers.
        GuiManager::get().clear();
        openPanel(c.skin, c.dye);
        EXPECT_EQ(textOf("btnChangeSkin"), c.skinText);
        EXPECT_EQ(textOf("btnChangeDye"), c.dyeText);
        EXPECT_EQ(button("btnRemoveSkin")->isVisible(), c.skin.has_value());
        EXPECT_EQ(button("btnRemoveDye")->isVisible(), c.dye.has_value());
        EXPECT_EQ(textOf("btnRemoveSkin"), "Remove skin");
        EXPECT_EQ(textOf("btnRemoveDye"), "Remove dye");
        if (c.skin) {
            // The expected tile is the applied item with its target set to CHEST. For GOLD this
            // changes nothing; for WOOD, applied without a target, it is what makes the comparison
            // hold.
            ItemTypeMetaData shown = c.skin->getITMD();
            shown.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::CHEST};
            EXPECT_TRUE(panels_test::sameTile(panel->getSkinTile()->getPictureText(),
                                              PictureText::fromItemTypeMetaData(shown)));
        } else {
            EXPECT_TRUE(panel->getSkinTile()->getPictureText().getLayers().empty());
        }
        if (c.dye) {
            EXPECT_TRUE(panels_test::sameTile(panel->getDyeTile()->getPictureText(),
                                              PictureText::fromItemTypeMetaData(c.dye->getITMD())));
        } else {
            EXPECT_TRUE(panel->getDyeTile()->getPictureText().getLayers().empty());
        }
    }
    // The help button opens the help page on a layer of its own.
    const std::size_t before = layers().size();
    ASSERT_TRUE(panel->get("btnHelp"));
    press(panel->get("btnHelp"));
    ASSERT_EQ(layers().size(), before + 1);
    const auto help = std::dynamic_pointer_cast<CustoExpl>(layers().back());
    ASSERT_TRUE(help);
    // Closing the help must remove its own layer only, so the count returns to its earlier value
    // and the customization panel is still there.
    help->onClose.emit(help.get());
    EXPECT_EQ(layers().size(), before);
    EXPECT_TRUE(panelOpen());
    // Idle, Escape closes the panel.
    GuiManager::get().event(gui_support::key(sf::Keyboard::Escape));
    EXPECT_FALSE(panelOpen());
}

TEST_F(Customization, ThePickerOffersTheValidStacksOfTheCategoryAndRefusalsLeaveItEmpty) {
    // Six stacks, each with one reason to be kept or left out. For skins only WOOD and STONE
    // remain: COAL and the dye are of another category, GOLD is reserved, and BONE becomes
    // available at 500 while the reply's time is 100. STONE is for another entity kind and is
    // still offered, because the kind is checked at the confirmation, not in the list.
    const std::vector<Stored> stored{
        {plain("COAL", 50)},
        {skin(SkinEnum::WOOD, PresetEntity::CHEST, 5)},
        {dye(DyeEnum::RED, PresetEntity::CHEST, 2)},
        {skin(SkinEnum::GOLD, PresetEntity::CHEST, 1), std::nullopt}, // reserved
        {skin(SkinEnum::BONE, PresetEntity::CHEST, 1), 500},          // later than the reply's time
        {skin(SkinEnum::STONE, PresetEntity::BUILDING_ASS, 3)},
    };
    struct Case {
        const char* button;
        std::string reply;
        std::vector<ItemStack> offered;
        std::vector<std::string> toasts;
        // Null when the case checks no exact log message.
        const char* logged;
    };
    const Case cases[] = {
        {"btnChangeSkin",
         storage(stored),
         {skin(SkinEnum::WOOD, PresetEntity::CHEST, 5), skin(SkinEnum::STONE, PresetEntity::BUILDING_ASS, 3)},
         {},
         nullptr},
        {"btnChangeDye", storage(stored), {dye(DyeEnum::RED, PresetEntity::CHEST, 2)}, {}, nullptr},
        {"btnChangeSkin", R"({"error":"Not logged in"})", {}, {"Error in getting storage"}, "Error: Not logged in"},
        {"btnChangeSkin", "<html>", {}, {"Error in getting storage"}, nullptr},
        // Without a readable storage: nothing to show, told as every storage fill tells it.
        {"btnChangeDye", "{}", {}, {"Error in getting storage"}, nullptr},
    };
    openPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // Forgets what the previous case reported. The last three cases expect the same toast, so
        // a leftover one would break the exact comparison below.
        client.host().clear();
        press(c.button);
        const auto p = picker();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->getContainer()->get<gui::Label>("label_description")->getText().toStdString(),
                  std::string(c.button) == "btnChangeSkin" ? "Select a skin" : "Select a dye");
        EXPECT_TRUE(GuiManager::get().needBlurBackground());
        completeLast(routeStorage, c.reply);
        replies();
        const std::vector<ItemStack> shown = offered(*p);
        ASSERT_EQ(shown.size(), c.offered.size());
        // Compared index by index, so the tiles must also keep the order of the storage reply.
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_TRUE(same(shown[i], c.offered[i])) << i;
        EXPECT_EQ(toasts(), c.toasts);
        if (c.logged) {
            EXPECT_TRUE(loggedError(c.logged));
        }
        EXPECT_EQ(picker(), p) << "the picker stays open";
        p->onCancel.emit(p.get());
        EXPECT_EQ(layers().back(), panel);
    }
    // A picker closed before its fill is left alone: its chain is dropped.
    press("btnChangeSkin");
    // A weak pointer does not keep the picker alive. That it has expired after the cancel, with
    // the storage request still waiting, shows that the waiting chain does not own the picker
    // either.
    std::weak_ptr<ItemPicker> weak = picker();
    picker()->onCancel.emit(picker().get());
    EXPECT_TRUE(weak.expired());
    completeLast(routeStorage, storage(stored));
    replies();
    EXPECT_EQ(layers().back(), panel);
    // These counts cover the whole test: filling, selecting and cancelling never send a change to
    // the storage.
    EXPECT_EQ(countOf(routeTake) + countOf(routeSwap), 0u);
}

// Each case is checked twice: while the request waits, when nothing may have changed, and after
// the reply, when the item, tiles, texts, sprite and save must all have followed. The route
// depends on what was applied: take for an empty place, swap for a replacement, add for a removal.
TEST_F(Customization, ChangesAndRemovalsApplyAfterTheServerAccepted) {
    const ItemStack wood = skin(SkinEnum::WOOD, PresetEntity::CHEST);
    const ItemStack gold = skin(SkinEnum::GOLD, PresetEntity::CHEST);
    const ItemStack red = dye(DyeEnum::RED, PresetEntity::CHEST);
    const ItemStack glitchy = dye(DyeEnum::GLITCHY, PresetEntity::CHEST);
    struct Case {
        const char* name;
        std::optional<ItemStack> skinBefore;
        std::optional<ItemStack> dyeBefore;
        std::function<void(Customization&)> act;
        std::string route;
        nlohmann::json body;
        std::optional<ItemStack> skinAfter;
        std::optional<ItemStack> dyeAfter;
        // Null for the dye cases, which must leave both the sprite's path and its tint as they
        // were.
        const char* spriteAfter; // part of the sprite's path
    };
    // The swap's keys are seen from the storage. Choosing GOLD from a stack of 2 over an applied
    // WOOD sends one GOLD in inv_to_remove, as it leaves the storage, and one WOOD in inv_to_add,
    // as it goes back there. Only one item is used, whatever the size of the chosen stack.
    const std::vector<Case> cases{
        {"add a skin, chosen from a stack of 5", std::nullopt, std::nullopt,
         [&](Customization& t) { t.pick("btnChangeSkin", {{skin(SkinEnum::WOOD, PresetEntity::CHEST, 5)}}, 0); },
         routeTake, nlohmann::json{{"inv", one(wood)}}, wood, std::nullopt, "chest_wood"},
        {"replace a skin", wood, std::nullopt,
         [&](Customization& t) { t.pick("btnChangeSkin", {{skin(SkinEnum::GOLD, PresetEntity::CHEST, 2)}}, 0); },
         routeSwap, nlohmann::json{{"inv_to_remove", one(gold)}, {"inv_to_add", one(wood)}}, gold, std::nullopt,
         "chest_gold"},
        {"remove a skin", gold, red, [](Customization& t) { t.press("btnRemoveSkin"); }, routeAdd,
         nlohmann::json{{"inv", one(gold)}}, std::nullopt, red, "chest.png"},
        {"add a dye", std::nullopt, std::nullopt,
         [&](Customization& t) {
             t.pick("btnChangeDye", {{plain("COAL", 3)}, {red}}, 0);
         },
         routeTake, nlohmann::json{{"inv", one(red)}}, std::nullopt, red, nullptr},
        {"replace a dye", wood, red, [&](Customization& t) { t.pick("btnChangeDye", {{glitchy}}, 0); }, routeSwap,
         nlohmann::json{{"inv_to_remove", one(glitchy)}, {"inv_to_add", one(red)}}, wood, glitchy, nullptr},
        {"remove a dye", wood, glitchy, [](Customization& t) { t.press("btnRemoveDye"); }, routeAdd,
         nlohmann::json{{"inv", one(glitchy)}}, wood, std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        // The client keeps its requests over all cases, so each case compares against counts taken
        // before it acts.
        const std::size_t saves = countOf(routeSave);
        const std::size_t sent = countOf(c.route);
        openPanel(c.skinBefore, c.dyeBefore);
        const std::size_t requests = countOf(routeTake) + countOf(routeSwap) + countOf(routeAdd);
        const std::size_t adds = countOf(routeAdd);
        const std::string pathBefore = spritePath();
        c.act(*this);
        replies();
        ASSERT_EQ(countOf(c.route), sent + 1);
        // Both sides are compared as parsed JSON, so the order of the keys and the spacing in the
        // text don't matter.
        EXPECT_EQ(nlohmann::json::parse(bodiesOf(c.route).back()), c.body);
        // Sums the three routes, so a replacement done as a take followed by an add would fail
        // here.
        EXPECT_EQ(countOf(routeTake) + countOf(routeSwap) + countOf(routeAdd), requests + 1) << "one request";
        EXPECT_EQ(layers().back(), panel) << "the picker goes at the confirmation";
        EXPECT_TRUE(allEnabled(false));

        // Waiting: Escape and the close button do nothing, the land is unchanged.
        GuiManager::get().event(gui_support::key(sf::Keyboard::Escape));
        // The signal is emitted even though the button is disabled, so this checks that the close
        // handling itself refuses while the request waits.
        press(panel->get("btnClose"));
        step();
        EXPECT_TRUE(panelOpen());
        EXPECT_TRUE(same(custo().m_skin, c.skinBefore));
        EXPECT_TRUE(same(custo().m_dye, c.dyeBefore));
        EXPECT_EQ(countOf(routeSave), saves);

        // A tint the sprite's choice would drop with the old sprite: a dye keeps it.
        const sf::Color marker(1, 2, 3);
        reg().get<C_Sprite>(chest()).m_sprite.setColor(marker);
        completeLast(c.route, storage({}));
        step();
        // An equality of two conditions, so it tests both ways: a skin change must lose the marker
        // along with the old sprite, and a dye change must keep it.
        EXPECT_EQ(reg().get<C_Sprite>(chest()).m_sprite.getColor() == marker, c.spriteAfter == nullptr);
        EXPECT_TRUE(allEnabled(true));
        EXPECT_TRUE(same(custo().m_skin, c.skinAfter));
        EXPECT_TRUE(same(custo().m_dye, c.dyeAfter));
        EXPECT_EQ(textOf("btnChangeSkin"), c.skinAfter ? "Change skin" : "Add skin");
        EXPECT_EQ(textOf("btnChangeDye"), c.dyeAfter ? "Change dye" : "Add dye");
        EXPECT_EQ(button("btnRemoveSkin")->isVisible(), c.skinAfter.has_value());
        EXPECT_EQ(button("btnRemoveDye")->isVisible(), c.dyeAfter.has_value());
        EXPECT_EQ(panel->getDyeTile()->getPictureText().getLayers().empty(), !c.dyeAfter);
        EXPECT_EQ(panel->getSkinTile()->getPictureText().getLayers().empty(), !c.skinAfter);
        if (c.spriteAfter) {
            EXPECT_NE(spritePath().find(c.spriteAfter), std::string::npos) << spritePath();
        } else {
            EXPECT_EQ(spritePath(), pathBefore);
        }
        // Exactly one save for each accepted change, and none before the reply, as checked above.
        EXPECT_EQ(countOf(routeSave), saves + 1);
        EXPECT_TRUE(toasts().empty());
        // For a removal the single add is the removal's own request. For the other cases any add
        // would mean that the chosen item was returned although it had been applied.
        EXPECT_EQ(countOf(routeAdd), adds + (c.route == routeAdd ? 1u : 0u)) << "nothing sent back";
    }
}

TEST_F(Customization, AnItemForAnotherKindOrForNoKindIsRefusedWithoutARequest) {
    struct Case {
        const char* button;
        ItemStack item;
        const char* toast;
    };
    // The picker offers these items, since their category fits, so the refusal happens at the
    // confirmation. Having no target is refused just like a wrong one, although a skin already
    // applied without a target is still displayed.
    const Case cases[] = {
        {"btnChangeSkin", skin(SkinEnum::WOOD, PresetEntity::BUILDING_ASS),
         "This item is not a valid skin for this entity"},
        {"btnChangeSkin", skin(SkinEnum::WOOD, std::nullopt), "This item is not a valid skin for this entity"},
        {"btnChangeDye", dye(DyeEnum::RED, PresetEntity::FURNACE), "This item is not a valid dye for this entity"},
        {"btnChangeDye", dye(DyeEnum::RED, std::nullopt), "This item is not a valid dye for this entity"},
    };
    openPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        client.host().clear();
        pick(c.button, {{c.item}}, 0);
        replies();
        EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
        ASSERT_TRUE(picker()) << "the picker stays open";
        EXPECT_TRUE(allEnabled(true));
        EXPECT_EQ(countOf(routeTake) + countOf(routeSwap) + countOf(routeAdd), 0u);
        // Closes the picker that the refusal left open, so the next case's pick() works on a new
        // one.
        picker()->onCancel.emit(picker().get());
    }
    EXPECT_FALSE(custo().m_skin);
    EXPECT_FALSE(custo().m_dye);
    EXPECT_EQ(countOf(routeSave), 0u);
}

// Covers replies that arrive normally but carry no success: an error text, a body that is not
// JSON, and an error field that is not a string. In each case the land keeps its state and the
// panel becomes usable again.
TEST_F(Customization, ARefusedOrUnusableReplyChangesNothingAndShowsNoToast) {
    const ItemStack wood = skin(SkinEnum::WOOD, PresetEntity::CHEST);
    const ItemStack red = dye(DyeEnum::RED, PresetEntity::CHEST);
    struct Case {
        const char* name;
        std::optional<ItemStack> skinBefore;
        std::function<void(Customization&)> act;
        std::string route;
        std::string reply;
        // Null stands for a reply that can't be read, which is expected to be logged as "Unusable
        // reply to" followed by the route.
        const char* logged;
    };
    const std::vector<Case> cases{
        {"an addition refused", std::nullopt, [&](Customization& t) { t.pick("btnChangeSkin", {{wood}}, 0); },
         routeTake, R"({"error":"Item not available anymore"})", "Error: Item not available anymore"},
        {"a swap unusable", wood,
         [&](Customization& t) { t.pick("btnChangeSkin", {{skin(SkinEnum::GOLD, PresetEntity::CHEST)}}, 0); },
         routeSwap, "<html>", nullptr},
        {"a removal refused", wood, [](Customization& t) { t.press("btnRemoveSkin"); }, routeAdd,
         R"({"error":"Not enough space in cloud storage"})", "Error: Not enough space in cloud storage"},
        {"a removal answered with an error that is no text", wood, [](Customization& t) { t.press("btnRemoveSkin"); },
         routeAdd, R"({"error":5})", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiManager::get().clear();
        client.host().clear();
        // The red dye is applied in every case, though each one acts on the skin, so the checks
        // also show that a failed skin change leaves the dye alone.
        openPanel(c.skinBefore, red);
        const std::string path = spritePath();
        const std::size_t adds = countOf(routeAdd);
        c.act(*this);
        replies();
        ASSERT_FALSE(allEnabled(true));
        completeLast(c.route, c.reply);
        // Stepping twice gives a chain that wrongly went on the time to apply, save or send
        // something before the checks.
        step();
        step();
        EXPECT_TRUE(allEnabled(true));
        EXPECT_TRUE(same(custo().m_skin, c.skinBefore));
        EXPECT_TRUE(same(custo().m_dye, red));
        EXPECT_EQ(textOf("btnChangeSkin"), c.skinBefore ? "Change skin" : "Add skin");
        EXPECT_EQ(spritePath(), path);
        EXPECT_EQ(countOf(routeSave), 0u);
        EXPECT_TRUE(toasts().empty());
        EXPECT_TRUE(loggedErrorStarting(c.logged ? c.logged : "Unusable reply to " + c.route));
        EXPECT_EQ(countOf(routeAdd), adds + (c.route == routeAdd ? 1u : 0u)) << "nothing sent back";
        // Closing works again.
        GuiManager::get().event(gui_support::key(sf::Keyboard::Escape));
        EXPECT_FALSE(panelOpen());
    }
}

TEST_F(Customization, AnUnexpectedStatusOrNoConnectionSignsOutAndRunsNoStep) {
    const ItemStack wood = skin(SkinEnum::WOOD, PresetEntity::CHEST);
    // 500 stands for a status other than the expected one, and 0 for no connection. Both must lead
    // back to the login exactly once per request.
    for (const long status : {500L, 0L}) {
        SCOPED_TRACE(status);
        GuiManager::get().clear();
        const int signOuts = client.host().loginReturns();
        openPanel();
        pick("btnChangeSkin", {{wood}}, 0);
        replies();
        const std::vector<http::Request> sent = client.requests();
        ASSERT_FALSE(sent.empty());
        ASSERT_EQ(client_support::routeOf(sent.back()), routeTake);
        // Completed by index, because the status has to be chosen here. The assertion on the route
        // above makes sure that the last request is really the take.
        client.complete(sent.size() - 1, status, "{}");
        step();
        step();
        EXPECT_EQ(client.host().loginReturns(), signOuts + 1);
        EXPECT_FALSE(custo().m_skin);
        EXPECT_EQ(countOf(routeSave), 0u);
        EXPECT_EQ(countOf(routeAdd), 0u);
    }
}

// Three sequences in one scene, with counts that run on: saves go 1, 2, 2 and adds 0, 1, then one
// more for the item sent back. Inserting a sequence shifts the numbers of those after it.
TEST_F(Customization, AnAcceptedChangeReachesTheLandWithoutThePanelAndComesBackWithoutTheScene) {
    const ItemStack wood = skin(SkinEnum::WOOD, PresetEntity::CHEST);
    const ItemStack gold = skin(SkinEnum::GOLD, PresetEntity::CHEST);

    // The GUI cleared (a sign-out, a scene switch) while the change waits: the panel goes, the skin still applies.
    openPanel(wood);
    pick("btnChangeSkin", {{gold}}, 0);
    replies();
    std::weak_ptr<CustomizationPanel> weak = panel;
    panel.reset();
    GuiManager::get().clear();
    // With the test's pointer and the window both gone, nothing may own the panel any more, the
    // waiting request included.
    EXPECT_TRUE(weak.expired());
    completeLast(routeSwap, storage({}));
    replies();
    replies();
    EXPECT_TRUE(same(custo().m_skin, gold));
    EXPECT_NE(spritePath().find("chest_gold"), std::string::npos);
    EXPECT_EQ(countOf(routeSave), 1u);
    EXPECT_EQ(countOf(routeAdd), 0u);

    // A removal the same way: applied, saved, nothing sent back.
    openPanel(gold);
    press("btnRemoveSkin");
    replies();
    panel.reset();
    GuiManager::get().clear();
    // An empty object is enough to accept a removal: the reply carries no error, and its content
    // is not needed here.
    completeLast(routeAdd, "{}");
    replies();
    replies();
    EXPECT_FALSE(custo().m_skin);
    EXPECT_EQ(countOf(routeSave), 2u);
    EXPECT_EQ(countOf(routeAdd), 1u);

    // The entity gone before the reply (forced: the panel keeps it in play): the chosen item goes back.
    openPanel(wood);
    pick("btnChangeSkin", {{gold}}, 0);
    replies();
    panel.reset();
    GuiManager::get().clear();
    // Done after the GUI is cleared and before the reply, so the swap is accepted while its target
    // no longer exists.
    f.scene->destroyEntity(chest());
    completeLast(routeSwap, storage({}));
    replies();
    replies();
    // The accepted swap took GOLD out of the storage and put WOOD in. With no chest to receive it,
    // GOLD would be lost unless it were added back. WOOD is already stored and must not be sent
    // again.
    EXPECT_EQ(bodiesOf(routeAdd).back(), invBody(gold));
    EXPECT_TRUE(loggedError("Sending back to the cloud storage a customization the land could not receive: " +
                            nlohmann::json(gold).dump()));
    EXPECT_EQ(countOf(routeSave), 2u);
}

TEST_F(Customization, TheSceneReleasedBeforeTheReplySendsTheChosenItemBack) {
    const ItemStack red = dye(DyeEnum::RED, PresetEntity::CHEST);
    openPanel();
    pick("btnChangeDye", {{dye(DyeEnum::RED, PresetEntity::CHEST, 4)}}, 0);
    replies();
    panel.reset();
    GuiManager::get().clear();
    // The panel was created with a reference to the scene, so the panel and its window are
    // released first.
    f.scene.reset();
    completeLast(routeTake, storage({}));
    replies();
    replies();
    ASSERT_EQ(countOf(routeAdd), 1u);
    // The picked stack held 4 dyes but the take asked for one, so exactly one goes back.
    EXPECT_EQ(bodiesOf(routeAdd).back(), invBody(red));
    // The item's return itself has no one to report to.
    completeLast(routeAdd, "{}");
    replies();
}

TEST_F(Customization, TheCanvasViewFitsTheSpriteAndCentresOnIt) {
    openPanel();
    // The left half of the panel's inner area (inside its borders).
    EXPECT_FLOAT_EQ(panel->getCanvas()->getSize().x, panel->getInnerSize().x / 2);
    EXPECT_FLOAT_EQ(panel->getCanvas()->getSize().y, panel->getInnerSize().y);
    // Replaces the half-panel size with fixed numbers, so the expected view can be worked out by
    // hand.
    panel->getCanvas()->setSize(512, 576);
    auto& sprite = reg().get<C_Sprite>(chest()).m_sprite;
    const sf::FloatRect local = sprite.getLocalBounds();
    // Dividing by the local bounds gives 192 by 288 whatever the size of the picture. The position
    // away from the origin keeps a view centred on the origin from passing.
    sprite.setScale(192.f / local.width, 288.f / local.height);
    sprite.setPosition(300.f, 200.f);
    const sf::FloatRect bounds = sprite.getGlobalBounds();
    ASSERT_FLOAT_EQ(bounds.width, 192.f);
    // A duration of zero is enough: the view is recomputed at each update, without waiting for
    // time to pass.
    panel->updateTime(gui::Duration());
    // The tighter direction sets the scale: 576 / 288 = 2 pixels per unit in height against 512 /
    // 192, about 2.67, in width. At 2 the whole sprite fits, so the view is 512 / 2 = 256 wide and
    // 576 / 2 = 288 high, with the canvas's proportions kept.
    EXPECT_FLOAT_EQ(panel->getView().getSize().x, 256.f);
    EXPECT_FLOAT_EQ(panel->getView().getSize().y, 288.f);
    // Half of the sprite's 192 by 288 is 96 by 144, so the view is centred on the middle of the
    // global bounds, not on the sprite's position.
    EXPECT_FLOAT_EQ(panel->getView().getCenter().x, bounds.left + 96.f);
    EXPECT_FLOAT_EQ(panel->getView().getCenter().y, bounds.top + 144.f);
}

} // namespace
