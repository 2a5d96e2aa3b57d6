// A window's scope: how its requests end (value, refusal, unusable body, failed status, window gone or closed,
// superseded), what busy does to the window, and its children closing with it.
#include "Graphics/WindowScope.hpp"

#include "client/ScriptedClient.hpp"
#include "gui/GuiTestSupport.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Graphics/TGUI/Widget/Panel/ItemPicker/ItemPicker.hpp"
#include "Graphics/TGUI/Widget/Panel/Market/StoragePicker.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using client_support::HostEvent;
using client_support::ScriptedClient;

// A window holding its scope, as every window of the game does.
class ScopedWindow : public CloseablePanel {
public:
    using Ptr = std::shared_ptr<ScopedWindow>;

    // The scope is built after the window because it takes a shared pointer to it, which does not
    // exist yet inside the constructor. The optional owner is a weak pointer, so passing one does
    // not keep the owner alive.
    static Ptr create(WindowScope::BusyStyle style = {}, std::weak_ptr<const void> owner = {}) {
        auto window = std::make_shared<ScopedWindow>();
        window->setSize({400, 300});
        window->m_scope = std::make_unique<WindowScope>(window, window->onClose, std::move(owner), std::move(style));
        return window;
    }
    WindowScope& scope() { return *m_scope; }

    // Asks for the chat; the reply's "n" is the value.
    void askNumber(std::vector<std::string>& trace, WindowScope::Failure failure = WindowScope::Failure::InGame,
                   std::string kind = {}, bool action = false, std::string failureText = {}, bool orphaned = false) {
        // The trace is captured by reference, so the caller's vector must outlive the reply. The
        // handlers write different words, "effects", "done" and "orphaned", so the trace shows
        // which ran and in what order.
        m_scope->ask<int>({.route = "/game/get_chat",
                           .send = [] { return GameService::getChat(); },
                           .read = [](const Reply::Body& body) { return Reply::i32(Reply::expectObject(body), "n"); },
                           .done = [&trace](int& n) { trace.push_back("done " + std::to_string(n)); },
                           .failure = failure,
                           .failureText = std::move(failureText),
                           .kind = std::move(kind),
                           .effects = action ? std::function<void(int&)>([&trace](int& n) {
                               // The lambda is wrapped in std::function because both branches of
                               // the conditional need one common type. The other branch is an
                               // empty function, which means no handler.
                               trace.push_back("effects " + std::to_string(n));
                           })
                                             : std::function<void(int&)>{},
                           .orphaned = orphaned ? std::function<void(int&)>([&trace](int& n) {
                               trace.push_back("orphaned " + std::to_string(n));
                           })
                                                : std::function<void(int&)>{},
                           .action = action});
    }

private:
    // Owned by the window and destroyed before the base class part, so "onClose", which belongs to
    // CloseablePanel, still exists while the scope is torn down.
    std::unique_ptr<WindowScope> m_scope;
};

// A child with a picker's two signals.
class ChoosingChild : public CloseablePanel {
public:
    gui::Signal onCancel{"onCancel"};
    gui::Signal onConfirm{"onConfirm"};
    // Makes the two extra signals reachable by name, so code that knows only a widget can connect
    // to them. Other names go on to the base, which keeps "onClose" and the widget's own signals
    // working.
    gui::Signal& getSignal(gui::String name) override {
        if (name.equalIgnoreCase(onCancel.getName()))
            return onCancel;
        if (name.equalIgnoreCase(onConfirm.getName()))
            return onConfirm;
        return CloseablePanel::getSignal(name);
    }
};

// A child with a chooser's choice signal.
struct SelectingChild : CloseablePanel {
    gui::SignalUInt onSelect{"onSelect"};
    // Same lookup by name as in ChoosingChild, but with an exact comparison. The name is moved
    // only in the branch that no longer needs it.
    gui::Signal& getSignal(gui::String name) override {
        return name == onSelect.getName() ? onSelect : CloseablePanel::getSignal(std::move(name));
    }
};

// Searching backwards from position 0 can match only at the very start, so this is a prefix test.
// Cases can therefore give the beginning of a message and leave out details that follow it.
bool loggedError(const Logging::Capture& capture, std::string_view start) {
    for (const Logging::Record& r : capture.records())
        if (r.level == Logging::Level::Error && r.message.rfind(start, 0) == 0)
            return true;
    return false;
}

// Looks for this very widget among the root's direct children by comparing pointers. A window that
// was closed but is still held by a test is reported as off the stack.
bool onStack(const gui::Widget::Ptr& w) {
    const auto& widgets = GuiManager::get().getGui().getWidgets();
    return std::find(widgets.begin(), widgets.end(), w) != widgets.end();
}

