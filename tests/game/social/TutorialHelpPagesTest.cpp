// The tutorial's help pages and the welcome panel on the headless root: the pages' arrows and texts, the announce of
// "The beginning", and the animation of "Collect items" with a scripted decoder (first and later openings, page
// turns while it decodes, a window dropped mid-decoding, a broken GIF).
#include "gui/GifDecodeLatch.hpp"
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include "Core/LanguageManager.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/ComboButton.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/TGUI/Widget/Panel/MoveItemsTutoHelp/MoveItemsTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Panel/StartTutoHelp/StartTutoHelp.hpp"
#include "Graphics/TGUI/Widget/Panel/Welcome/WelcomePanel.hpp"
#include "Graphics/TGUI/Widget/SpriteSheetWidget.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Utils/Logging.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>
#include <gui/RadioButton.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using gui_support::GifDecodeLatch;

// What a help page shows: its close button, arrows and page label, and its scroll area's content.
struct PageView {
    // Sorts a page's widgets by their type into the fields below. The pointers stay live, but
    // `texts`, `pictures` and the lists are fixed at construction, so a test builds a new view
    // after a page turn or a frame. The scroll area is tried before the group, so it can't be
    // mistaken for the arrow bar should it be a group as well.
    explicit PageView(const HelpPanel& page) {
        for (const gui::Widget::Ptr& w : page.getWidgets()) {
            if (auto button = std::dynamic_pointer_cast<ComboButton>(w))
                close = button;
            else if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                area = sp;
            else if (auto bar = std::dynamic_pointer_cast<gui::Group>(w))
                for (const gui::Widget::Ptr& b : bar->getWidgets()) {
                    if (auto label = std::dynamic_pointer_cast<gui::Label>(b))
                        pageLabel = label;
                    if (auto arrow = std::dynamic_pointer_cast<ComboButton>(b))
                        arrows.push_back(arrow);
                }
        }
        // The page must have its scroll area among its direct children, as `area` is used without
        // a check.
        for (const gui::Widget::Ptr& w : area->getWidgets()) {
            if (auto label = std::dynamic_pointer_cast<gui::Label>(w)) {
                // Text and label are pushed together, so `texts[i]` is what `labels[i]` showed
                // when the view was built.
                texts.push_back(label->getText().toStdString());
                labels.push_back(label);
            } else if (auto gif = std::dynamic_pointer_cast<SpriteSheetWidget>(w))
                animations.push_back(gif);
            else if (std::dynamic_pointer_cast<gui::Picture>(w))
                ++pictures;
            else if (auto button = std::dynamic_pointer_cast<ComboButton>(w))
                buttons.push_back(button);
        }
    }

    ComboButton::Ptr close;
    MyScrollablePanel::Ptr area;
    gui::Label::Ptr pageLabel;
    // Next, then previous.
    std::vector<ComboButton::Ptr> arrows;
    std::vector<std::string> texts;
    // The labels behind `texts`, top to bottom.
    std::vector<gui::Label::Ptr> labels;
    std::vector<SpriteSheetWidget::Ptr> animations;
    int pictures = 0;
    std::vector<ComboButton::Ptr> buttons;
};

// Advances the page by one frame of 16 ms, which is when it picks up a finished decoding. The
// tests read the result as "something changed": true in the frame that collects a result or a
// failure, false while there is nothing to collect.
bool frame(gui::Widget& page) {
    return page.updateTime(gui::Duration(sf::milliseconds(16)));
}

// Reads the capture afresh at each call and keeps the Error level, so a test can call it again
// after another frame to see whether a line was repeated, undisturbed by lines of other levels.
std::vector<std::string> errors(const Logging::Capture& capture) {
    std::vector<std::string> lines;
    for (const Logging::Record& r : capture.records())
        if (r.level == Logging::Level::Error)
            lines.push_back(r.message);
    return lines;
}

// The texts of the toasts on the root, oldest first.
std::vector<std::string> toastTexts() {
    std::vector<std::string> texts;
    // The toast group must already be on the root, as the result of the lookup is used without a
    // check.
    const auto group = GuiManager::get().getWidget<gui::Group>("groupToasts");
    for (const gui::Widget::Ptr& w : group->getWidgets())
        if (auto panel = std::dynamic_pointer_cast<gui::Panel>(w))
            for (const gui::Widget::Ptr& l : panel->getWidgets())
                if (auto label = std::dynamic_pointer_cast<gui::Label>(l))
                    texts.push_back(label->getText().toStdString());
    return texts;
}

// The size of one sprite of the loading sheet. The loading icon and the decoded animation are both
// SpriteSheetWidgets, so their size is what tells them apart.
gui::Vector2f loadingIconSize() {
    const gui::Vector2u frame = GuiManager::get().getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING)->getSizeOneSprite();
    return {static_cast<float>(frame.x), static_cast<float>(frame.y)};
}

