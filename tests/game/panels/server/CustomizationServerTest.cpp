// A fresh account owns two chest skins and a chest dye, pays and builds a chest, then through the customization
// panel adds a skin, replaces it, adds the dye and removes it. After each step the server's save (decoded by
// python3) and its cloud storage, read with curl, agree with the action, and no item appeared or vanished.
#include "panels/LiveLand.hpp"

#include "client/ScriptedClient.hpp"

#include "Core/DataLoader/DataLoader.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/CustomizationPanel/CustomizationPanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/PictureTextWidget.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Utils/BuildPaths.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The chest target sits in the metadata, so the stack differs from a plain one of the same item
// type. It is set on the metadata before the stack is made from it.
ItemStack forChest(const std::shared_ptr<const ItemType>& type, std::uint32_t n) {
    ItemTypeMetaData itmd(type);
    itmd.m_metaData.m_entityTarget = MetaDataItem::EntityTarget{PresetEntity::CHEST};
    return ItemStack(itmd, n);
}

// The count of an item id in one part ("land" or "cloud") of a land-items count, whatever its metadata.
long countOf(const nlohmann::json& snapshot, const char* part, const std::string& id) {
    // Each key of the part is itself JSON text, so it is parsed to reach its item_enum. Keys with
    // the same id but different metadata are summed: two such keys holding 1 and 2 give 3. A key
    // without item_enum reads as an empty id and is skipped, while a missing part throws.
    long n = 0;
    for (const auto& [key, value] : snapshot.at(part).items())
        if (nlohmann::json::parse(key).value("item_enum", "") == id)
            n += value.get<long>();
    return n;
}

class CustomizationServer : public ::testing::Test {
protected:
    void SetUp() override {
        land_support::prepareDisplayProcess();
        live = std::make_unique<panels_support::LiveLand>("dora@example.org", "Dora");
        guiSize = GuiManager::get().getGui().getSize();
        GuiManager::get().getGui().setSize({1280.f, 720.f});
    }
    void TearDown() override {
        // This runs while live still holds the scene, which the panel opened in the GUI received
        // by reference.
        GuiManager::get().clear();
        GuiManager::get().getGui().setSize(guiSize);
        live.reset();
    }

    // The skin and dye of every customized entity of the server's save, as "skin/dye" item ids ("-" for none).
    std::string savedCustomization() {
        const std::filesystem::path& dir = scratch.path();
        const std::filesystem::path coo = dir / "coo.json";
        const std::filesystem::path map = dir / "map.json";
        // The request body is the land's [x, y] array, passed to curl as a file. The unnamed
        // stream closes at the end of the statement, so the file is complete before curl reads it;
        // the same holds for the map reply before python3 opens it.
        std::ofstream(coo) << nlohmann::json::array({live->account.mainLand.x, live->account.mainLand.y}).dump();
        std::ofstream(map) << panels_support::curlPost(live->server.process(), live->account.jwt, MapService::kGetMap,
                                                       coo.string());
        // The script goes inside double quotes in the shell command, so its Python strings use
        // single quotes only. Entities with neither skin nor dye are dropped, and end='' leaves
        // out the newline, so a land without customization gives exactly "". A chest with only the
        // gold skin gives "SKIN_GOLD/-".
        const std::string script =
            "import json, sys; sys.path.insert(0, sys.argv[1]); import land_counts; "
            "save = land_counts.decode_save(json.load(open(sys.argv[2]))['save']); "
            "name = lambda s: s['item_type_meta_data']['item_enum'] if s else '-'; "
            "print(' '.join(name(c.get('skin')) + '/' + name(c.get('dye')) for c in "
            "(e.get('c_customizable') for e in save['entities']) if c and (c.get('skin') or c.get('dye'))), end='')";
        return panels_support::run("python3 -c \"" + script + "\" '" + build_paths::sourceDir().string() +
                                   "/scripts' '" + map.string() + "'");
    }

