// The cloud storage panel drawn with the real pictures over the sample land, kept in build/snapshots/: loading,
// a storage with locks, countdowns and its bottom bar, the sale popup and the destroy dialog. An empty area of the
// panel shows the theme's translucent "Panel" colour over whatever the blurred land gives below.
#include "panels/PanelsScene.hpp"
#include "panels/SampleLand.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/CloudStorageList.hpp"
#include "Graphics/TGUI/Widget/Panel/Dialog/DialogWindowChoice.hpp"
#include "Scenes/SceneBase.hpp"
#include "Systems/CloudStoragePanel.hpp"

#include <gui/Panel.hpp>
#include <gui/Slider.hpp>

#include <gtest/gtest.h>

namespace {

using panels_support::routeStorage;
using panels_support::Stack;
using panels_support::storageBody;

// The bottom bar's sell and destroy buttons and the grid, by name.
constexpr const char* sellChild = "btnSellItems";
constexpr const char* destroyChild = "btnDestroyItems";
constexpr const char* gridChild = "gridItems";
// The storage's plain and dyed chests.
constexpr std::size_t plainChest = 6;
constexpr std::size_t dyedChest = 20;

class StoragePictures : public panels_support::PanelsWindowScene {
protected:
    void SetUp() override {
        PanelsWindowScene::SetUp();
        panels_support::buildSampleLand(land);
        client.hold(routeStorage);
        open(land);
        frame();
        // The welcome panel of a first run goes.
        keepOnlyTheLandsLayers();
        f.scene->setViewMap(sf::View(sf::FloatRect(0.f, 0.f, 960.f * 16.f / 9.f, 960.f)));
        f.scene->launchCloudStorage();
        panel = f.scene->getCloudStoragePanel();
        ASSERT_TRUE(panel);
    }

    // 30 stacks: one reserved, three available in an hour, the rest now; the third chest dyed red.
    void answerStorage() {
        std::vector<Stack> stacks;
        const std::vector<const char*> ids{"IRON_PLATE", "COAL", "GEAR", "LOG", "BELT", "INSERTER", "CHEST"};
        for (std::size_t i = 0; i < 30; ++i) {
            std::optional<std::int64_t> at = 0;
            if (i == 4)
                at = std::nullopt;
            else if (i == 7 || i == 12 || i == 21)
                at = 3'600'000'000;
            // Within the chests' and inserters' maximum stack of 50.
            stacks.emplace_back(ids[i % ids.size()], std::min<std::uint32_t>(5 + 3 * i, 50), at);
        }
        stacks[dyedChest].dye = DyeEnum::RED;
        completeLast(routeStorage, storageBody(stacks, 60));
        replies();
    }
    std::shared_ptr<CloudStorageList> grid() const { return panel->get<CloudStorageList>(gridChild); }
    void toggle(std::size_t index) {
        const auto g = grid();
        const auto& tile = g->getListDisplayed().at(index).picText;
        g->onClick.emit(g.get(), gui::Vector2f(tile.getPosition().x + 2.f, tile.getPosition().y + 2.f));
    }
    void pressChild(const char* name) {
        const auto b = panel->get<ComboButton>(name);
        ASSERT_TRUE(b);
        b->onClick.emit(b.get(), gui::Vector2f(1.f, 1.f));
    }
    // The theme's translucent panel colour over any background: each channel between the colour over black and
    // the colour over white.
    void expectPanelColourAt(const sf::Image& image, float x, float y) {
        const gui::Color c =
            GuiManager::get().getTheme().getRenderer("Panel")->getProperty("BackgroundColor").getColor();
        const sf::Color p = image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
        const float a = static_cast<float>(c.getAlpha()) / 255.f;
        const auto check = [a](const char* channel, std::uint8_t own, std::uint8_t seen) {
            const float lo = static_cast<float>(own) * a;
            EXPECT_GE(static_cast<float>(seen), lo - 1.f) << channel;
            EXPECT_LE(static_cast<float>(seen), lo + 255.f * (1.f - a) + 1.f) << channel;
        };
        check("r", c.getRed(), p.r);
        check("g", c.getGreen(), p.g);
        check("b", c.getBlue(), p.b);
    }
    // Between the bottom of the grid and the bottom bar, left of the slider: nothing is drawn there.
    void expectEmptyAreaOfThePanel(const sf::Image& image) {
        const sf::FloatRect r = rectOf(*panel);
        expectPanelColourAt(image, r.left + 0.03f * r.width, r.top + 0.97f * r.height);
    }

    land_support::LandFixture land{panels_support::sampleWidth, panels_support::sampleHeight};
    Systems::CloudStoragePanel::Ptr panel;
};

TEST_F(StoragePictures, Loading) {
    EXPECT_EQ(panel->getTitle()->getText(), "Cloud storage (loading)");
    const sf::Image image = picture("panels_cloud_storage_loading.png");
    expectEmptyAreaOfThePanel(image);
    EXPECT_FALSE(panel->get(sellChild)->isVisible());
}

TEST_F(StoragePictures, StorageWithTwoSelected) {
    answerStorage();
    toggle(0);
    toggle(1);
    panel->get<gui::Slider>("sliderPercentage")->setValue(50);
    const sf::Image image = picture("panels_cloud_storage.png");
    expectEmptyAreaOfThePanel(image);
    EXPECT_EQ(panel->getTitle()->getText(), "Cloud storage 30/60");
    // The dye's overlay in the lower left corner of its tile, where the plain chest shows its own tile.
    const auto g = grid();
    const sf::FloatRect r = rectOf(*g);
    const auto overlayPixel = [&](std::size_t index) {
        const PictureText& tile = g->getListDisplayed().at(index).picText;
        const gui::Vector2f offset = g->getChildWidgetsOffset();
        return image.getPixel(static_cast<unsigned>(r.left + offset.x + tile.getPosition().x + 0.2f * tile.getSize().x),
                              static_cast<unsigned>(r.top + offset.y + tile.getPosition().y + 0.8f * tile.getSize().y));
    };
    EXPECT_NE(overlayPixel(dyedChest), overlayPixel(plainChest));
}

TEST_F(StoragePictures, SalePopup) {
    answerStorage();
    toggle(0);
    pressChild(sellChild);
    const auto popup = panel->get<gui::Panel>("popupSell");
    ASSERT_TRUE(popup);
    const sf::Image image = picture("panels_cloud_sale_popup.png");
    ASSERT_EQ(panel->get("popupSell"), popup) << "the popup stays while focused";
    expectEmptyAreaOfThePanel(image);
    // Between its two buttons the popup's own panel colour lies over the panel's.
    const sf::FloatRect r = rectOf(*popup);
    expectPanelColourAt(image, r.left + r.width / 2.f, r.top + 0.49f * r.height);
}

TEST_F(StoragePictures, DestroyDialog) {
    answerStorage();
    toggle(0);
    toggle(1);
    pressChild(destroyChild);
    const auto top = GuiManager::get().getGui().getWidgets();
    std::shared_ptr<DialogWindowChoice> dialog;
    for (const auto& w : top)
        if (auto d = std::dynamic_pointer_cast<DialogWindowChoice>(w))
            dialog = d;
    ASSERT_TRUE(dialog);
    const sf::Image image = picture("panels_cloud_destroy_dialog.png");
    EXPECT_FALSE(panel->isVisible()) << "the see-only dialog hides the panel";
    const sf::FloatRect r = rectOf(*dialog);
    expectPanelColourAt(image, r.left + 0.02f * r.width, r.top + r.height / 2.f);
}

} // namespace