class WindowScopeTest : public ::testing::Test {
protected:
    void SetUp() override {
        GAME_REQUIRE_RUN_FOLDER();
        gui_support::sharedManager();
    }
    // Windows left open by a test are released here, so that the next test does not find them on
    // the shared stack.
    void TearDown() override { GuiManager::get().clear(); }

    // Runs one round of reply handling. The tests call it after asking and again after completing
    // a reply, since a completed reply reaches its handlers in a later round and not inside
    // complete().
    static void pass() { GameClient::get()->handleReplies(); }
};

// One way a request can end, with what must be seen afterwards. An empty failureText means the
// window has no text of its own, and a null errorLog means the log is not checked.
struct EndCase {
    const char* name;
    WindowScope::Failure failure;
    std::string failureText;
    long status;
    const char* body;
    std::vector<std::string> trace;
    std::vector<HostEvent> notices;
    bool windowOpen;
    const char* errorLog;
};

// Whatever the end, the window must be idle and enabled again with no request pending. Take the
// body {oops with Failure::InGame and no text: nothing is traced, the general notice is shown, the
// window stays open and the log names the route. With Failure::Close the same notice appears but
// the window goes; with CloseQuietly it goes without a notice.
TEST_F(WindowScopeTest, EveryEndOfARequestLeavesTheWindowIdle) {
    using F = WindowScope::Failure;
    using K = HostEvent::Kind;
    const std::vector<EndCase> cases = {
        {"a value reaches done", F::InGame, "", 200, R"({"n": 7})", {"done 7"}, {}, true, nullptr},
        {"a refusal shows its own text",
         F::InGame,
         "",
         200,
         R"({"error": "Not enough money"})",
         {},
         {{K::Error, "Not enough money"}},
         true,
         "Error: Not enough money"},
        {"a refusal shows the window's text",
         F::InGame,
         "Error in getting storage",
         200,
         R"({"error": "x"})",
         {},
         {{K::Error, "Error in getting storage"}},
         true,
         "Error: x"},
        {"a refusal only logged", F::LogOnly, "", 200, R"({"error": "x"})", {}, {}, true, "Error: x"},
        {"a body that is not JSON",
         F::InGame,
         "",
         200,
         "{oops",
         {},
         {{K::Error, "Error when requesting"}},
         true,
         "Unusable reply to /game/get_chat"},
        {"a body without the key",
         F::InGame,
         "",
         200,
         R"({"m": 1})",
         {},
         {{K::Error, "Error when requesting"}},
         true,
         "Unusable reply to /game/get_chat"},
        {"an unusable body shows the window's text",
         F::InGame,
         "Error in getting storage",
         200,
         "{oops",
         {},
         {{K::Error, "Error in getting storage"}},
         true,
         "Unusable reply to /game/get_chat"},
        {"an unusable body closes a window that asks so",
         F::Close,
         "",
         200,
         "[]",
         {},
         {{K::Error, "Error when requesting"}},
         false,
         "Unusable reply to /game/get_chat"},
        {"a refusal closes a window that asks so quietly",
         F::CloseQuietly,
         "",
         200,
         R"({"error": "x"})",
         {},
         {},
         false,
         "Error: x"},
        {"an unusable body closes a window that asks so quietly",
         F::CloseQuietly,
         "",
         200,
         "{oops",
         {},
         {},
         false,
         "Unusable reply to /game/get_chat"},
        {"a failed status signs out without done",
         F::InGame,
         "",
         500,
         R"({"n": 7})",
         {},
         {{K::Error, "Error when requesting"}, {K::LaunchLogin, {}}},
         true,
         "Error code 500"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient sc;
        Logging::Capture capture;
        std::vector<std::string> trace;
        // The test keeps its own reference, so the scope can still be questioned in the cases
        // where the reply takes the window off the stack.
        const auto window = ScopedWindow::create();
        openWindow(window, window->onClose, {});
        window->askNumber(trace, c.failure, {}, false, c.failureText);
        pass();
        // Checked before the reply arrives, as otherwise the idle checks below would also pass for
        // a window that had not become busy at all.
        EXPECT_TRUE(window->scope().busy());
        EXPECT_FALSE(window->isEnabled());
        sc.complete(0, c.status, c.body);
        pass();
        EXPECT_EQ(trace, c.trace);
        EXPECT_EQ(sc.host().notices(), c.notices);
        EXPECT_FALSE(window->scope().busy());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(onStack(window), c.windowOpen);
        if (c.errorLog) {
            EXPECT_TRUE(loggedError(capture, c.errorLog));
        }
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
        // The stack is emptied between cases; a window left open would otherwise lie under the
        // next one.
        GuiManager::get().clear();
    }
}

TEST_F(WindowScopeTest, AClosedOrReleasedWindowIsNeverTouchedButAnActionStillReports) {
    struct Case {
        const char* name;
        bool action;
        bool close;
        bool release; // the window released, not only closed
        bool withOwner;
        bool orphaned; // the action has a stand-in for done
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"closed: a plain reply is dropped", false, true, false, false, false, {}},
        {"released: a plain reply is dropped", false, true, true, false, false, {}},
        {"closed: an action reports its effects only", true, true, false, true, false, {"effects 3"}},
        {"released: an action reports its effects only", true, true, true, true, false, {"effects 3"}},
        {"released, no owner: the action still reports", true, true, true, false, false, {"effects 3"}},
        {"open: an action's done, not its stand-in", true, false, false, false, true, {"effects 3", "done 3"}},
        {"closed: the stand-in in place of done", true, true, false, false, true, {"effects 3", "orphaned 3"}},
        {"released: the stand-in in place of done", true, true, true, false, true, {"effects 3", "orphaned 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient sc;
        std::vector<std::string> trace;
        // Held for the whole case, so a chain tied to it is not ended early and the differences
        // between the cases come from the window alone.
        const auto owner = std::make_shared<int>(0);
        auto window =
            ScopedWindow::create({}, c.withOwner ? std::weak_ptr<const void>(owner) : std::weak_ptr<const void>{});
        openWindow(window, window->onClose, {});
        window->askNumber(trace, WindowScope::Failure::InGame, {}, c.action, {}, c.orphaned);
        pass();
        if (c.close) {
            // Closing takes the window off the stack and marks the scope closed, but the local
            // pointer still keeps the object alive until the release step.
            window->onClose.emit(window.get());
            EXPECT_FALSE(onStack(window));
            EXPECT_TRUE(window->scope().closed());
        }
        if (c.release)
            window.reset();
        sc.complete(0, 200, R"({"n": 3})");
        pass();
        EXPECT_EQ(trace, c.trace);
        EXPECT_TRUE(sc.host().notices().empty());
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
        // A window asked after its close sends nothing.
        if (window && c.close) {
            // The scope outlives the close here, and a further request through it must not reach
            // the client: the count stays at the one sent before.
            window->askNumber(trace);
            pass();
            EXPECT_EQ(sc.count(), 1u);
        }
        GuiManager::get().clear();
    }
}

// Here the chain itself ends before the reply, so not even the effects of an action are traced.
// The remaining duty is the window's state: a scope left busy would keep it disabled and, with
// closable off, impossible to close.
TEST_F(WindowScopeTest, AChainEndedByItsOwnerOrByADroppedQueueLeavesTheWindowIdle) {
    const struct {
        const char* name;
        bool action;
        bool dropQueue; // else the action's owner is released
    } cases[] = {
        {"the owner of an action released mid-chain", true, false},
        {"the queue dropped while a request waits", false, true},
        {"the queue dropped while an action waits", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient sc;
        std::vector<std::string> trace;
        auto owner = std::make_shared<int>(0);
        const auto window = ScopedWindow::create({.closable = false}, owner);
        // The opener asks this before it closes the window. Capturing the local pointer by
        // reference is enough, as the stack is cleared before the pointer goes out of scope.
        openWindow(window, window->onClose, {.mayClose = [&window] { return window->scope().mayClose(); }});
        window->askNumber(trace, WindowScope::Failure::InGame, {}, c.action);
        pass();
        if (c.dropQueue)
            GameClient::get()->dropAllChains();
        else
            owner.reset();
        // The reply is completed even though its chain has ended, to show that a late answer runs
        // no handler.
        sc.complete(0, 200, R"({"n": 4})");
        pass();
        EXPECT_TRUE(trace.empty());
        EXPECT_FALSE(window->scope().busy());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_TRUE(window->scope().mayClose());
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
        GuiManager::get().clear();
    }
}

// Both replies are complete before the same pass, and the handler of the first drops every chain
// while that pass is still running. The second must then be discarded with neither effects nor
// done, and both must be taken off the window's busy state.
TEST_F(WindowScopeTest, AQueueDroppedByAReplyDuringThePassLeavesTheWindowIdle) {
    ScriptedClient sc;
    std::vector<std::string> trace;
    const auto window = ScopedWindow::create();
    openWindow(window, window->onClose, {});
    // A reply that signs out, as a lost session does, while another request of the window waits.
    window->scope().ask<int>({.route = "/game/get_chat",
                              .send = [] { return GameService::getChat(); },
                              .read = [](const Reply::Body&) { return 1; },
                              .done =
                                  [&trace](int&) {
                                      trace.push_back("done, dropping");
                                      GameClient::get()->dropAllChains();
                                  }});
    window->askNumber(trace, WindowScope::Failure::InGame, {}, true);
    pass();
    // Two requests of one window may be under way together; the test needs both sent before either
    // is answered.
    ASSERT_EQ(sc.count(), 2u);
    sc.complete(0, 200, "{}");
    sc.complete(1, 200, R"({"n": 2})");
    pass();
    EXPECT_EQ(trace, std::vector<std::string>{"done, dropping"});
    EXPECT_FALSE(window->scope().busy());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->scope().mayClose());
    EXPECT_FALSE(GameClient::get()->hasPendingRequest());
}

// Requests 0 and 1 share the kind "search", so 1 supersedes 0, while request 2 has the kind
// "money" and is independent. The kind decides which replies compete, not the route, which is the
// same for all three.
TEST_F(WindowScopeTest, OnlyTheLatestRequestOfAKindIsShown) {
    ScriptedClient sc;
    Logging::Capture capture;
    std::vector<std::string> trace;
    const auto window = ScopedWindow::create();
    openWindow(window, window->onClose, {});
    window->askNumber(trace, WindowScope::Failure::InGame, "search");
    pass();
    window->askNumber(trace, WindowScope::Failure::InGame, "search");
    window->askNumber(trace, WindowScope::Failure::InGame, "money");
    pass();
    ASSERT_EQ(sc.count(), 3u);
    // The older search answers last: dropped, whatever the order.
    sc.complete(1, 200, R"({"n": 2})");
    sc.complete(2, 200, R"({"n": 9})");
    pass();
    // The superseded request 0 is still unanswered and still counts as busy, although its result
    // will be dropped. Its late reply is what makes the window idle.
    EXPECT_TRUE(window->scope().busy());
    sc.complete(0, 200, R"({"n": 1})");
    pass();
    EXPECT_EQ(trace, (std::vector<std::string>{"done 2", "done 9"}));
    EXPECT_TRUE(capture.contains(Logging::Level::Debug, "Superseded reply to /game/get_chat dropped"));
    EXPECT_FALSE(window->scope().busy());
    EXPECT_TRUE(window->isEnabled());
}

// With disable off the window stays usable while requests run, and the marker is told instead.
// With closable off a running action refuses the close, so the close is tried once before and once
// after the action has ended.
TEST_F(WindowScopeTest, BusyFollowsTheStyle) {
    ScriptedClient sc;
    std::vector<std::string> trace;
    std::vector<bool> marker;
    const auto window = ScopedWindow::create(
        {.disable = false, .closable = false, .marker = [&marker](bool busy) { marker.push_back(busy); }});
    openWindow(window, window->onClose, {.mayClose = [&window] { return window->scope().mayClose(); }});
    window->askNumber(trace);
    window->askNumber(trace, WindowScope::Failure::InGame, {}, true);
    pass();
    EXPECT_TRUE(window->isEnabled());
    // An action runs: Escape and the close button are refused.
    window->onClose.emit(window.get());
    EXPECT_TRUE(onStack(window));
    EXPECT_FALSE(window->scope().closed());
    sc.complete(0, 200, R"({"n": 1})");
    pass();
    // The first reply alone does not end the busy state, since the action is still waiting.
    EXPECT_TRUE(window->scope().busy());
    sc.complete(1, 200, R"({"n": 2})");
    pass();
    // Two overlapping requests give one true and one false: the marker hears about the change
    // between idle and busy, not about each request.
    EXPECT_EQ(marker, (std::vector<bool>{true, false}));
    // For the action, effects runs before done; the plain request has no effects handler and
    // traces done alone.
    EXPECT_EQ(trace, (std::vector<std::string>{"done 1", "effects 2", "done 2"}));
    window->onClose.emit(window.get());
    EXPECT_FALSE(onStack(window));
}

// Children opened through the scope are separate layers on the stack, tied to the parent by the
// scope. A child can leave by its own signal while the parent stays, but the parent's close must
// not leave one behind.
TEST_F(WindowScopeTest, ChildrenCloseWithTheirParentAndByTheirKindsSignals) {
    ScriptedClient sc;
    const auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {});
    const auto help = std::make_shared<CloseablePanel>();
    const auto side = std::make_shared<CloseablePanel>();
    parent->scope().open(help, WindowKind::HelpPage);
    parent->scope().open(side, WindowKind::SideWindow);
    EXPECT_TRUE(onStack(help));
    // The help page takes 85 % of the 1280 by 720 view, whatever size the child had before.
    EXPECT_EQ(help->getSize(), gui::Vector2f(1280 * 0.85f, 720 * 0.85f));
    EXPECT_EQ(parent->scope().openChildren(), 2u);

    // A child's own close signal takes it off.
    help->onClose.emit(help.get());
    EXPECT_FALSE(onStack(help));

    // The parent's close takes the other child off with it.
    parent->onClose.emit(parent.get());
    EXPECT_FALSE(onStack(side));
    EXPECT_FALSE(onStack(parent));
}

TEST_F(WindowScopeTest, AWindowReleasedByClearingTheStackTakesItsChildrenWithIt) {
    ScriptedClient sc;
    std::weak_ptr<gui::Widget> weakParent;
    std::weak_ptr<gui::Widget> weakChild;
    {
        const auto parent = ScopedWindow::create();
        openWindow(parent, parent->onClose, {});
        const auto child = std::make_shared<CloseablePanel>();
        parent->scope().open(child, WindowKind::HelpPage);
        weakParent = parent;
        weakChild = child;
    }
    // The stack holds both alone: the parent's scope takes its child off while the stack is cleared.
    GuiManager::get().clear();
    EXPECT_TRUE(weakParent.expired());
    EXPECT_TRUE(weakChild.expired());
    EXPECT_TRUE(GuiManager::get().getGui().getWidgets().size() <= 1u) << "the toasts' group at most";
}

// The picker asks for the storage itself, so the waiting state must fall on the picker and not on
// its opener. Both ways of closing it leave that request unanswered, and the late reply must do no
// harm.
TEST_F(WindowScopeTest, AStoragePickerIsAChildOfItsOpenerThatFillsItselfWithoutMakingItBusy) {
    struct Case {
        const char* name;
        bool byConfirm; // the picker's confirm, else the opener's close
    };
    for (const Case c : {Case{"its confirm", true}, Case{"its opener's close", false}}) {
        SCOPED_TRACE(c.name);
        ScriptedClient sc;
        const auto parent = ScopedWindow::create();
        openWindow(parent, parent->onClose, {});
        const auto picker = StoragePicker::open(parent->scope(), WindowKind::ItemPicker, "Select an item", {},
                                                StoragePicker::isSalable);
        pass();
        // The opener has asked for nothing, so this one request is the picker's own.
        ASSERT_EQ(sc.count(), 1u);
        EXPECT_TRUE(onStack(picker));
        EXPECT_EQ(picker->getSize(), gui::Vector2f(1280 * 0.8f, 720 * 0.8f));
        EXPECT_EQ(parent->scope().openChildren(), 1u);
        // The fill is the picker's: the opener stays usable, the picker waits.
        EXPECT_FALSE(parent->scope().busy());
        EXPECT_TRUE(parent->isEnabled());
        EXPECT_FALSE(picker->isEnabled());
        if (c.byConfirm)
            picker->onConfirm.emit(picker.get(), ItemStack());
        else
            parent->onClose.emit(parent.get());
        EXPECT_FALSE(onStack(picker));
        // The confirm takes off the picker alone, while the opener's close takes off both.
        EXPECT_EQ(onStack(parent), c.byConfirm);
        // The storage's reply after the close fills nothing.
        sc.complete(0, 200, R"({"server_time": {"us": 1}, "storage": {"nb_slot": 5, "stacks": []}})");
        pass();
        EXPECT_TRUE(sc.host().notices().empty());
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
        GuiManager::get().clear();
    }
}

// Clearing destroys the parent, and its scope then tries to take off children while the layers are
// already going. One child left the stack earlier and one is still on it, and both are held by the
// test, so the scope meets live objects in either state.
TEST_F(WindowScopeTest, AWindowReleasedWithEveryLayerLeavesTheStackAlone) {
    ScriptedClient sc;
    auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {});
    // One child closed but still held (a test, a handler), one still open.
    const auto closed = std::make_shared<CloseablePanel>();
    const auto open = std::make_shared<CloseablePanel>();
    parent->scope().open(closed, WindowKind::HelpPage);
    parent->scope().open(open, WindowKind::SideWindow);
    closed->onClose.emit(closed.get());
    const std::weak_ptr<ScopedWindow> weak = parent;
    // From here the stack holds the parent alone, so the clear below is what destroys it.
    parent.reset();

    // A scene switch: every layer goes at once, the parent with them.
    GuiManager::get().clear();
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(onStack(open));
    EXPECT_FALSE(onStack(closed));
    const auto next = std::make_shared<CloseablePanel>();
    openWindow(next, next->onClose, {});
    // A new window must open normally, which shows that the teardown left the stack in working
    // order.
    EXPECT_TRUE(onStack(next));
}

