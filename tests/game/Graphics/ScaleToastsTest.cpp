// Screen scale, toasts and the loading icon.
#include "gui/GuiTestSupport.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"

#include <gui/RecordingRenderTarget.hpp>
#include <gui/RichTextLabel.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace {

using gui_support::GlobalGuiState;

class GuiScaleToastsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        m_manager.getGui().setSize({1280, 720});
        // Drawing must not move the clock, so that time passes only where a test says so.
        m_manager.getGui().setDrawingUpdatesTime(false);
        m_manager.loadEssentials();
        // 96 dpi is the density with scale factor 1, so every test starts from the same scale.
        m_manager.applyScaleForDpi(96);
        // The hook runs inside the broadcast call, so the group size it records tells whether the
        // toast was already there when its sound started.
        SoundManager::setPlayHook([this](SoundEnum sound) {
            m_sounds.push_back(sound);
            m_groupSizeAtSound.push_back(group()->getWidgets().size());
        });
    }
    // The hook captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { SoundManager::setPlayHook({}); }

    gui::Group::Ptr group() const { return m_manager.getWidget<gui::Group>("groupToasts"); }
    SpriteSheetWidget::Ptr icon() const { return group()->get<SpriteSheetWidget>("iconLoading"); }
    // The toast panels, oldest first.
    std::vector<gui::Widget::Ptr> toasts() const {
        // The loading icon lives in the same group as the toasts and has to be filtered out.
        std::vector<gui::Widget::Ptr> panels;
        for (const auto& w : group()->getWidgets())
            if (w != icon())
                panels.push_back(w);
        return panels;
    }
    // Advances both clocks as one game frame would: updateTime for the widgets, updateRPS for the
    // toast countdown and the icon.
    void frame(sf::Time elapsed) {
        m_manager.getGui().updateTime(elapsed);
        m_manager.updateRPS(sf::Time::Zero, elapsed);
    }

    // Declared before the manager, so it is built first and destroyed last.
    GlobalGuiState m_state;
    GuiManager m_manager;
    std::vector<SoundEnum> m_sounds;
    std::vector<std::size_t> m_groupSizeAtSound;
};

TEST_F(GuiScaleToastsTest, DensityTable) {
    struct Case {
        int dpi;
        unsigned int textSize;
        float outline;
        float scale;
    };
    // The scale is 1 + (dpi - 96) / 354. Text size is 18 times the scale, rounded down and at
    // least 1: 192 dpi gives 22.88, so 22. The outline is the scale rounded down and at least 0,
    // so 273 dpi with 1.5 still gives 1.
    const Case cases[] = {
        {95, 17, 0, 1.f - 1.f / 354.f},
        {96, 18, 1, 1.f},
        {192, 22, 1, 1.f + 96.f / 354.f},
        {273, 27, 1, 1.5f},
        {450, 36, 2, 2.f},
        {0, 13, 0, 1.f - 96.f / 354.f},
        {-10000, 1, 0, 1.f - 10096.f / 354.f},
    };
    // The same manager takes all the densities in turn, so each result must come from the base
    // values and not from the previous scale.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        m_manager.applyScaleForDpi(c.dpi);
        EXPECT_FLOAT_EQ(m_manager.getScaleFactor(), c.scale);
        EXPECT_EQ(gui::getGlobalTextSize(), c.textSize);
        EXPECT_EQ(m_manager.getTheme().getRenderer("LabelOutline")->getProperty("TextOutlineThickness").getNumber(),
                  c.outline);
        for (const char* section :
             {"ScrollablePanel", "ScrollablePanelBorderLight", "ScrollablePanelBorder", "MyScrollablePanel"})
            EXPECT_FLOAT_EQ(m_manager.getTheme().getRenderer(section)->getProperty("ScrollbarWidth").getNumber(),
                            16.f * c.scale)
                << section;
    }
}