// Each test starts with the help animations reset and a latch of its own, so the number of
// decodings can be counted from 1. Members are destroyed in reverse order, so the latch goes
// before `state`.
class TutorialHelpPages : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        LanguageManager::loadLanguage("english");
        resetHelpAnimationsForTests();
        // The hook holds `this`, so TearDown has to remove it before the fixture is destroyed.
        SoundManager::setPlayHook([this](SoundEnum s) { sounds.push_back(s); });
    }
    // The latch is released before the GUI is cleared, so that no decoding stays held once its
    // page has gone. Tests that released it already simply do so twice.
    void TearDown() override {
        SoundManager::setPlayHook({});
        latch.release();
        GuiManager::get().clear();
        resetHelpAnimationsForTests();
    }

    // The page is sized but not put on the root, so the returned pointer is its only visible owner
    // and its frames are driven by hand with frame().
    template <class Page> std::shared_ptr<Page> page() {
        auto p = Page::create();
        p->setSize({1000, 600});
        return p;
    }

    // The close button stays disabled as long as the animation is being decoded. A failed ASSERT
    // leaves this helper but not the test that called it.
    static void expectLoading(const PageView& view) {
        ASSERT_EQ(view.animations.size(), 1u);
        EXPECT_FLOAT_EQ(view.animations[0]->getSize().x, loadingIconSize().x);
        EXPECT_FALSE(view.close->isEnabled());
    }
    static void expectAnimation(const PageView& view) {
        ASSERT_EQ(view.animations.size(), 1u);
        const auto& gif = view.animations[0];
        // The animation takes 85 % of the scroll area's inner width and keeps the proportions of
        // one GIF frame: an inner width of 900 gives 765, and a frame of 400 x 200 would then be
        // 382.5 high.
        EXPECT_FLOAT_EQ(gif->getSize().x, 0.85f * view.area->getInnerSize().x);
        // Loaded at the first call and kept for the whole run, as a copied size rather than a
        // sheet. This load doesn't go through the latch's count: tests still expect calls() to be
        // 1 after it.
        static const gui::Vector2u one = SpriteSheetTGUI::loadFromGIF(MoveItemsTutoHelp::gifPath)->getSizeOneSprite();
        EXPECT_FLOAT_EQ(gif->getSize().y, gif->getSize().x * static_cast<float>(one.y) / static_cast<float>(one.x));
        EXPECT_TRUE(view.close->isEnabled());
    }

    gui_support::GlobalGuiState state;
    GifDecodeLatch latch;
    std::vector<SoundEnum> sounds;
};

