// The two window bases: close button geometry, "onClose" from the button and Escape, re-entrant closing.
#include "gui/GuiTestSupport.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/TGUI/Widget/CloseableGroup.hpp"
#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/WindowOpening.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/EditBox.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the two window bases with synthetic mouse, key and text events and checks their close
// button and "onClose". The fixture routes played sounds into m_sounds through a hook, so a test
// can compare the exact list a click or key produced. Panels come from one helper with a fixed
// size of 500 by 300, which the expected coordinates and click points are computed from. Events go
// through the shared GuiManager, so a window must be opened on its stack before an event can reach
// it.
class WindowBasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        SoundManager::setPlayHook([this](SoundEnum s) { m_sounds.push_back(s); });
    }
    void TearDown() override {
        // The hook captures this, and the fixture is destroyed after each test, so it must be
        // replaced here or a later sound would write into a dead vector.
        SoundManager::setPlayHook({});
        gui_support::sharedManager();
    }

    static CloseablePanel::Ptr panel(bool borders) {
        auto p = std::make_shared<CloseablePanel>();
        p->setRenderer(GuiManager::get().getTheme().getRenderer("Panel"));
        if (!borders)
            p->getRenderer()->setBorders(0);
        // The size is set after the borders, and the button follows it: its place is a fraction of
        // the panel's inner size.
        p->setSize({500, 300});
        return p;
    }

    std::vector<SoundEnum> m_sounds;
};

ComboButton::Ptr closeButton(const CloseablePanel::Ptr& p) {
    return p->get<ComboButton>("btnClose");
}

TEST_F(WindowBasesTest, CloseButtonGeometry) {
    const auto plain = panel(false);
    const auto button = closeButton(plain);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getOrigin(), gui::Vector2f(1, 0));
    // The origin (1, 0) makes this the button's top right corner: 98 % of 500 is 490 and 2 % of
    // 300 is 6. The button therefore covers x 448 to 490 and y 6 to 48.
    EXPECT_EQ(button->getPosition(), gui::Vector2f(490, 6));
    EXPECT_EQ(button->getSize(), gui::Vector2f(42, 42));
    EXPECT_EQ(button->getSharedRenderer()->getTextureBackground(),
              *GuiManager::get().getTextureTGUI(TextureGUIEnum::CLOSE_BTN));
    EXPECT_TRUE(button->getWidgets().empty());

    // With the theme's 1-pixel borders the corner lies in the inner area.
    const auto themed = panel(true);
    // Adding the button's width of 42 to its left edge gives the right edge. The inner width is
    // 500 - 2 = 498, so the edge lies at 1 + 488.04 = 489.04 instead of 490.
    EXPECT_FLOAT_EQ(closeButton(themed)->getAbsolutePosition().x - themed->getAbsolutePosition().x + 42.f,
                    1.f + 498.f * 0.98f);
    EXPECT_FLOAT_EQ(closeButton(themed)->getAbsolutePosition().y - themed->getAbsolutePosition().y,
                    1.f + 298.f * 0.02f);

    // The scale is read once, when the panel is built.
    GuiManager::get().applyScaleForDpi(273);
    const auto large = panel(false);
    // The manager is shared between tests, so the scale goes back before the checks. The panel
    // built in between keeps 63, which is 1.5 times 42, while the one built earlier stays at 42.
    GuiManager::get().applyScaleForDpi(96);
    EXPECT_EQ(closeButton(large)->getSize(), gui::Vector2f(63, 63));
    EXPECT_EQ(closeButton(plain)->getSize(), gui::Vector2f(42, 42));
    // The width follows the height.
    closeButton(plain)->setHeight(50);
    EXPECT_EQ(closeButton(plain)->getSize(), gui::Vector2f(50, 50));
}