TEST_F(GuiScaleToastsTest, ToastsStackAndMoveUpWhenTheFirstExpires) {
    m_manager.broadcastAnnounce("first");
    frame(sf::seconds(1));
    m_manager.broadcastError("second");
    frame(sf::milliseconds(500));
    m_manager.broadcastError("third");
    // Now at 2 s: the toasts are 2 s, 1 s and 0.5 s old.
    frame(sf::milliseconds(500));
    auto t = toasts();
    ASSERT_EQ(t.size(), 3u);
    // Half of the 1280 pixel width; the first toast starts at 2 % of the height, 14.4 pixels down.
    EXPECT_FLOAT_EQ(t[0]->getPosition().x, 640.f);
    EXPECT_FLOAT_EQ(t[0]->getPosition().y, 720.f * 0.02f);
    EXPECT_GT(t[0]->getSize().y, 0.f);
    EXPECT_FLOAT_EQ(t[1]->getPosition().y, t[0]->getPosition().y + t[0]->getSize().y + 20.f);
    EXPECT_FLOAT_EQ(t[2]->getPosition().y, t[1]->getPosition().y + t[1]->getSize().y + 20.f);
    // The panel follows its label.
    const auto label = std::dynamic_pointer_cast<gui::Container>(t[0])->get("labelToast");
    ASSERT_NE(label, nullptr);
    // The label's size plus a margin that grows with it: a quarter more in width, half more in
    // height.
    EXPECT_FLOAT_EQ(t[0]->getSize().x, label->getSize().x * 1.25f);
    EXPECT_FLOAT_EQ(t[0]->getSize().y, label->getSize().y * 1.5f);

    frame(sf::seconds(2)); // the first has had its 4 s
    t = toasts();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_FLOAT_EQ(t[0]->getPosition().y, 720.f * 0.02f);
    EXPECT_FLOAT_EQ(t[1]->getPosition().y, t[0]->getPosition().y + t[0]->getSize().y + 20.f);

    // The second and third expire in one frame.
    frame(sf::milliseconds(1500));
    // The second is 4.5 s old and the third exactly 4 s, so a toast goes as soon as its age
    // reaches the limit.
    EXPECT_EQ(toasts().size(), 0u);
}

TEST_F(GuiScaleToastsTest, TwoExpiringInOneFrameLetTheThirdMoveUp) {
    m_manager.broadcastAnnounce("a");
    m_manager.broadcastAnnounce("b");
    frame(sf::seconds(1));
    m_manager.broadcastAnnounce("c");
    // The first two reach 4 s together while the third is at 3 s. Removing one must not make the
    // loop pass over the next, and the survivor has to take the top place.
    frame(sf::seconds(3));
    const auto t = toasts();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FLOAT_EQ(t[0]->getPosition().y, 720.f * 0.02f);
}

TEST_F(GuiScaleToastsTest, LongFrameRemovesEveryToast) {
    for (int i = 0; i < 5; ++i)
        m_manager.broadcastError("e");
    frame(sf::seconds(4));
    EXPECT_TRUE(toasts().empty());
}

TEST_F(GuiScaleToastsTest, SoundsPlayAfterTheToastIsAdded) {
    m_manager.broadcastError("no");
    m_manager.broadcastAnnounce("yes");
    EXPECT_EQ(m_sounds, (std::vector<SoundEnum>{SoundEnum::S_ERROR, SoundEnum::SUCCESS}));
    // The icon, then one more toast at each sound.
    EXPECT_EQ(m_groupSizeAtSound, (std::vector<std::size_t>{2, 3}));
}

TEST_F(GuiScaleToastsTest, ToastsSurviveClearAndStayAboveEveryLayer) {
    m_manager.broadcastAnnounce("kept");
    m_manager.addLayer(gui::Panel::create(), true, false, true);
    m_manager.addLayer(gui::Panel::create(), false, true, false, "", true);
    // The last widget is the front one, so the group has to be moved back to the end whenever a
    // layer is added.
    EXPECT_EQ(m_manager.getGui().getWidgets().back(), group());
    m_manager.clear();
    // Only the toast group is left at the top level; both layers are gone.
    ASSERT_EQ(m_manager.getGui().getWidgets().size(), 1u);
    EXPECT_EQ(toasts().size(), 1u);
    // Frames of a loading do not count down: only updateRPS does.
    m_manager.getGui().updateTime(sf::seconds(10));
    EXPECT_EQ(toasts().size(), 1u);
}