TEST_F(TutorialHelpPages, PagesTurnWithTheirArrowsAndShowTheirText) {
    struct Case {
        const char* name;
        std::function<HelpPanel::Ptr()> make;
        std::vector<std::string> page1;
        std::vector<std::string> page2;
    };
    // Released before a page exists, so the decoding of "Collect items" isn't held up. This test
    // looks at texts and arrows and makes no claim about the animation.
    latch.release();
    const std::vector<Case> cases{
        {"The beginning", [] { return StartTutoHelp::create(); }, {tr("_start_tuto_0")}, {tr("_start_tuto_1")}},
        {"Collect items",
         [] { return MoveItemsTutoHelp::create(); },
         {tr("_move_items_tuto_0")},
         {tr("_move_items_tuto_1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto help = c.make();
        help->setSize({1000, 600});
        PageView first(*help);
        // The same two arrow widgets are checked again after the turn, so a page has to keep them
        // and switch their enabled state rather than build new ones.
        const auto arrows = first.arrows;
        ASSERT_EQ(arrows.size(), 2u);
        EXPECT_EQ(first.texts, c.page1);
        EXPECT_EQ(first.pageLabel->getText(), "1/2");
        EXPECT_TRUE(arrows[0]->isEnabled());
        EXPECT_FALSE(arrows[1]->isEnabled());
        // The text wraps at 94 % of the page's width, at once.
        ASSERT_FALSE(first.labels.empty());
        const auto text = first.labels.front();
        EXPECT_FLOAT_EQ(text->getMaximumTextWidth(), 940.f);

        // The page isn't on the root, where a simulated mouse click would have to go, so the
        // signal is emitted directly.
        arrows[0]->onClick.emit(arrows[0].get(), gui::Vector2f{});
        PageView second(*help);
        EXPECT_EQ(second.texts, c.page2) << "the scroll area holds the second page only";
        EXPECT_EQ(second.pageLabel->getText(), "2/2");
        EXPECT_FALSE(arrows[0]->isEnabled());
        EXPECT_TRUE(arrows[1]->isEnabled());
        // `second` was built before this resize, so its label must be wrapped anew in place: 0.94
        // * 500 = 470.
        help->setSize({500, 600});
        ASSERT_FALSE(second.labels.empty());
        const auto text2 = second.labels.front();
        EXPECT_FLOAT_EQ(text2->getMaximumTextWidth(), 470.f);
    }
}

TEST_F(TutorialHelpPages, TheBeginningsButtonAnnouncesAndChangesNothingElse) {
    const auto help = page<StartTutoHelp>();
    // Opened as a real window this time, because the click below goes through the root to the
    // button's absolute centre.
    openWindow(help, help->onClose, {});
    EXPECT_TRUE(PageView(*help).buttons.empty());
    help->loadPage(2);
    PageView view(*help);
    ASSERT_EQ(view.buttons.size(), 1u);
    // Keeps the widget pointers, so the later comparison fails on a rebuilt page even if it looks
    // the same.
    const auto widgetsBefore = view.area->getWidgets();
    const auto before = toastTexts();
    gui_support::click(GuiManager::get().getGui(),
                       static_cast<int>(view.buttons[0]->getAbsolutePosition().x + view.buttons[0]->getSize().x / 2),
                       static_cast<int>(view.buttons[0]->getAbsolutePosition().y + view.buttons[0]->getSize().y / 2));
    auto after = toastTexts();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), tr("You got the idea, now get to work !"));
    EXPECT_EQ(view.area->getWidgets(), widgetsBefore);
    EXPECT_EQ(view.pageLabel->getText(), "2/2");
}

TEST_F(TutorialHelpPages, TheFirstCollectItemsWaitsForItsAnimationAndLaterOnesShowItAtOnce) {
    const auto help = page<MoveItemsTutoHelp>();
    // Blocks until the worker has entered the decoder. The checks that follow then see a decoding
    // that is surely running and held, without depending on timing.
    latch.awaitCalls(1);
    expectLoading(PageView(*help));
    EXPECT_FALSE(frame(*help)) << "held: nothing to install";
    expectLoading(PageView(*help));

    latch.release();
    // The result has to exist before the next frame, otherwise frame() could find nothing to
    // collect and return false.
    latch.awaitEnded(1);
    EXPECT_TRUE(frame(*help));
    expectAnimation(PageView(*help));
    EXPECT_EQ(PageView(*help).texts, std::vector<std::string>{tr("_move_items_tuto_0")});

    // No frame is run on this second page, so the animation must already be in place when the page
    // is created, and the close button enabled.
    const auto second = page<MoveItemsTutoHelp>();
    expectAnimation(PageView(*second));
    EXPECT_EQ(latch.calls(), 1) << "decoded once per run";
}

TEST_F(TutorialHelpPages, AResultCollectedOnPageTwoWaitsForPageOne) {
    const auto help = page<MoveItemsTutoHelp>();
    latch.awaitCalls(1);
    help->loadPage(2);
    latch.release();
    latch.awaitEnded(1);
    // The frame reports a change although page 2 has no animation: the result is collected and the
    // close button enabled, while the page's own picture stays as it is.
    EXPECT_TRUE(frame(*help));
    PageView two(*help);
    EXPECT_TRUE(two.animations.empty()) << "nothing installed on page 2";
    EXPECT_EQ(two.pictures, 1);
    EXPECT_TRUE(two.close->isEnabled());

    // Going back installs the kept result while loading the page, with no further frame or
    // decoding.
    help->loadPage(1);
    expectAnimation(PageView(*help));
    EXPECT_EQ(latch.calls(), 1);
}

TEST_F(TutorialHelpPages, TurningPagesWhileDecodingKeepsOneDecoding) {
    const auto help = page<MoveItemsTutoHelp>();
    latch.awaitCalls(1);
    // Each return to page 1 must show the loading icon again and wait for the decoding already
    // running. Starting one per visit would bring calls() to 4 instead of 1.
    for (int i = 0; i < 3; ++i) {
        help->loadPage(2);
        EXPECT_FALSE(frame(*help));
        help->loadPage(1);
        EXPECT_FALSE(frame(*help));
        expectLoading(PageView(*help));
    }
    latch.release();
    latch.awaitEnded(1);
    EXPECT_TRUE(frame(*help));
    expectAnimation(PageView(*help));
    EXPECT_EQ(latch.calls(), 1);
}

TEST_F(TutorialHelpPages, DroppingTheWindowMidDecodingReturnsAtOnce) {
    // A destructor that waited would block until the watchdog releases the worker, after a generous limit.
    std::atomic<bool> done{false};
    std::atomic<bool> watchdogFired{false};
    // Waits at most 300 x 100 ms, about 30 seconds. A destructor that blocks thus ends in a failed
    // expectation rather than a hung test run.
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            watchdogFired = true;
            latch.release();
        }
    });
    {
        // This pointer is the page's only owner in the test, so leaving the block destroys the
        // page while the worker is still held by the latch.
        const auto help = page<MoveItemsTutoHelp>();
        latch.awaitCalls(1);
    }
    done = true;
    watchdog.join();
    EXPECT_FALSE(watchdogFired);
    // The latch hasn't been released at this point, so the task of the dropped window is still
    // unfinished and counted.
    EXPECT_EQ(GifDecodeTask::countAbandoned(), 1u);

    // The abandoned result fills no cache: the next window decodes again.
    latch.release();
    latch.awaitEnded(1);
    const auto next = page<MoveItemsTutoHelp>();
    latch.awaitCalls(2);
    // The latch is open by now, so the second decoding may already be over. The icon is still
    // certain, as a result is installed in a frame and none has been run.
    expectLoading(PageView(*next));
}