// The kept child outlives its parents, so a handler left on its signal would pile up with each
// opening and act for a parent that is gone. Each of the two rounds opens it twice, once ended by
// its own signal and once by the parent's close, and checks the signal for handlers after both.
TEST_F(WindowScopeTest, AKeptChildOpensAgainAndKeepsNoHandlerOfAnEndedOpening) {
    ScriptedClient sc;
    const auto kept = std::make_shared<CloseablePanel>();
    for (int round = 0; round < 2; ++round) {
        const auto parent = ScopedWindow::create();
        openWindow(parent, parent->onClose, {});
        // Closed by its own signal, then opened again in the same opening of the parent.
        parent->scope().open(kept, WindowKind::KeptWindow);
        EXPECT_TRUE(onStack(kept)) << round;
        EXPECT_EQ(kept->getSize(), gui::Vector2f(1280 * 0.8f, 720 * 0.8f)) << round;
        kept->onClose.emit(kept.get());
        EXPECT_FALSE(onStack(kept)) << round;
        EXPECT_FALSE(kept->onClose.hasHandlers()) << round;
        // The same object is opened again while the parent is still open, so the scope must accept
        // a child it has already closed once.
        parent->scope().open(kept, WindowKind::KeptWindow);
        EXPECT_TRUE(onStack(kept)) << round;
        // Closed with its parent: neither opening leaves a handler behind.
        parent->onClose.emit(parent.get());
        EXPECT_FALSE(onStack(kept)) << round;
        EXPECT_FALSE(onStack(parent)) << round;
        EXPECT_FALSE(kept->onClose.hasHandlers()) << round;
    }
}

