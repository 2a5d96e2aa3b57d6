// The base scene's HUD laid out in a 1600 x 900 root without a window: sizes, variants, badges and resizes.
#include "gui/GuiTestSupport.hpp"
#include "Scenes/BaseHud.hpp"

#include <gui/Gui.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the HUD into a root without a window and records which actions run. A test that builds
// more than one HUD removes the earlier widgets first, because build() only adds to the root.
class BaseHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        m_gui.setSize({1600, 900});
    }
    BaseHud build(const std::optional<std::string>& pseudo, const std::optional<std::uint64_t>& price,
                  float scale = 1.f) {
        BaseHud hud = BaseHud::build(pseudo, price, scale, actions());
        m_gui.add(hud.group);
        return hud;
    }
    BaseHudActions actions() {
        BaseHudActions a;
        a.market = [this] { m_clicked.push_back("market"); };
        a.buy = [this] { m_clicked.push_back("buy"); };
        return a;
    }

    // Declared first, so it is constructed before the root and destroyed after it.
    gui_support::GlobalGuiState m_state;
    gui::Gui m_gui;
    std::vector<std::string> m_clicked;
};

TEST_F(BaseHudTest, the_three_lengths_follow_the_window_and_the_scale) {
    // The shorter window side, 900, gives 162, 108 and 72 through the factors 0.18, 0.12 and 0.08.
    // The scale 2 multiplies these by 1.3, not by 2: 162 * 1.3 = 210.6.
    const struct {
        float scale;
        float large, small, extraSmall;
    } cases[] = {{1.f, 162.f, 108.f, 72.f}, {2.f, 210.6f, 140.4f, 93.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const BaseHud hud = build(std::nullopt, std::nullopt, c.scale);
        const BaseHud::Lengths l = BaseHud::lengths(hud.group, c.scale);
        EXPECT_NEAR(l.large.getValue(), c.large, 0.01f);
        EXPECT_NEAR(l.small.getValue(), c.small, 0.01f);
        EXPECT_NEAR(l.extraSmall.getValue(), c.extraSmall, 0.01f);
        EXPECT_NEAR(hud.group->get("btnCloudStorage")->getSize().x, c.large, 0.01f);
        EXPECT_NEAR(hud.group->get("btnChat")->getSize().x, c.extraSmall, 0.01f);
        m_gui.removeAllWidgets();
    }
}

TEST_F(BaseHudTest, own_and_visited_lands) {
    const BaseHud own = build(std::nullopt, std::nullopt);
    for (const char* name : {"btnCloudStorage", "btnBuildMode", "btnMarket", "btnChat"})
        EXPECT_TRUE(own.group->get(name)) << name;
    EXPECT_FALSE(own.banner);
    EXPECT_FALSE(own.homeButton);
    m_gui.removeAllWidgets();

    // A pseudo without a price: the banner names the owner and a way home appears, while the
    // owner's buttons and the sale widgets are absent.
    const BaseHud byPseudo = build(std::string("P"), std::nullopt);
    ASSERT_TRUE(byPseudo.banner);
    EXPECT_EQ(byPseudo.banner->getText().toStdString(), "You are visiting a land of P");
    EXPECT_FALSE(byPseudo.priceLabel);
    EXPECT_FALSE(byPseudo.buyButton);
    ASSERT_TRUE(byPseudo.homeButton);
    for (const char* name : {"btnCloudStorage", "btnBuildMode", "btnMarket"})
        EXPECT_FALSE(byPseudo.group->get(name)) << name;
    EXPECT_TRUE(byPseudo.group->get("btnChat"));
    m_gui.removeAllWidgets();

    // A price alone is enough to make the land a visited one; without a pseudo the banner names
    // nobody.
    const BaseHud forSale = build(std::nullopt, 1500u);
    EXPECT_EQ(forSale.banner->getText().toStdString(), "You are visiting a land");
    ASSERT_TRUE(forSale.priceLabel && forSale.buyButton);
    EXPECT_EQ(forSale.priceLabel->getText().toStdString(), "This land is for sale: 1500");
    // The y axis points down, so a greater y puts the button below the price.
    EXPECT_GT(forSale.buyButton->getPosition().y, forSale.priceLabel->getPosition().y);
    // Emits the signal directly, without a mouse event. Comparing the whole list also shows that
    // buy ran once and market did not run.
    forSale.buyButton->onClick.emit(forSale.buyButton.get(), gui::Vector2f(1, 1));
    EXPECT_EQ(m_clicked, std::vector<std::string>{"buy"});
}

TEST_F(BaseHudTest, the_chat_badge_shows_the_unseen_count) {
    BaseHud hud = build(std::nullopt, std::nullopt);
    EXPECT_FALSE(hud.chatBadge->isVisible());
    EXPECT_FALSE(hud.successBadge->isVisible());
    // Zero comes last, so the badge has to hide again after it has been shown.
    const struct {
        std::uint32_t n;
        bool visible;
    } cases[] = {{7, true}, {30, true}, {0, false}};
    for (const auto& c : cases) {
        hud.setUnseenChat(c.n);
        EXPECT_EQ(hud.chatBadge->isVisible(), c.visible) << c.n;
    }
}

TEST_F(BaseHudTest, a_resize_moves_every_widget_through_its_layout) {
    const BaseHud hud = build(std::nullopt, std::nullopt);
    const auto storage = hud.group->get("btnCloudStorage");
    // 81 is half of the 162 side, and the margins 80 and 45 are 5% of the width and of the height.
    EXPECT_NEAR(storage->getPosition().x, 1600.f - 81.f - 80.f, 0.01f);
    EXPECT_NEAR(storage->getPosition().y, 900.f - 81.f - 45.f, 0.01f);
    m_gui.setSize({800, 1000});
    // min(800, 1000) * 0.18 = 144.
    EXPECT_NEAR(storage->getSize().x, 144.f, 0.01f);
    // The same widget is read without a new build: half of 144 is 72, and the 5% margins are now
    // 40 and 50.
    EXPECT_NEAR(storage->getPosition().x, 800.f - 72.f - 40.f, 0.01f);
    EXPECT_NEAR(storage->getPosition().y, 1000.f - 72.f - 50.f, 0.01f);
}

} // namespace
