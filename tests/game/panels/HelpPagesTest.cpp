// The help pages of build mode, the cloud storage and the customization panel: their animations decoded off the
// main thread (first and later openings, a page dropped mid-decoding, a broken GIF), the layout that follows an
// installed animation, the texts' wrapping, and a page closed by its opener from inside its own close signal.
#include "Core/LanguageManager.hpp"
#include "Core/SoundManager.hpp"
#include "Graphics/TGUI/Widget/Panel/BuildModeExpl/BuildModeExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/CloudStorageExpl/CloudStorageExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/CustoExpl/CustoExpl.hpp"
#include "Graphics/TGUI/Widget/Panel/GifDecodeTask.hpp"
#include "Graphics/WindowOpening.hpp"
#include "Utils/Logging.hpp"
#include "gui/GifDecodeLatch.hpp"
#include "gui/GuiTestSupport.hpp"
#include "gui/TestWidgets.hpp"

#include <gui/Group.hpp>
#include <gui/Label.hpp>
#include <gui/Picture.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using gui_support::GifDecodeLatch;

// The widgets of a help page, found as the player sees them: the scroll area's content top to bottom.
struct PageView {
    // A snapshot of the widgets present at this moment: one the page adds later is found by
    // building a new view. The page must hold a MyScrollablePanel, since its content is read right
    // after the search.
    explicit PageView(const TitleScrollPanel& page) {
        for (const gui::Widget::Ptr& w : page.getWidgets()) {
            if (auto button = std::dynamic_pointer_cast<ComboButton>(w))
                close = button;
            if (auto sp = std::dynamic_pointer_cast<MyScrollablePanel>(w))
                area = sp;
        }
        std::vector<gui::Widget::Ptr> content = area->getWidgets();
        // Index 0 is then the topmost widget of its kind, whatever order the page added them in;
        // widgets at the same height keep the area's order.
        std::stable_sort(content.begin(), content.end(),
                         [](const auto& a, const auto& b) { return a->getPosition().y < b->getPosition().y; });
        for (const gui::Widget::Ptr& w : content) {
            if (auto label = std::dynamic_pointer_cast<gui::Label>(w))
                texts.push_back(label);
            else if (auto gif = std::dynamic_pointer_cast<SpriteSheetWidget>(w))
                animations.push_back(gif);
            else if (auto picture = std::dynamic_pointer_cast<gui::Picture>(w))
                pictures.push_back(picture);
            else
                spacer = w;
        }
    }

    // These share ownership with the page, so sizes and positions read later are the current ones.
    // A view does not keep the page itself alive, just these children.
    ComboButton::Ptr close;
    MyScrollablePanel::Ptr area;
    std::vector<gui::Label::Ptr> texts;
    std::vector<SpriteSheetWidget::Ptr> animations;
    std::vector<gui::Picture::Ptr> pictures;
    // The content widget that is neither label, animation nor picture; with several of them, the
    // lowest. The tests expect it right under the last animation.
    gui::Widget::Ptr spacer;
};

// The size an animation's place has until its GIF is installed, taken from one sprite of the
// loading sheet.
gui::Vector2f loadingIconSize() {
    const gui::Vector2u frame = GuiManager::get().getSpriteSheetTGUI(SpriteSheetTGUIEnum::LOADING)->getSizeOneSprite();
    return {static_cast<float>(frame.x), static_cast<float>(frame.y)};
}

float loadingIconWidth() {
    return loadingIconSize().x;
}

// Runs one 16 ms step of the page alone, without the GUI. The tests expect true when the step
// collected a decoding, even a failed one, and false while the workers are held.
bool frame(gui::Widget& page) {
    return page.updateTime(gui::Duration(sf::milliseconds(16)));
}

std::vector<std::string> errorLines(const Logging::Capture& capture) {
    std::vector<std::string> lines;
    for (const Logging::Record& r : capture.records())
        if (r.level == Logging::Level::Error)
            lines.push_back(r.message);
    return lines;
}