// Each case opens a window with a focused child, sends one action and compares the number of
// "onClose" calls and the sounds. The cases with the signal disabled show that the return sound
// belongs to the button press, not to the signal.
TEST_F(WindowBasesTest, CloseEventsTable) {
    enum Action { ClickButton, Escape, EscapeUnfocused, OtherKey };
    struct Case {
        const char* name;
        Action action;
        bool signalEnabled;
        int closes;
        std::vector<SoundEnum> sounds;
    };
    const Case cases[] = {
        {"close button", ClickButton, true, 1, {SoundEnum::BUTTON_RETURN}},
        {"Escape with the focus", Escape, true, 1, {}},
        // A click beside the window took its focus: Escape still closes the topmost window.
        {"Escape without the focus", EscapeUnfocused, true, 1, {}},
        {"another key", OtherKey, true, 0, {}},
        {"close button, onClose disabled", ClickButton, false, 0, {SoundEnum::BUTTON_RETURN}},
        {"Escape, onClose disabled", Escape, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sounds.clear();
        GuiManager& manager = gui_support::sharedManager();
        const auto p = panel(false);
        p->setPosition({100, 100});
        std::vector<std::string> log;
        const auto child = gui_support::LogWidget::create("child", log, {50, 50}, {20, 100});
        p->add(child);
        // Without centring the window stays at (100, 100), which puts the close button at x 548 to
        // 590 and y 106 to 148. The click at (570, 120) below relies on that.
        openWindow(p, {.centred = false});
        child->setFocused(true);
        if (c.action == EscapeUnfocused)
            p->setFocused(false);
        int closes = 0;
        p->onClose.connect([&] { ++closes; });
        p->onClose.setEnabled(c.signalEnabled);
        switch (c.action) {
            case ClickButton:
                manager.event(gui_support::mouseButton(true, 570, 120));
                manager.event(gui_support::mouseButton(false, 570, 120));
                break;
            case Escape:
            case EscapeUnfocused:
                manager.event(gui_support::key(sf::Keyboard::Escape));
                break;
            case OtherKey:
                manager.event(gui_support::key(sf::Keyboard::A));
                break;
        }
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(m_sounds, c.sounds);
        if (c.action == Escape) {
            // The focused child still receives the Escape key, exactly once, although the window
            // reacts to it too.
            EXPECT_EQ(log, std::vector<std::string>{"child:key" + std::to_string(sf::Keyboard::Escape)});
        }
    }
}

// The opener's "onClose" handler takes the window off the stack and drops the last reference during
// the very event that reached it.
TEST_F(WindowBasesTest, ClosingReleasesTheWindowDuringItsOwnEvent) {
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Escape" : "click");
        GuiManager& manager = gui_support::sharedManager();
        std::weak_ptr<CloseablePanel> weak;
        {
            // The local pointer ends with this block, so the stack is left as the owner and the
            // weak pointer can tell when the window is destroyed.
            auto p = panel(false);
            weak = p;
            openWindow(p, p->onClose, {.centred = false});
        }
        ASSERT_FALSE(weak.expired());
        if (byKey) {
            manager.event(gui_support::key(sf::Keyboard::Escape));
        } else {
            // The window was not moved, so its button covers x 448 to 490 and y 6 to 48 and this
            // point hits it. The release event is sent as well, since a click needs both.
            manager.event(gui_support::mouseButton(true, 470, 20));
            manager.event(gui_support::mouseButton(false, 470, 20));
        }
        EXPECT_TRUE(weak.expired());
        EXPECT_EQ(manager.getGui().getWidgets().size(), 1u); // the toast group
    }
}

// The group fills the 1280 by 720 view and must not swallow keys meant for its child. Typing a and
// b, erasing one character and typing c leaves "ac" without a close; Escape then closes once, even
// with the edit box focused.
TEST_F(WindowBasesTest, GroupClosesOnEscapeAndPassesEveryKeyToItsEditBox) {
    GuiManager& manager = gui_support::sharedManager();
    auto group = CloseableGroup::create({"100%", "100%"});
    auto edit = gui::EditBox::create();
    edit->setSize({200, 30});
    group->add(edit);
    openWindow(group, {.centred = false});
    EXPECT_EQ(group->getSize(), gui::Vector2f(1280, 720));
    edit->setFocused(true);
    int closes = 0;
    group->getSignal("onClose").connect([&] { ++closes; });
    manager.event(gui_support::text(U'a'));
    manager.event(gui_support::text(U'b'));
    manager.event(gui_support::key(sf::Keyboard::BackSpace));
    manager.event(gui_support::text(U'c'));
    EXPECT_EQ(edit->getText(), "ac");
    EXPECT_EQ(closes, 0);
    manager.event(gui_support::key(sf::Keyboard::Escape));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(group->getWidgetType(), "CloseableGroup");
}

} // namespace