// The parent is opened at 60 % by 70 % on purpose: OverWindow and MarketOverWindow expect that
// same 768 by 504, which sets them apart from the kinds with a size of their own, such as
// ChartWindow at 80 % by 80 %.
TEST_F(WindowScopeTest, KindsSizeTheirChildAndAfterCloseRunsOnceTheLayerIsGone) {
    ScriptedClient sc;
    const auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {.size = gui::Layout2d{"60%", "70%"}});
    struct Case {
        WindowKind kind;
        gui::Vector2f size;
        std::string layerId{};
    };
    const Case cases[] = {
        {WindowKind::OverWindow, {1280 * 0.6f, 720 * 0.7f}},
        {WindowKind::ChartWindow, {1280 * 0.8f, 720 * 0.8f}},
        {WindowKind::SmallHelpPage, {1280 * 0.5f, 720 * 0.5f}},
        {WindowKind::MarketOverWindow, {1280 * 0.6f, 720 * 0.7f}, "marketPlace"},
        {WindowKind::TutorialPage, {1280 * 0.7f, 720 * 0.7f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const auto child = std::make_shared<CloseablePanel>();
        std::vector<bool> afterClose;
        // The callback records whether the child is still on the stack at that moment. Comparing
        // with a list holding a single false then proves two things: it ran once, and the layer
        // was already gone.
        parent->scope().open(child, c.kind, [&afterClose, &child] { afterClose.push_back(onStack(child)); });
        EXPECT_TRUE(onStack(child));
        EXPECT_EQ(child->getSize(), c.size);
        if (!c.layerId.empty()) {
            // The market kind gives its layer an id, so other code can find the window through the
            // manager.
            EXPECT_EQ(GuiManager::get().getWidget<CloseablePanel>(c.layerId), child);
        }
        child->onClose.emit(child.get());
        EXPECT_FALSE(onStack(child));
        EXPECT_EQ(afterClose, std::vector<bool>{false});
    }
    // A child still open closes with its parent.
    const auto child = std::make_shared<CloseablePanel>();
    // A child with an afterClose handler must also go when the parent closes, not just when its
    // own signal is emitted.
    parent->scope().open(child, WindowKind::OverWindow, [] {});
    parent->onClose.emit(parent.get());
    EXPECT_FALSE(onStack(child));
}

// The failed handler gets the reply body, whose detail holds the server's text for a refusal, is
// empty when the JSON lacks the key, and is not empty when parsing fails. A good reply does not
// run it, nor does a refusal that arrives after the window was closed.
TEST_F(WindowScopeTest, FailedRunsOnceIdleForARefusedOrUnusableReplyOfTheOpenWindowOnly) {
    struct Case {
        std::string body;
        // Empty: `failed` does not run.
        std::optional<std::string> why;
        bool closeFirst;
    };
    const Case cases[] = {
        {R"({"n": 4})", std::nullopt, false},
        {R"({"error": "No money"})", "No money", false},
        {R"({"m": 4})", "", false},
        {"<html>", "parse", false},
        {R"({"error": "No money"})", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ScriptedClient sc;
        const auto window = ScopedWindow::create();
        openWindow(window, window->onClose, {});
        std::vector<std::string> whys;
        bool enabledThen = false;
        // No done handler is given, so the good reply in the first case also shows that a request
        // may leave it out.
        window->scope().ask<int>(
            {.route = "/game/get_chat",
             .send = [] { return GameService::getChat(); },
             .read = [](const Reply::Body& body) { return Reply::i32(Reply::expectObject(body), "n"); },
             .failure = WindowScope::Failure::LogOnly,
             .failed =
                 [&](const Reply::Body& body) {
                     whys.push_back(body.detail);
                     // Read inside the handler, because the window must already be enabled when
                     // failed runs; a check after the pass could not tell the order.
                     enabledThen = window->isEnabled();
                 }});
        pass();
        if (c.closeFirst)
            window->onClose.emit(window.get());
        sc.complete(0, 200, c.body);
        pass();
        if (!c.why) {
            EXPECT_TRUE(whys.empty());
            continue;
        }
        ASSERT_EQ(whys.size(), 1u);
        // The word "parse" is a marker of this table, not an expected text: the parser's wording
        // is not fixed here, just that there is some.
        if (*c.why == "parse")
            EXPECT_FALSE(whys[0].empty());
        else
            EXPECT_EQ(whys[0], *c.why);
        EXPECT_TRUE(enabledThen);
    }
}

// Here the children are held by nobody in the test, so parent and children are all released during
// the clear. A window opened and closed afterwards shows that the stack still works both ways.
TEST_F(WindowScopeTest, ClearingTheGuiReleasesAWindowWithItsChildStillOpen) {
    ScriptedClient sc;
    std::weak_ptr<ScopedWindow> weak;
    {
        const auto parent = ScopedWindow::create();
        openWindow(parent, parent->onClose, {});
        // The child is passed as a temporary, so no reference to it remains in the test.
        parent->scope().open(std::make_shared<CloseablePanel>(), WindowKind::HelpPage);
        parent->scope().open(std::make_shared<CloseablePanel>(), WindowKind::SideWindow);
        weak = parent;
    }
    // The parent goes with the stack and takes its children off a stack already empty.
    GuiManager::get().clear();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(GuiManager::get().getGui().getWidgets().size() <= 1u) << "the toasts' group at most";
    const auto next = std::make_shared<CloseablePanel>();
    openWindow(next, next->onClose, {});
    EXPECT_TRUE(onStack(next));
    next->onClose.emit(next.get());
    EXPECT_FALSE(onStack(next));
}

// This kind connects the picker's cancel but not its confirm, so the opener can check the chosen
// item and close the picker itself with close().
TEST_F(WindowScopeTest, AChoosingPickerClosesOnCancelOrWhenItsOpenerClosesIt) {
    ScriptedClient sc;
    const auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {});
    const auto picker = std::make_shared<ChoosingChild>();
    parent->scope().open(picker, WindowKind::ChoosingPicker);
    // A confirm alone keeps it: the opener decides.
    picker->onConfirm.emit(picker.get());
    EXPECT_TRUE(onStack(picker));
    parent->scope().close(picker);
    EXPECT_FALSE(onStack(picker));
    // The scope must forget a child closed this way; otherwise it would still count it and act on
    // it again when the parent closes.
    EXPECT_EQ(parent->scope().openChildren(), 0u);
    // Closing it again, or a window that is no child, changes nothing.
    parent->scope().close(picker);
    // The parent is a window on the stack but not a child of its own scope, so the call must leave
    // it open.
    parent->scope().close(parent);
    EXPECT_TRUE(onStack(parent));

    const auto second = std::make_shared<ChoosingChild>();
    parent->scope().open(second, WindowKind::ChoosingPicker);
    second->onCancel.emit(second.get());
    EXPECT_FALSE(onStack(second));
}

// A filter chooser goes on its choice as on its close, at its kind's size.
TEST_F(WindowScopeTest, AFilterChooserClosesOnItsChoiceAndItsClose) {
    ScriptedClient sc;
    const auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {});
    for (const bool choice : {true, false}) {
        SCOPED_TRACE(choice ? "choice" : "close");
        // A new chooser for each round, so the close round does not depend on what the choice
        // round left behind.
        const auto chooser = std::make_shared<SelectingChild>();
        parent->scope().open(chooser, WindowKind::FilterChooser);
        EXPECT_TRUE(onStack(chooser));
        EXPECT_EQ(chooser->getSize(), gui::Vector2f(1280 * 0.7f, 720 * 0.9f));
        if (choice)
            chooser->onSelect.emit(chooser.get(), 0u);
        else
            chooser->onClose.emit(chooser.get());
        // Both signals lead to the same end: the kind connects the choice as well as the close,
        // and the opener needs no close() of its own.
        EXPECT_FALSE(onStack(chooser));
    }
    EXPECT_EQ(parent->scope().openChildren(), 0u);
}