TEST_F(GuiScaleToastsTest, ToastTextIsShownLiterally) {
    // Read as markup, this would give a picture, green text and a decoded ampersand; the checks
    // below look for each of these.
    const gui::String outside = "<img=data/ui/lock.png> <color=#00ff00>green</color> &amp; {}";
    m_manager.broadcastError(outside);
    frame(sf::seconds(1));
    const auto panel = std::dynamic_pointer_cast<gui::Container>(toasts().front());
    const auto label = panel->get<gui::RichTextLabel>("labelToast");
    ASSERT_NE(label, nullptr);
    // Sharing the renderer data of LabelError shows that the toast has the error style.
    EXPECT_EQ(label->getSharedRenderer()->getData(), m_manager.getTheme().getRenderer("LabelError"));

    gui::RecordingRenderTarget target;
    m_manager.getGui().draw(target);
    std::string shown;
    for (const auto& p : target.getPrimitives()) {
        // The loading icon is hidden here, so a sprite could only come from the image tag.
        EXPECT_NE(p.kind, gui::RecordingRenderTarget::Kind::Sprite);
        if (p.kind == gui::RecordingRenderTarget::Kind::Text) {
            shown += p.text.toStdString();
            EXPECT_NE(p.color, gui::Color(0, 255, 0));
        }
    }
    EXPECT_EQ(shown, outside.toStdString());
}

TEST_F(GuiScaleToastsTest, LoadingIconIsAdvancedOnlyByUpdateRPS) {
    ASSERT_NE(icon(), nullptr);
    EXPECT_FALSE(icon()->isVisible());
    EXPECT_EQ(icon()->getSize(), gui::Vector2f(64, 36));
    const sf::Time frameTime = m_manager.getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING)->getTimeEachSheet();

    m_manager.updateRPS(sf::Time::Zero, frameTime * 3.f);
    EXPECT_EQ(icon()->getFrameShown(), 0u); // hidden: no step

    m_manager.setVisibleLoadingIcon(true);
    EXPECT_TRUE(icon()->isVisible());
    m_manager.updateRPS(sf::Time::Zero, frameTime * 2.f);
    EXPECT_EQ(icon()->getFrameShown(), 2u);
    m_manager.getGui().updateTime(frameTime * 5.f);
    gui::RecordingRenderTarget target;
    // Even with drawing allowed to advance the GUI's time, the icon must stay on its frame.
    m_manager.getGui().setDrawingUpdatesTime(true);
    m_manager.getGui().draw(target);
    m_manager.getGui().setDrawingUpdatesTime(false);
    EXPECT_EQ(icon()->getFrameShown(), 2u);

    m_manager.setVisibleLoadingIcon(false);
    m_manager.updateRPS(sf::Time::Zero, frameTime * 2.f);
    m_manager.setVisibleLoadingIcon(true);
    m_manager.updateRPS(sf::Time::Zero, frameTime);
    // Two frame times passed while hidden and one while visible: the animation pauses at 2 and
    // goes on to 3, without restarting or catching up.
    EXPECT_EQ(icon()->getFrameShown(), 3u);
}

TEST(GuiScaleToastsUnloadedTest, NothingBeforeEssentials) {
    GlobalGuiState state;
    GuiManager manager;
    // Without loadEssentials there is no icon or toast group, so these two calls have to cope with
    // their absence.
    manager.setVisibleLoadingIcon(true);
    manager.updateRPS(sf::Time::Zero, sf::seconds(1));
    EXPECT_TRUE(manager.getGui().getWidgets().empty());
    EXPECT_EQ(manager.getScaleFactor(), 1.f);
}

} // namespace
