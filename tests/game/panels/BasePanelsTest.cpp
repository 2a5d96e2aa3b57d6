// The titled bases: title and scroll area geometry at two sizes, the title's fixed text size, the page counter.
#include "gui/GuiTestSupport.hpp"
#include "Graphics/TGUI/Widget/Panel/TitleScrollPanel.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/Global.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Opens the protected members to the test.
class ProbeTitleScroll : public TitleScrollPanel {
public:
    ProbeTitleScroll() : TitleScrollPanel("Title") {}
    using TitleScrollPanel::m_sp;
    using TitleScrollPanel::m_title;
};

// Records the pages that get loaded. Because loadPage is virtual, a load started by an arrow's
// handler lands in the record just like one the test asks for directly.
class ProbeHelp : public HelpPanel {
public:
    explicit ProbeHelp(unsigned int totalPage) : HelpPanel("Help", totalPage) {}
    void loadPage(unsigned int page) override {
        // The base runs first, so a page enters the record once the base has finished loading it.
        HelpPanel::loadPage(page);
        loads.push_back(page);
    }
    using HelpPanel::m_arrowNext;
    using HelpPanel::m_arrowPrevious;
    using HelpPanel::m_currentPage;
    using HelpPanel::m_labelPage;
    using HelpPanel::m_sp;
    using HelpPanel::m_title;
    // The page counter test empties this before a step and compares it afterwards, so there it
    // holds the loads of a single step, in order.
    std::vector<unsigned int> loads;
};

// A titled window of its own type, as the game's windows make it.
class ProbeTitled : public TitleScrollPanel {
public:
    ProbeTitled() : TitleScrollPanel("Chat", "ChatPanel") {}
    using TitleScrollPanel::m_sp;
    using TitleScrollPanel::m_title;
};

class BasePanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
    }
    void TearDown() override { gui_support::sharedManager(); }

    // Without the theme's 1-pixel borders, so that percentages resolve on the whole size.
    template <typename T, typename... Args> static std::shared_ptr<T> make(Args... args) {
        auto p = std::make_shared<T>(args...);
        p->getRenderer()->setBorders(0);
        // This size gives round figures: the margin is 2 % of 600 = 12, and the next arrow sits at
        // 98 % of 1000 = 980.
        p->setSize({1000, 600});
        return p;
    }

    // As a member it is built before SetUp runs and destroyed after TearDown has returned.
    gui_support::GlobalGuiState m_state;
};

// Lower edge in the parent's coordinates. A position is that of the origin point, so the part
// above the origin is taken off before the height is added: y 300, origin 0.5 and height 48 give
// 300 - 24 + 48 = 324. Rotation and scale are not considered.
float bottom(const gui::Widget& w) {
    return w.getPosition().y - w.getOrigin().y * w.getSize().y + w.getSize().y;
}

TEST_F(BasePanelsTest, TitleAndScrollAreaFollowTheSize) {
    const auto plain = make<ProbeTitleScroll>();
    const auto help = make<ProbeHelp>(3u);
    // The exact sums below rest on zero borders, so this checks that make's setting has reached
    // the renderer.
    EXPECT_EQ(plain->getSharedRenderer()->getBorders(), gui::Outline(0));
    // The same two panels are resized in place, so the second round shows that the layout follows
    // a later size change and is not merely right at construction.
    for (const gui::Vector2f size : {gui::Vector2f{1000, 600}, gui::Vector2f{800, 500}}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        plain->setSize(size);
        help->setSize(size);
        // The margin depends on the height alone: 12 at 600 and 10 at 500.
        const float margin = 0.02f * size.y;
        // Both panels must share this upper layout; their lower ends differ and are checked after
        // the loop.
        for (const auto& [title, sp] : {std::pair{plain->m_title, plain->m_sp}, std::pair{help->m_title, help->m_sp}}) {
            EXPECT_EQ(title->getOrigin(), gui::Vector2f(0.5f, 0));
            EXPECT_FLOAT_EQ(title->getPosition().x, size.x / 2);
            EXPECT_FLOAT_EQ(title->getPosition().y, margin);
            EXPECT_GT(title->getSize().y, 0);
            EXPECT_FLOAT_EQ(sp->getPosition().x, 0);
            EXPECT_FLOAT_EQ(sp->getSize().x, size.x);
            EXPECT_FLOAT_EQ(sp->getPosition().y, bottom(*title) + margin);
        }
        // Without a page bar the scroll area runs down to the panel's lower edge.
        EXPECT_FLOAT_EQ(bottom(*plain->m_sp), size.y);

        // The bar is the bottom tenth; the scroll area ends three margins above it.
        const auto* bar = help->m_arrowNext->getParent();
        // Stops the test here on a null parent, since the following lines dereference it.
        ASSERT_NE(bar, nullptr);
        EXPECT_FLOAT_EQ(bar->getPosition().y, 0.9f * size.y);
        EXPECT_FLOAT_EQ(bar->getSize().y, 0.1f * size.y);
        // At 800 x 500 the bar starts at 450 and the margin is 10, so the scroll area ends at 420.
        EXPECT_FLOAT_EQ(bottom(*help->m_sp), 0.9f * size.y - 3 * margin);
        EXPECT_EQ(help->m_arrowPrevious->getParent(), bar);
        EXPECT_EQ(help->m_labelPage->getParent(), bar);
    }
    // The figures of a 1000 x 600 panel.
    plain->setSize({1000, 600});
    // The loop leaves both panels at 800 x 500, so they are set back first. The literals then
    // check the result without going through the formulas used above.
    help->setSize({1000, 600});
    EXPECT_FLOAT_EQ(plain->m_title->getPosition().y, 12);
    EXPECT_FLOAT_EQ(plain->m_sp->getPosition().y, bottom(*plain->m_title) + 12);
    EXPECT_FLOAT_EQ(bottom(*plain->m_sp), 600);
    EXPECT_FLOAT_EQ(help->m_arrowNext->getParent()->getPosition().y, 540);
    EXPECT_FLOAT_EQ(help->m_arrowNext->getParent()->getSize().y, 60);
    // The bar's top at 540 less three margins of 12.
    EXPECT_FLOAT_EQ(bottom(*help->m_sp), 504);
}