// Pages are built while the latch holds their workers, so a test decides when a decoding may end.
// The latch's counts run on through the whole test: a second page's workers add to the first
// one's.
class HelpPages : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
        LanguageManager::loadLanguage("english");
        // Without an empty cache, an animation installed by an earlier test would start no worker
        // here and the latch counts would be wrong.
        resetHelpAnimationsForTests();
    }
    void TearDown() override {
        // Also reached when an ASSERT stops a test early: workers still held are let go before the
        // windows and the cached animations are dropped.
        latch.release();
        GuiManager::get().clear();
        resetHelpAnimationsForTests();
    }

    // The page is not opened in the manager, so the caller is its sole owner and resetting the
    // pointer destroys it. Its decodings start without any frame being run.
    template <class Page> std::shared_ptr<Page> page() {
        auto p = Page::create();
        p->setSize({1000, 600});
        return p;
    }

    // An installed animation: 85 % of the scroll area wide, at the real GIFs' 480 x 270 ratio.
    static void expectInstalled(const PageView& view, const SpriteSheetWidget::Ptr& gif) {
        // For an inner width of 1000 this expects 850 x 478.125, as 270 / 480 = 0.5625.
        EXPECT_FLOAT_EQ(gif->getSize().x, 0.85f * view.area->getInnerSize().x);
        EXPECT_FLOAT_EQ(gif->getSize().y, 0.5625f * gif->getSize().x);
    }

    gui_support::GlobalGuiState state;
    // Declared after the state, so it is destroyed before it. It holds workers from its
    // construction until release().
    GifDecodeLatch latch;
};

