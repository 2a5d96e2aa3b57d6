// The market's help pages on the headless root: "Sell items" on its one page with the cart below its text, "Price
// explanation" turned both ways, each text wrapping at 94 % of the page's width at once and after a resize.
#include "gui/GuiTestSupport.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/MyScrollablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/PriceExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/SellTutoHelp/SellTutoHelp.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page's arrows (next, then previous), its page label and its scroll area's content.
struct PageView {
    // Walks the page's direct children once and keeps shared pointers to what it finds, so a view
    // shows the scroll area's content as of its construction; after a page turn a new view is
    // needed. The page must hold a scroll panel, because its children are read next.
    explicit PageView(const HelpPanel& page) {
        for (const gui::Widget::Ptr& w : page.getWidgets()) {
            if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                area = sp;
            else if (auto bar = std::dynamic_pointer_cast<gui::Group>(w))
                for (const gui::Widget::Ptr& b : bar->getWidgets()) {
                    if (auto label = std::dynamic_pointer_cast<gui::Label>(b))
                        pageLabel = label;
                    // Arrows are kept in the order of the bar's children, which is what lets the
                    // tests take index 0 as next and index 1 as previous.
                    if (auto arrow = std::dynamic_pointer_cast<ComboButton>(b))
                        arrows.push_back(arrow);
                }
        }
        for (const gui::Widget::Ptr& w : area->getWidgets()) {
            if (auto label = std::dynamic_pointer_cast<gui::Label>(w))
                texts.push_back(label);
            else if (auto picture = std::dynamic_pointer_cast<gui::Picture>(w))
                pictures.push_back(picture);
        }
    }
    // A page with no label or with several gives the marker text instead, so a label left over
    // from the page before fails the comparison with tr().
    std::string text() const { return texts.size() == 1 ? texts[0]->getText().toStdString() : "<not one text>"; }

    MyScrollablePanel::Ptr area;
    gui::Label::Ptr pageLabel;
    std::vector<ComboButton::Ptr> arrows;
    std::vector<gui::Label::Ptr> texts;
    std::vector<gui::Picture::Ptr> pictures;
};

class MarketHelpPages : public ::testing::Test {
protected:
    // The language is loaded before any page is created, since the expected texts come from tr().
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        LanguageManager::loadLanguage("english");
    }
    void TearDown() override { GuiManager::get().clear(); }

    // Built before SetUp and destroyed after TearDown, afresh for each test.
    gui_support::GlobalGuiState state;
};

TEST_F(MarketHelpPages, SellItemsIsOnePageWithTheCartBelowItsText) {
    const auto help = SellTutoHelp::create();
    EXPECT_EQ(help->getWidgetType(), "HelpPanel");
    // The width is set before the view is taken, as the wrap width follows from it: 94 % of 1000
    // is 940.
    help->setSize({1000, 600});
    const PageView view(*help);
    EXPECT_EQ(view.pageLabel->getText(), "1/1");
    // An assertion that stops the test, because the next lines index both arrows.
    ASSERT_EQ(view.arrows.size(), 2u);
    EXPECT_FALSE(view.arrows[0]->isEnabled());
    EXPECT_FALSE(view.arrows[1]->isEnabled());
    EXPECT_EQ(view.text(), tr("_sell_tuto_0"));
    EXPECT_FLOAT_EQ(view.texts[0]->getMaximumTextWidth(), 940.f);
    ASSERT_EQ(view.pictures.size(), 1u);
    const auto& cart = *view.pictures[0];
    // The cart is a square whose side is 15 % of the scroll area's inner width, not of the page's
    // width.
    EXPECT_FLOAT_EQ(cart.getSize().x, 0.15f * view.area->getInnerSize().x);
    EXPECT_FLOAT_EQ(cart.getSize().y, cart.getSize().x);
    EXPECT_GT(cart.getPosition().y, view.texts[0]->getPosition().y + view.texts[0]->getSize().y);
    help->setSize({500, 400});
    // The view's label is the page's own, so it shows the new width without a new view: 94 % of
    // 500 is 470.
    EXPECT_FLOAT_EQ(view.texts[0]->getMaximumTextWidth(), 470.f);
}

TEST_F(MarketHelpPages, PriceExplanationTurnsBothWaysShowingOnlyThePageItIsOn) {
    const auto help = PriceExpl::create();
    EXPECT_EQ(help->getWidgetType(), "HelpPanel");
    help->setSize({800, 400});
    const PageView first(*help);
    ASSERT_EQ(first.arrows.size(), 2u);
    // Both buttons are held outside the views, as the same two serve every page.
    const auto next = first.arrows[0];
    const auto previous = first.arrows[1];
    EXPECT_EQ(first.pageLabel->getText(), "1/2");
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(first.text(), tr("_price_expl_0"));
    EXPECT_FLOAT_EQ(first.texts[0]->getMaximumTextWidth(), 752.f);

    // Fires the button's click signal directly, with no mouse event or position involved.
    next->onClick.emit(next.get(), gui::Vector2f{});
    const PageView second(*help);
    EXPECT_EQ(second.pageLabel->getText(), "2/2");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    // Passes only if the first page's label has left the scroll area, since text() accepts a
    // single label.
    EXPECT_EQ(second.text(), tr("_price_expl_1"));
    EXPECT_FLOAT_EQ(second.texts[0]->getMaximumTextWidth(), 752.f) << "wrapped at once";
    help->setSize({500, 400});
    // The resize reaches the page that is shown now, not just the one the panel was created with.
    EXPECT_FLOAT_EQ(second.texts[0]->getMaximumTextWidth(), 470.f);

    previous->onClick.emit(previous.get(), gui::Vector2f{});
    const PageView back(*help);
    EXPECT_EQ(back.pageLabel->getText(), "1/2");
    EXPECT_EQ(back.text(), tr("_price_expl_0"));
    EXPECT_TRUE(back.pictures.empty());
}

} // namespace