TEST_F(BasePanelsTest, ArrowsFaceEachOtherAtTheBarEnds) {
    const auto help = make<ProbeHelp>(3u);
    const auto& bar = *help->m_arrowNext->getParent();
    // An origin at half the arrow's height, placed at half the bar's height, centres it
    // vertically: in a bar of 60 the arrow is 57.6 high with its origin at 30.
    for (const auto& arrow : {help->m_arrowNext, help->m_arrowPrevious}) {
        EXPECT_EQ(arrow->getOrigin(), gui::Vector2f(0, 0.5f));
        EXPECT_FLOAT_EQ(arrow->getSize().y, 0.96f * bar.getSize().y);
        EXPECT_FLOAT_EQ(arrow->getPosition().y, bar.getSize().y / 2);
    }
    EXPECT_FLOAT_EQ(help->m_arrowPrevious->getPosition().x, 20);
    EXPECT_FLOAT_EQ(help->m_arrowPrevious->getRotation(), 0);
    // Turned about its origin, the next arrow extends to the left of 98 %.
    EXPECT_FLOAT_EQ(help->m_arrowNext->getPosition().x, 980);
    // The origin is the middle of the left edge, so a half turn keeps the arrow at the same height
    // and swings its body to the other side of that point.
    EXPECT_FLOAT_EQ(help->m_arrowNext->getRotation(), 180);
    EXPECT_EQ(help->m_arrowNext->getSize(), help->m_arrowPrevious->getSize());
    const auto arrowTexture = GuiManager::get().getTextureTGUI(TextureGUIEnum::BACK_ARROW)->getImageSize();
    // The arrow keeps its texture's proportions. The casts matter: dividing the integer sizes
    // would drop the fraction.
    EXPECT_NEAR(help->m_arrowNext->getSize().x / help->m_arrowNext->getSize().y,
                static_cast<float>(arrowTexture.x) / static_cast<float>(arrowTexture.y), 1e-4);
}

TEST_F(BasePanelsTest, TitleTextSizeIsFixedWhenBuilt) {
    // The title takes twice the global text size at the moment it is built, here 2 * 18 = 36.
    gui::setGlobalTextSize(18);
    const auto before = make<ProbeTitleScroll>();
    EXPECT_EQ(before->m_title->getTextSize(), 36u);
    // This raises the global text size to 22, as the last two checks show together. The title
    // built earlier must keep its 36, while one built afterwards gets 44.
    GuiManager::get().applyScaleForDpi(192);
    EXPECT_EQ(before->m_title->getTextSize(), 36u);
    const auto after = make<ProbeTitleScroll>();
    EXPECT_EQ(after->m_title->getTextSize(), 2 * gui::getGlobalTextSize());
    EXPECT_EQ(after->m_title->getTextSize(), 44u);
}