// The build-mode help names the controls the mode has (a preview dragged, then turned and validated with the
// buttons of its bar, inserters dragged, Ctrl to select several) and none it lacks: no R key, no right-click menu,
// no placing at the mouse pointer with a click.
TEST_F(HelpPages, TheBuildModeTextsDescribeTheModesControls) {
    struct Case {
        const char* language;
        std::vector<std::string> named;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"english",
         {"Drag the preview", "rotate button", "validate button", "drag from the source", "Ctrl"},
         {"Press R", "right click", "move the mouse", "Click to place"}},
        {"Français",
         {"Faites glisser l'aperçu", "bouton de rotation", "bouton de validation", "glissez du bâtiment source",
          "Ctrl"},
         {"sur R", "clic droit", "déplacez la souris", "Cliquez pour le poser"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        LanguageManager::loadLanguage(c.language);
        // The phrases may stand in either text; the line break keeps one from matching across the
        // join. The search is case-sensitive.
        const std::string text = tr("_explanation_build_mode_0") + "\n" + tr("_explanation_build_mode_1");
        for (const std::string& phrase : c.named)
            EXPECT_NE(text.find(phrase), std::string::npos) << phrase;
        for (const std::string& phrase : c.absent)
            EXPECT_EQ(text.find(phrase), std::string::npos) << phrase;
    }
    // The loop leaves its last language loaded, and that setting is global.
    LanguageManager::loadLanguage("english");
}

// The view is built once and kept: the animations must replace the loading icons inside the same
// widgets, and the following widgets must move rather than be rebuilt.
TEST_F(HelpPages, TheFirstBuildModePageLoadsThenInstallsOneGifPerFrameAndMovesWhatFollows) {
    const auto help = page<BuildModeExpl>();
    PageView view(*help);
    latch.awaitCalls(2);
    ASSERT_EQ(view.animations.size(), 2u);
    ASSERT_EQ(view.texts.size(), 2u);
    for (const auto& gif : view.animations) {
        EXPECT_FLOAT_EQ(gif->getSize().x, loadingIconSize().x);
        EXPECT_FLOAT_EQ(gif->getSize().y, loadingIconSize().y);
    }
    EXPECT_FALSE(view.close->isEnabled());
    // Held workers: nothing to install.
    EXPECT_FALSE(frame(*help));
    EXPECT_FALSE(view.close->isEnabled());

    const SpriteSheetWidget::Ptr gif0 = view.animations[0];
    const SpriteSheetWidget::Ptr gif1 = view.animations[1];
    // Taken while both icons are still in place, as the base for the shifts checked below.
    const float text1Top = view.texts[1]->getPosition().y;
    const float spacerTop = view.spacer->getPosition().y;
    latch.release();
    // A frame collects without waiting, so both workers must have ended or the next frame could
    // find nothing.
    latch.awaitEnded(2);

    // Both results are ready, yet one frame installs just the upper one and the close button stays
    // disabled.
    EXPECT_TRUE(frame(*help));
    expectInstalled(view, gif0);
    EXPECT_FLOAT_EQ(gif1->getSize().x, loadingIconWidth());
    EXPECT_FALSE(view.close->isEnabled());
    // What the first GIF gained in height. With an icon 64 high and a GIF 478.125 high, the second
    // text moves down by 414.125.
    const float moved = gif0->getSize().y - loadingIconSize().y;
    EXPECT_FLOAT_EQ(view.texts[1]->getPosition().y, text1Top + moved);
    // The gap between a text and its animation is 2 % of the area's inner height, so 10 for a
    // height of 500.
    EXPECT_FLOAT_EQ(gif1->getPosition().y,
                    view.texts[1]->getPosition().y + view.texts[1]->getSize().y + 0.02f * view.area->getInnerSize().y);

    EXPECT_TRUE(frame(*help));
    expectInstalled(view, gif1);
    EXPECT_TRUE(view.close->isEnabled());
    // The spacer has moved by the growth of both GIFs; the next check finds it touching the second
    // one, with no gap.
    EXPECT_FLOAT_EQ(view.spacer->getPosition().y, spacerTop + moved + gif1->getSize().y - loadingIconSize().y);
    EXPECT_FLOAT_EQ(view.spacer->getPosition().y, gif1->getPosition().y + gif1->getSize().y);
    EXPECT_EQ(latch.calls(), 2);
}

TEST_F(HelpPages, ALaterPageStartsNoWorkerAndShowsEveryAnimationAtOnce) {
    latch.release();
    const auto firstHelp = page<BuildModeExpl>();
    const auto firstCusto = page<CustoExpl>();
    // Two workers for build mode and one for the customization page.
    latch.awaitEnded(3);
    // An ended worker is not enough: the cache is filled when a frame collects the result, one GIF
    // at a time.
    for (int i = 0; i < 2; ++i)
        frame(*firstHelp);
    frame(*firstCusto);

    // No frame is run on these pages, so what they show comes from their construction and sizing
    // alone.
    for (const auto& later : std::vector<std::shared_ptr<TitleScrollPanel>>{page<BuildModeExpl>(), page<CustoExpl>()}) {
        PageView view(*later);
        EXPECT_TRUE(view.close->isEnabled());
        for (const auto& gif : view.animations)
            expectInstalled(view, gif);
        // One animation per text, so two in build mode and one in the customization page; an empty
        // list would pass the loop above unnoticed.
        EXPECT_EQ(view.animations.size(), view.texts.size());
    }
    EXPECT_EQ(latch.calls(), 3);
}

TEST_F(HelpPages, APageDroppedMidDecodingReturnsAtOnceAndTheNextPageDecodesWhatIsMissing) {
    // Both workers held: the destructor returns anyway.
    auto dropped = page<BuildModeExpl>();
    // Both workers must be inside their decoding, so that the drop really leaves two of them
    // running.
    latch.awaitCalls(2);
    dropped.reset();
    EXPECT_EQ(GifDecodeTask::countAbandoned(), 2u);
    latch.release();
    latch.awaitEnded(2);

    // The abandoned results filled no cache; the finished ones leave the list when a page is built.
    auto second = page<BuildModeExpl>();
    EXPECT_EQ(GifDecodeTask::countAbandoned(), 0u);
    // The counts are cumulative: the two abandoned decodings plus the two of this page.
    latch.awaitEnded(4);
    EXPECT_EQ(latch.calls(), 4);
    // This page's workers have already ended, so the hold acts on the next page's worker alone.
    latch.hold();
    EXPECT_TRUE(frame(*second));
    // Dropped with its second GIF decoded but not collected.
    second.reset();

    const auto third = page<BuildModeExpl>();
    PageView view(*third);
    // A single new call, 4 + 1: the first GIF was collected by the second page's one frame and is
    // cached, the second one is decoded again.
    latch.awaitCalls(5);
    expectInstalled(view, view.animations[0]);
    EXPECT_FLOAT_EQ(view.animations[1]->getSize().x, loadingIconWidth());
    EXPECT_FALSE(view.close->isEnabled());
    latch.release();
    latch.awaitEnded(5);
    EXPECT_TRUE(frame(*third));
    expectInstalled(view, view.animations[1]);
    EXPECT_TRUE(view.close->isEnabled());

    // The same for the customization help's one GIF.
    latch.hold();
    // Call 6 is dropped while held and caches nothing, so the next page has to make call 7.
    auto custo = page<CustoExpl>();
    latch.awaitCalls(6);
    custo.reset();
    latch.release();
    const auto nextCusto = page<CustoExpl>();
    latch.awaitEnded(7);
    EXPECT_EQ(latch.calls(), 7);
    EXPECT_TRUE(frame(*nextCusto));
    EXPECT_EQ(PageView(*nextCusto).animations.size(), 1u);
}

TEST_F(HelpPages, ABrokenGifIsLoggedAndTheCloseButtonIsEnabledOnceCollected) {
    struct Case {
        const char* name;
        // Builds a new page at each call; a case opens two, the second to see what the cache kept.
        std::function<std::shared_ptr<TitleScrollPanel>()> open;
        std::string path;
        // The decodings the first opening starts, which is also the number of frames needed to
        // collect them.
        int workers;
        // The animation places left once collected: the loading icon stays in build mode's, custo shows none.
        std::size_t animationsShown;
    };
    const std::vector<Case> cases{
        {"build mode's second GIF", [&] { return page<BuildModeExpl>(); }, "data/ui/inserter.gif", 2, 2},
        {"the customization GIF", [&] { return page<CustoExpl>(); }, "data/ui/custo.gif", 1, 0},
    };
    latch.release();
    // The expected total over both cases: 2 then 3 in the first, 4 then 5 in the second.
    int calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        latch.fail(c.path);
        Logging::Capture capture;
        const auto help = c.open();
        calls += c.workers;
        latch.awaitEnded(calls);
        // A failed decoding takes a frame to collect like a good one, and that frame returns true
        // as well.
        for (int i = 0; i < c.workers; ++i)
            EXPECT_TRUE(frame(*help));
        // Built after the frames, because the customization page adds its animation widget on
        // installing it.
        PageView view(*help);
        EXPECT_TRUE(view.close->isEnabled());
        ASSERT_EQ(view.animations.size(), c.animationsShown);
        if (c.animationsShown == 2) {
            EXPECT_FLOAT_EQ(view.animations[1]->getSize().x, loadingIconWidth());
        }
        // Exactly one error line: the GIF that decodes well logs none, and the failing one is
        // reported once.
        EXPECT_EQ(errorLines(capture),
                  std::vector<std::string>{"Failed to load image " + c.path + ", Reason: damaged on purpose"});
        // The cache stays empty for it: the next page tries again.
        const auto next = c.open();
        // One worker in both cases: build mode's first GIF was cached by the frames above, so just
        // the broken one is tried again.
        calls += 1;
        latch.awaitCalls(calls);
        latch.awaitEnded(calls);
    }
}