// The kinds whose opener decides when they close: a choosing chooser goes on its close only, a confirm dialog only
// through its opener or with it; an entity panel at 80 %; a popup that takes no input from the land goes once it
// lost the focus, at the next GUI update, as the event that took the focus is handled by then.
TEST_F(WindowScopeTest, KindsTheirOpenerClosesAndAPopupThatGoesOnceUnfocused) {
    ScriptedClient sc;
    const auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {});
    const auto chooser = std::make_shared<SelectingChild>();
    parent->scope().open(chooser, WindowKind::ChoosingChooser);
    EXPECT_EQ(chooser->getSize(), gui::Vector2f(1280 * 0.7f, 720 * 0.9f));
    chooser->onSelect.emit(chooser.get(), 0u);
    EXPECT_TRUE(onStack(chooser)) << "its opener decides on a choice";
    chooser->onClose.emit(chooser.get());
    EXPECT_FALSE(onStack(chooser));

    const auto dialog = std::make_shared<CloseablePanel>();
    parent->scope().open(dialog, WindowKind::ConfirmDialog);
    // The dialog's own "onClose" is not connected for this kind, so the emission leaves it on the
    // stack until the opener calls close().
    dialog->onClose.emit(dialog.get());
    EXPECT_TRUE(onStack(dialog)) << "closed by its opener only";
    parent->scope().close(dialog);
    EXPECT_FALSE(onStack(dialog));

    const auto panel = std::make_shared<CloseablePanel>();
    parent->scope().open(panel, WindowKind::EntityPanel);
    EXPECT_EQ(panel->getSize(), gui::Vector2f(1280 * 0.8f, 720 * 0.8f));
    panel->onClose.emit(panel.get());
    EXPECT_FALSE(onStack(panel));

    const auto popup = std::make_shared<CloseablePanel>();
    popup->setSize({200, 100});
    parent->scope().open(popup, WindowKind::Popup);
    EXPECT_EQ(popup->getSize(), gui::Vector2f(200, 100)) << "sized by its opener";
    // The parent below was opened with default options, which block and blur the land. With the
    // popup on top the land takes input again and stays sharp.
    EXPECT_TRUE(GuiManager::get().acceptEventBackground());
    EXPECT_FALSE(GuiManager::get().needBlurBackground());
    // The focus is given first because losing it is what starts the close; a popup that had no
    // focus would have nothing to lose.
    popup->setFocused(true);
    popup->setFocused(false);
    EXPECT_TRUE(onStack(popup)) << "until the next GUI update";
    // The close waits for the GUI's clock, so a step of one millisecond is enough to run it.
    // Without this call the popup would stay on the stack.
    GuiManager::get().getGui().updateTime(std::chrono::milliseconds(1));
    EXPECT_FALSE(onStack(popup));

    // Open ones close with their parent, the popup at once.
    const auto second = std::make_shared<CloseablePanel>();
    const auto secondPopup = std::make_shared<CloseablePanel>();
    parent->scope().open(second, WindowKind::ConfirmDialog);
    parent->scope().open(secondPopup, WindowKind::Popup);
    // No time step follows, so the popup's delayed close plays no part: the parent's close must
    // take it off directly, as it does the dialog.
    parent->onClose.emit(parent.get());
    EXPECT_FALSE(onStack(second));
    EXPECT_FALSE(onStack(secondPopup));
}

// The send function returns a default PendingResponse, which carries no request. No reply is
// completed here, so a single pass has to end the request and free the window; otherwise it would
// stay disabled while waiting for an answer that cannot come.
TEST_F(WindowScopeTest, ARequestThatCannotBeSentEndsAndLeavesTheWindowIdle) {
    ScriptedClient sc;
    std::vector<std::string> trace;
    const auto window = ScopedWindow::create();
    openWindow(window, window->onClose, {});
    window->scope().ask<int>({.route = "/game/get_chat",
                              .send = [] { return http::PendingResponse{}; },
                              .read = [](const Reply::Body&) { return 1; },
                              .done = [&trace](int&) { trace.push_back("done"); }});
    pass();
    EXPECT_TRUE(trace.empty());
    EXPECT_FALSE(window->scope().busy());
    EXPECT_TRUE(window->isEnabled());
}

} // namespace