    std::shared_ptr<ItemPicker> topPicker() {
        // Walks the widgets from the last to the first, so the picker added latest wins if several
        // are open.
        const auto layers = GuiManager::get().getGui().getWidgets();
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            if (auto p = std::dynamic_pointer_cast<ItemPicker>(*it))
                return p;
        return nullptr;
    }
    // Opens the picker with the button, waits for its fill and confirms the tile of that item.
    void choose(const char* button, const std::string& id) {
        // A failed ASSERT or FAIL leaves only this helper; the test body still goes on to its
        // checks for the step.
        const auto b = panel->get<ComboButton>(button);
        ASSERT_TRUE(b);
        b->onClick.emit(b.get(), gui::Vector2f(1.f, 1.f));
        ASSERT_TRUE(live->pump());
        const auto picker = topPicker();
        ASSERT_TRUE(picker);
        for (const auto& w : picker->getGrid()->getWidgets())
            if (auto tile = std::dynamic_pointer_cast<PictureTextWidget>(w)) {
                // A tile's item is known only from the picker's selection after the click, so
                // tiles are tried in turn and just the matching one is confirmed.
                tile->onClick.emit(tile.get(), gui::Vector2f(1.f, 1.f));
                if (picker->getSelection()->getIT()->getTypeEnum() == id) {
                    picker->callbackConfirm();
                    ASSERT_TRUE(live->pump());
                    return;
                }
            }
        FAIL() << id << " not offered";
    }
    // Removal needs no picker: the click alone starts it, and one pump lets it finish before the
    // server is read.
    void remove(const char* button) {
        const auto b = panel->get<ComboButton>(button);
        ASSERT_TRUE(b);
        b->onClick.emit(b.get(), gui::Vector2f(1.f, 1.f));
        ASSERT_TRUE(live->pump());
    }

    client_support::TempDir scratch;
    std::unique_ptr<panels_support::LiveLand> live;
    CustomizationPanel::Ptr panel;
    gui::Vector2f guiSize;
};

TEST_F(CustomizationServer, SkinsAndDyesMoveBetweenTheStorageAndTheChestAndNoneIsLost) {
    const auto wood = DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::WOOD);
    const auto gold = DataLoader::tryGetItemTypeFromSkinEnum(SkinEnum::GOLD);
    const auto red = DataLoader::tryGetItemTypeFromDyeEnum(DyeEnum::RED);
    Inventory owned(std::nullopt);
    for (const auto& type : {wood, gold, red})
        owned.addItem(forChest(type, 1));
    // The three items must be in the storage before the pickers are opened, as choose fails on an
    // item that is not offered.
    const std::string added = live->post(MapService::kAddAvailableItemsInStorage, nlohmann::json{{"inv", owned}});
    ASSERT_EQ(added.find("error"), std::string::npos) << added;

    SceneBase& scene = *live->f->scene;
    const ecs::entity chest = live->payAndBuild({{PresetEntity::CHEST, live->freeTile({2, 2})}}).at(0);
    ASSERT_TRUE(scene.getRegistry().valid(chest));
    panel = CustomizationPanel::create(std::ref(scene), std::ref(scene.getRegistry()), chest);
    openWindow(panel, panel->onClose, {.size = gui::Layout2d{"80%", "80%"}});

    struct Step {
        const char* name;
        std::function<void()> act;
        const char* saved;
        // Cloud counts of SKIN_WOOD, SKIN_GOLD, DYE_RED after the step.
        long woodCloud, goldCloud, redCloud;
    };
    // The order matters, as each step starts from the state the previous one left. From 1, 1, 1 in
    // the cloud, the wood skin goes to the chest (0, 1, 1), then returns as gold takes its place
    // (1, 0, 1); the dye leaves (1, 0, 0) and comes back (1, 0, 1).
    const Step steps[] = {
        {"add the wood skin", [&] { choose("btnChangeSkin", "SKIN_WOOD"); }, "SKIN_WOOD/-", 0, 1, 1},
        {"replace it with gold", [&] { choose("btnChangeSkin", "SKIN_GOLD"); }, "SKIN_GOLD/-", 1, 0, 1},
        {"add the dye", [&] { choose("btnChangeDye", "DYE_RED"); }, "SKIN_GOLD/DYE_RED", 1, 0, 0},
        {"remove the dye", [&] { remove("btnRemoveDye"); }, "SKIN_GOLD/-", 1, 0, 1},
    };
    EXPECT_EQ(savedCustomization(), "");
    std::string before = "c0";
    // The baseline is taken after the stocking and the paid build, so neither shows up in the
    // first comparison.
    live->snapshot(before);
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act();
        EXPECT_EQ(savedCustomization(), s.saved);
        const std::string after = "c" + std::to_string(++n);
        const nlohmann::json count = live->snapshot(after);
        EXPECT_EQ(countOf(count, "cloud", "SKIN_WOOD"), s.woodCloud);
        EXPECT_EQ(countOf(count, "cloud", "SKIN_GOLD"), s.goldCloud);
        EXPECT_EQ(countOf(count, "cloud", "DYE_RED"), s.redCloud);
        // Land and cloud are compared together, so an item that only changes sides gives 0.
        EXPECT_EQ(live->compare(before, after), 0);
        // Moving the baseline forward makes each comparison cover a single step, c0 to c1, then c1
        // to c2.
        before = after;
    }
    EXPECT_TRUE(live->local.host.errors().empty());
    EXPECT_EQ(live->local.host.loginReturns(), 0);
}

} // namespace