TEST_F(HelpPages, TheCustomizationPageShowsItsTextAloneThenItsAnimation) {
    const auto custo = page<CustoExpl>();
    latch.awaitCalls(1);
    {
        // Scoped because this view cannot show the animation added later; a second one is built
        // after the frame.
        PageView view(*custo);
        EXPECT_EQ(view.texts.size(), 1u);
        EXPECT_TRUE(view.animations.empty());
        EXPECT_FALSE(view.close->isEnabled());
        EXPECT_FALSE(frame(*custo));
    }
    latch.release();
    latch.awaitEnded(1);
    EXPECT_TRUE(frame(*custo));
    PageView view(*custo);
    ASSERT_EQ(view.animations.size(), 1u);
    expectInstalled(view, view.animations[0]);
    EXPECT_FLOAT_EQ(view.animations[0]->getPosition().y,
                    view.texts[0]->getPosition().y + view.texts[0]->getSize().y + 0.02f * view.area->getInnerSize().y);
    EXPECT_FLOAT_EQ(view.spacer->getPosition().y,
                    view.animations[0]->getPosition().y + view.animations[0]->getSize().y);
    EXPECT_TRUE(view.close->isEnabled());
}

// No frame is run, so the GIFs are not installed here: just the texts and pictures are checked.
TEST_F(HelpPages, TheTextsWrapAt94PercentOfThePageWidthAndThePicturesKeepTheirProportions) {
    latch.release();
    const std::vector<std::pair<const char*, std::shared_ptr<TitleScrollPanel>>> pages{
        {"build mode", page<BuildModeExpl>()},
        {"cloud storage", page<CloudStorageExpl>()},
        {"custo", page<CustoExpl>()}};
    for (const auto& [name, help] : pages) {
        SCOPED_TRACE(name);
        // The same page is resized from 1000 to 700, so its texts must wrap again, from a limit of
        // 940 to one of 658.
        for (const float width : {1000.f, 700.f}) {
            help->setSize({width, 600});
            PageView view(*help);
            EXPECT_EQ(view.area->getHorizontalScrollbarPolicy(), gui::Scrollbar::Policy::Never);
            ASSERT_FALSE(view.texts.empty());
            for (const auto& text : view.texts) {
                EXPECT_FLOAT_EQ(text->getMaximumTextWidth(), 0.94f * width);
                EXPECT_LE(text->getSize().x, 0.94f * width);
                // Long paragraphs: wrapped, so taller than one line.
                EXPECT_GT(text->getSize().y, 2.f * static_cast<float>(text->getTextSize()));
            }
            for (const auto& picture : view.pictures) {
                // The ratio comes from the image itself: for an inner width of 1000, a 300 x 200
                // image is expected at 150 x 100.
                const gui::Vector2u image = picture->getRenderer()->getTexture().getImageSize();
                EXPECT_FLOAT_EQ(picture->getSize().x, 0.15f * view.area->getInnerSize().x);
                EXPECT_FLOAT_EQ(picture->getSize().y,
                                picture->getSize().x * static_cast<float>(image.y) / static_cast<float>(image.x));
            }
        }
    }
    PageView cloud(*pages[1].second);
    // Pages without pictures pass the loop above; these counts make sure that the cloud storage
    // page had some to check.
    EXPECT_EQ(cloud.texts.size(), 3u);
    EXPECT_EQ(cloud.pictures.size(), 2u);
}