TEST_F(TutorialHelpPages, ABrokenGifShowsTheTextOnlyAndEnablesTheCloseButton) {
    // Both calls come before the page is created, because creating it starts the decoding.
    latch.fail(MoveItemsTutoHelp::gifPath);
    latch.release();
    Logging::Capture capture;
    const auto help = page<MoveItemsTutoHelp>();
    latch.awaitEnded(1);
    // A failure is collected like a result: this frame removes the loading icon, enables the close
    // button and logs the error, and the next one has nothing left to do.
    EXPECT_TRUE(frame(*help));
    PageView view(*help);
    EXPECT_TRUE(view.animations.empty()) << "the loading icon goes";
    EXPECT_EQ(view.texts, std::vector<std::string>{tr("_move_items_tuto_0")});
    EXPECT_TRUE(view.close->isEnabled());
    const auto lines = errors(capture);
    ASSERT_EQ(lines.size(), 1u);
    // Passes when the line starts with this text, since rfind limited to position 0 can match
    // nowhere else. Whatever follows the path is left open.
    EXPECT_EQ(lines[0].rfind("Failed to load image data/ui/move_items_tuto_help.gif", 0), 0u) << lines[0];
    EXPECT_FALSE(frame(*help));
    EXPECT_EQ(errors(capture).size(), 1u) << "logged once";

    // The cache stayed empty: a later page tries again.
    const auto next = page<MoveItemsTutoHelp>();
    latch.awaitCalls(2);
    EXPECT_FALSE(PageView(*next).close->isEnabled());
}

TEST_F(TutorialHelpPages, TheWelcomePanelAsksForTheTutorialByATickedBox) {
    const auto welcome = WelcomePanel::create();
    // Checked before the panel is opened, which ties the sound to its creation. The count at the
    // end of the test shows that opening and clicking add none.
    EXPECT_EQ(sounds, std::vector<SoundEnum>{SoundEnum::FIRST_TIME_GAME});
    EXPECT_EQ(welcome->getWidgetType(), "TitleScrollPanel");
    const auto box = GuiManager::get().getGui().get<gui::CheckBox>("btnTutorial");
    EXPECT_FALSE(box) << "not on the root before it is opened";
    openWindow(welcome, welcome->onClose, {.size = gui::Layout2d{"80%", "80%"}});
    const auto ticked = GuiManager::get().getWidget<gui::CheckBox>("btnTutorial");
    ASSERT_TRUE(ticked);
    // Compares pointers: the box found by name on the root must be the one the panel hands out.
    EXPECT_EQ(ticked, welcome->getTutorialBox());
    EXPECT_TRUE(ticked->isChecked());
    // The box is twice as high as the global text size, so 40 for a text size of 20.
    EXPECT_FLOAT_EQ(ticked->getSize().y, static_cast<float>(2 * gui::getGlobalTextSize()));

    // Once sized, the text wraps at 94 % of the panel's width.
    const auto text = welcome->get<gui::Label>("labelWelcome");
    ASSERT_TRUE(text);
    EXPECT_FLOAT_EQ(text->getMaximumTextWidth(), 0.94f * welcome->getSize().x);

    // A click unticks it, a second ticks it again.
    const auto clickBox = [&] {
        gui_support::click(GuiManager::get().getGui(),
                           static_cast<int>(ticked->getAbsolutePosition().x + ticked->getSize().x / 2),
                           static_cast<int>(ticked->getAbsolutePosition().y + ticked->getSize().y / 2));
    };
    clickBox();
    EXPECT_FALSE(ticked->isChecked());
    clickBox();
    EXPECT_TRUE(ticked->isChecked());
    EXPECT_EQ(sounds.size(), 1u) << "the sound plays once, at construction";
}

} // namespace