TEST_F(BasePanelsTest, PageCounterTable) {
    // The clicks go through the gui at a pixel, so a disabled arrow ignores them. The emits fire
    // the arrow's signal directly and reach the handler even when the arrow is disabled.
    enum Action { Load1, ClickNext, ClickPrevious, EmitNext, EmitPrevious };
    struct Step {
        Action action;
        const char* label;
        bool previousEnabled;
        bool nextEnabled;
        // The page the step loaded, 0 for none.
        unsigned int loaded;
    };
    // The steps run in order on one panel, so a step starts from the page its predecessor left.
    struct Case {
        const char* name;
        unsigned int totalPage;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"one page",
         1,
         {{Load1, "1/1", false, false, 1},
          {ClickNext, "1/1", false, false, 0},
          {ClickPrevious, "1/1", false, false, 0}}},
        {"two pages",
         2,
         {{Load1, "1/2", false, true, 1},
          {ClickNext, "2/2", true, false, 2},
          {ClickNext, "2/2", true, false, 0},
          {ClickPrevious, "1/2", false, true, 1}}},
        // A handler run at an end reloads the page it is on.
        {"handlers at the ends",
         3,
         {{Load1, "1/3", false, true, 1},
          {EmitPrevious, "1/3", false, true, 1},
          {ClickNext, "2/3", true, true, 2},
          {ClickNext, "3/3", true, false, 3},
          {EmitNext, "3/3", true, false, 3},
          {ClickPrevious, "2/3", true, true, 2}}},
    };
    auto& gui = GuiManager::get().getGui();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto help = make<ProbeHelp>(c.totalPage);
        // Away from the corner, so a click hits only if the panel's own offset is counted in.
        help->setPosition({140, 60});
        gui.add(help);
        // Before the first page: "0/0", both arrows enabled, no page.
        EXPECT_EQ(help->m_labelPage->getText(), "0/0");
        // Must be checked before the steps: loading page 1 of 1 already disables both arrows.
        EXPECT_TRUE(help->m_arrowNext->isEnabled());
        EXPECT_TRUE(help->m_arrowPrevious->isEnabled());
        EXPECT_EQ(help->m_currentPage, 0u);

        // Finds the pixel to click from the arrow's origin point. No vertical shift is needed
        // because the origin lies at half the height; sideways the shift is half the width, its
        // sign depending on the rotation.
        const auto centre = [](const ComboButton::Ptr& arrow) {
            const auto& bar = *arrow->getParent();
            // The next arrow lies left of its origin, the previous one right of it.
            const float dx = arrow->getRotation() == 0 ? arrow->getSize().x / 2 : -arrow->getSize().x / 2;
            const gui::Vector2f p = bar.getAbsolutePosition() + arrow->getPosition() + gui::Vector2f{dx, 0};
            return std::pair{static_cast<int>(p.x), static_cast<int>(p.y)};
        };
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(i);
            help->loads.clear();
            switch (s.action) {
                case Load1:
                    help->loadPage(1);
                    break;
                case ClickNext:
                case ClickPrevious: {
                    const auto [x, y] = centre(s.action == ClickNext ? help->m_arrowNext : help->m_arrowPrevious);
                    // At an end this expects nothing: on "2/2" a further click on the next arrow
                    // leaves the label as it is and loads no page.
                    gui_support::click(gui, x, y);
                    break;
                }
                case EmitNext:
                    help->m_arrowNext->onClick.emit(help->m_arrowNext.get(), {});
                    break;
                case EmitPrevious:
                    help->m_arrowPrevious->onClick.emit(help->m_arrowPrevious.get(), {});
                    break;
            }
            EXPECT_EQ(help->m_labelPage->getText(), s.label);
            EXPECT_EQ(help->m_arrowPrevious->isEnabled(), s.previousEnabled);
            EXPECT_EQ(help->m_arrowNext->isEnabled(), s.nextEnabled);
            // Comparing the whole list also catches a page loaded twice in one step. A 0 in the
            // table stands for an empty list.
            EXPECT_EQ(help->loads, s.loaded ? std::vector<unsigned int>{s.loaded} : std::vector<unsigned int>{});
        }
        // The gui is shared between the cases, and the next panel goes to the same place.
        gui.remove(help);
    }
}

// A derived window keeps its type name and title, with the base's title and scroll area.
TEST_F(BasePanelsTest, ATitledWindowKeepsItsTypeAndTitle) {
    const auto titled = make<ProbeTitled>();
    // The type name comes from the second constructor argument, the title text from the first.
    EXPECT_EQ(titled->getWidgetType(), "ChatPanel");
    EXPECT_EQ(titled->m_title->getText(), "Chat");
    EXPECT_EQ(titled->m_title->getTextSize(), 2 * gui::getGlobalTextSize());
    // No child goes by the name "title", so the checks below find the title by its pointer among
    // the direct children.
    EXPECT_EQ(titled->get("title"), nullptr);
    const std::vector<gui::Widget::Ptr>& children = titled->getWidgets();
    EXPECT_NE(std::find(children.begin(), children.end(), titled->m_title), children.end());
    EXPECT_NE(std::find(children.begin(), children.end(), titled->m_sp), children.end());
    EXPECT_FLOAT_EQ(bottom(*titled->m_sp), 600);
}

} // namespace