TEST_F(HelpPages, EscapeMidDecodingLetsTheOpenerRemoveAndReleaseThePageInsideOnClose) {
    GuiManager& manager = GuiManager::get();
    const std::size_t layers = manager.getGui().getWidgets().size();
    std::weak_ptr<BuildModeExpl> weak;
    {
        // The strong pointer ends with this block, so the weak one tells whether anything else
        // still owns the page.
        const auto help = BuildModeExpl::create();
        openWindow(help, help->onClose, {.size = gui::Layout2d{"85%", "85%"}});
        weak = help;
    }
    latch.awaitCalls(2);
    ASSERT_FALSE(weak.expired());
    // The locked pointer and the view are temporaries, gone at the end of the statement; kept, the
    // pointer would stop the page from being released by the key.
    EXPECT_FALSE(PageView(*weak.lock()).close->isEnabled());
    // The layer held the page alone: removing it inside onClose releases the page within its own key handler.
    manager.event(gui_support::key(sf::Keyboard::Escape));
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(manager.getGui().getWidgets().size(), layers);
    // The workers are still held here, so the page was destroyed without waiting for them;
    // TearDown lets them end.
    EXPECT_EQ(GifDecodeTask::countAbandoned(), 2u);
}

TEST_F(HelpPages, AnOpenedPageInstallsThroughTheGuiFramesAndItsCloseButtonRemovesIt) {
    GuiManager& manager = GuiManager::get();
    const std::size_t layers = manager.getGui().getWidgets().size();
    std::vector<SoundEnum> sounds;
    SoundManager::setPlayHook([&sounds](SoundEnum sound) { sounds.push_back(sound); });
    latch.release();
    std::weak_ptr<CustoExpl> weak;
    {
        const auto custo = CustoExpl::create();
        openWindow(custo, custo->onClose, {.size = gui::Layout2d{"85%", "85%"}});
        weak = custo;
    }
    latch.awaitEnded(1);
    // The step goes through the whole GUI, which must pass it on to the opened page.
    manager.getGui().updateTime(gui::Duration(sf::milliseconds(16)));
    const PageView view(*weak.lock());
    ASSERT_EQ(view.animations.size(), 1u);
    ASSERT_TRUE(view.close->isEnabled());
    // Absolute, because the click is given in the GUI's coordinates and not in those of the page.
    const gui::Vector2f centre = view.close->getAbsolutePosition() + view.close->getSize() / 2.f;
    gui_support::click(manager.getGui(), static_cast<int>(centre.x), static_cast<int>(centre.y));
    SoundManager::setPlayHook({});
    // The view still holds the button and the area, but not the page, so the page can expire here.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(manager.getGui().getWidgets().size(), layers);
    // The whole list is compared, so a second sound during the opening or the click would fail
    // too.
    EXPECT_EQ(sounds, std::vector<SoundEnum>{SoundEnum::BUTTON_RETURN});
}

} // namespace
