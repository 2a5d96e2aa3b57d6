// A fresh account opens the cloud storage panel on its main land, destroys half its coal, builds a chest and moves
// plates into it from the panel, then has a move refused by the real server. After each step the server's state is
// read with curl (decoded by python3) and scripts/land-items, never the client's view.
#include "panels/LiveLand.hpp"

#include "Components/C_ItemContainer.hpp"
#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Graphics/TGUI/Widget/Panel/EntityPicker/EntityPicker.hpp"
#include "Item/ItemType.hpp"
#include "Network/MapService.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/CloudStoragePanel.hpp"
#include "Utils/Logging.hpp"

#include <gui/Slider.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using panels_support::countsOf;
using panels_support::run;

template <class T> std::shared_ptr<T> topLayerOf() {
    std::shared_ptr<T> found;
    for (const auto& w : GuiManager::get().getGui().getWidgets())
        if (auto t = std::dynamic_pointer_cast<T>(w))
            found = t;
    return found;
}

// The tile of the item without metadata, toggled as a click does.
bool toggleItem(CloudStorageList& list, const std::string& id) {
    for (const auto& d : list.getListDisplayed())
        if (d.data.is.getIT()->getTypeEnum() == id) {
            list.onClick.emit(&list, gui::Vector2f(d.picText.getPosition().x + 2.f, d.picText.getPosition().y + 2.f));
            return true;
        }
    return false;
}

// python3 over a reply saved in a file: `script` reads the parsed reply as `d` and prints.
std::string python(const std::string& reply, const std::string& script) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "qm_cloud_panel_reply.json";
    std::ofstream(path) << reply;
    const std::string out = run("python3 -c 'import base64, gzip, json, sys\nd = json.load(open(sys.argv[1]))\n" +
                                script + "' '" + path.string() + "'");
    std::filesystem::remove(path);
    return out;
}

class CloudPanelServer : public ::testing::Test {
protected:
    void SetUp() override {
        land_support::prepareDisplayProcess();
        guiSize = GuiManager::get().getGui().getSize();
        live = std::make_unique<panels_support::LiveLand>("nora@example.org", "Nora");
        GuiManager::get().getGui().setSize({1280.f, 720.f});
    }
    void TearDown() override {
        live.reset();
        GuiManager::get().getGui().setSize(guiSize);
    }

    SceneBase& scene() { return *live->f->scene; }
    Systems::CloudStoragePanel::Ptr openPanel() {
        scene().launchCloudStorage();
        EXPECT_TRUE(live->pump());
        return scene().getCloudStoragePanel();
    }
    std::string storageByCurl() {
        return panels_support::curlPost(live->server.process(), live->account.jwt, MapService::kGetStorage);
    }
    // The IRON_PLATE in the chests of the decoded save.
    std::string platesInChests() {
        const std::filesystem::path coo = std::filesystem::temp_directory_path() / "qm_cloud_panel_coo.json";
        std::ofstream(coo) << nlohmann::json::array({live->account.mainLand.x, live->account.mainLand.y}).dump();
        const std::string map =
            panels_support::curlPost(live->server.process(), live->account.jwt, MapService::kGetMap, coo.string());
        std::filesystem::remove(coo);
        return python(map, "save = json.loads(gzip.decompress(base64.b64decode(d[\"save\"])))\n"
                           "print(sum(s[\"nb\"] for e in save[\"entities\"] if \"c_item_container\" in e\n"
                           "          for s in e[\"c_item_container\"][\"inv\"][\"items\"]\n"
                           "          if s[\"item_type_meta_data\"][\"item_enum\"] == \"IRON_PLATE\"))");
    }
    // Selects the item's tile alone at that percentage and starts the move; the entity picker it opened.
    std::shared_ptr<EntityPicker> startMove(const Systems::CloudStoragePanel::Ptr& panel, const char* id,
                                            float percent) {
        EXPECT_TRUE(toggleItem(*panel->getItems(), id));
        panel->get<gui::Slider>("sliderPercentage")->setValue(percent);
        panel->callbackCloudToChest();
        return topLayerOf<EntityPicker>();
    }

    std::unique_ptr<panels_support::LiveLand> live;
    gui::Vector2f guiSize;
    Logging::Capture logs;
};

TEST_F(CloudPanelServer, TitleDestructionAndMovesAgreeWithTheServer) {
    // The title counts what the server holds.
    auto panel = openPanel();
    ASSERT_TRUE(panel);
    const std::string counts =
        python(storageByCurl(), "print(len(d[\"storage\"][\"stacks\"]), d[\"storage\"][\"nb_slot\"])");
    std::istringstream in(counts);
    std::size_t stacks = 0;
    std::size_t slots = 0;
    ASSERT_TRUE(in >> stacks >> slots) << counts;
    EXPECT_EQ(panel->getTitle()->getText().toStdString(),
              tr("Cloud storage") + " " + std::to_string(stacks) + "/" + std::to_string(slots));

    // Destroying 50 % of the 50 COAL leaves 25.
    const nlohmann::json s0 = live->snapshot("s0");
    EXPECT_EQ(countsOf(s0, "COAL"), std::make_pair(0L, 50L));
    ASSERT_TRUE(toggleItem(*panel->getItems(), "COAL"));
    panel->get<gui::Slider>("sliderPercentage")->setValue(50);
    panel->callbackDestroyItems();
    const auto dialog = topLayerOf<DialogWindowChoice>();
    ASSERT_TRUE(dialog);
    dialog->onChoice.emit(dialog.get(), 0);
    ASSERT_TRUE(live->pump());
    const nlohmann::json s1 = live->snapshot("s1");
    EXPECT_EQ(countsOf(s1, "COAL"), std::make_pair(0L, 25L));
    EXPECT_EQ(live->compare("s0", "s1", {"COAL=-25"}), 0);
    EXPECT_NE(live->compare("s0", "s1"), 0);
    panel->onClose.emit(panel.get());
    panel.reset();

    // 20 % of the 50 plates into a chest built for it.
    const ecs::entity chest = live->payAndBuild({{PresetEntity::CHEST, live->freeTile({2, 2})}}).at(0);
    ASSERT_TRUE(scene().getRegistry().valid(chest));
    panel = openPanel();
    const nlohmann::json s2 = live->snapshot("s2");
    auto picker = startMove(panel, "IRON_PLATE", 20);
    ASSERT_TRUE(picker);
    picker->onConfirm.emit(picker.get(), chest);
    ASSERT_TRUE(live->pump());
    const nlohmann::json s3 = live->snapshot("s3");
    EXPECT_EQ(countsOf(s3, "IRON_PLATE"), std::make_pair(10L, 40L));
    EXPECT_EQ(platesInChests(), "10\n");
    EXPECT_EQ(live->compare("s2", "s3"), 0);
    EXPECT_FALSE(scene().hasPendingCriticalRequest());

    // The plates taken out with curl between the panel's fetch and the confirmation: the server refuses.
    picker = startMove(panel, "IRON_PLATE", 100);
    ASSERT_TRUE(picker);
    Inventory taken;
    taken.addItem(ItemStack(land_support::item("IRON_PLATE"), 40));
    const std::string reply = live->post(MapService::kRemoveAvailableItemsFromStorage, nlohmann::json{{"inv", taken}});
    ASSERT_EQ(reply.find("error"), std::string::npos) << reply;
    const nlohmann::json s4 = live->snapshot("s4");
    picker->onConfirm.emit(picker.get(), chest);
    ASSERT_TRUE(live->pump());
    EXPECT_EQ(live->local.host.errors(), std::vector<std::string>{tr("Can't remove items from storage")});
    EXPECT_TRUE(logs.contains(Logging::Level::Error, "Error: Item not available anymore"));
    EXPECT_EQ(scene().getRegistry().get<C_ItemContainer>(chest).m_inv.getItemsWithConstraint().size(), 1u);
    const nlohmann::json s5 = live->snapshot("s5");
    EXPECT_EQ(countsOf(s5, "IRON_PLATE"), std::make_pair(10L, 0L));
    EXPECT_EQ(live->compare("s4", "s5"), 0);
    EXPECT_TRUE(panel->getItems()->isEnabled());
    EXPECT_EQ(live->local.host.loginReturns(), 0);
}

} // namespace
