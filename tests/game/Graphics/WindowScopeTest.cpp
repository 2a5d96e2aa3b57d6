// A window's scope: how its requests end (value, refusal, unusable body, failed status, window gone or closed,
// superseded), what busy does to the window, and its children closing with it.
#include "Graphics/WindowScope.hpp"

#include "client/ScriptedClient.hpp"
#include "gui/GuiTestSupport.hpp"

#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/Widget/CloseablePanel.hpp"
#include "Network/GameClient.hpp"
#include "Network/GameService.hpp"
#include "Utils/Logging.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

    static Ptr create(WindowScope::BusyStyle style = {}, std::weak_ptr<const void> owner = {}) {
        auto window = std::make_shared<ScopedWindow>();
        window->setSize({400, 300});
        window->m_scope = std::make_unique<WindowScope>(window, window->onClose, std::move(owner), std::move(style));
        return window;
    }
    WindowScope& scope() { return *m_scope; }

    // Asks for the chat; the reply's "n" is the value.
    void askNumber(std::vector<std::string>& trace, WindowScope::Failure failure = WindowScope::Failure::InGame,
                   std::string kind = {}, bool action = false, std::string failureText = {}) {
        m_scope->ask<int>({.route = "/game/get_chat",
                           .send = [] { return GameService::getChat(); },
                           .read = [](const Reply::Body& body) { return Reply::i32(Reply::expectObject(body), "n"); },
                           .done = [&trace](int& n) { trace.push_back("done " + std::to_string(n)); },
                           .failure = failure,
                           .failureText = std::move(failureText),
                           .kind = std::move(kind),
                           .effects = action ? std::function<void(int&)>([&trace](int& n) {
                               trace.push_back("effects " + std::to_string(n));
                           })
                                             : std::function<void(int&)>{},
                           .action = action});
    }

private:
    std::unique_ptr<WindowScope> m_scope;
};

bool loggedError(const Logging::Capture& capture, std::string_view start) {
    for (const Logging::Record& r : capture.records())
        if (r.level == Logging::Level::Error && r.message.rfind(start, 0) == 0)
            return true;
    return false;
}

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
    void TearDown() override { GuiManager::get().clear(); }

    static void pass() { GameClient::get()->handleReplies(); }
};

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
        const auto window = ScopedWindow::create();
        openWindow(window, window->onClose, {});
        window->askNumber(trace, c.failure, {}, false, c.failureText);
        pass();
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
        GuiManager::get().clear();
    }
}

TEST_F(WindowScopeTest, AClosedOrReleasedWindowIsNeverTouchedButAnActionStillReports) {
    struct Case {
        const char* name;
        bool action;
        bool release; // the window released, not only closed
        bool withOwner;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"closed: a plain reply is dropped", false, false, false, {}},
        {"released: a plain reply is dropped", false, true, false, {}},
        {"closed: an action reports its effects only", true, false, true, {"effects 3"}},
        {"released: an action reports its effects only", true, true, true, {"effects 3"}},
        {"released, no owner: the action still reports", true, true, false, {"effects 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedClient sc;
        std::vector<std::string> trace;
        const auto owner = std::make_shared<int>(0);
        auto window =
            ScopedWindow::create({}, c.withOwner ? std::weak_ptr<const void>(owner) : std::weak_ptr<const void>{});
        openWindow(window, window->onClose, {});
        window->askNumber(trace, WindowScope::Failure::InGame, {}, c.action);
        pass();
        window->onClose.emit(window.get());
        EXPECT_FALSE(onStack(window));
        EXPECT_TRUE(window->scope().closed());
        if (c.release)
            window.reset();
        sc.complete(0, 200, R"({"n": 3})");
        pass();
        EXPECT_EQ(trace, c.trace);
        EXPECT_TRUE(sc.host().notices().empty());
        EXPECT_FALSE(GameClient::get()->hasPendingRequest());
        // A window asked after its close sends nothing.
        if (window) {
            window->askNumber(trace);
            pass();
            EXPECT_EQ(sc.count(), 1u);
        }
    }
}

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
    EXPECT_TRUE(window->scope().busy());
    sc.complete(0, 200, R"({"n": 1})");
    pass();
    EXPECT_EQ(trace, (std::vector<std::string>{"done 2", "done 9"}));
    EXPECT_TRUE(capture.contains(Logging::Level::Debug, "Superseded reply to /game/get_chat dropped"));
    EXPECT_FALSE(window->scope().busy());
    EXPECT_TRUE(window->isEnabled());
}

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
    EXPECT_TRUE(window->scope().busy());
    sc.complete(1, 200, R"({"n": 2})");
    pass();
    EXPECT_EQ(marker, (std::vector<bool>{true, false}));
    EXPECT_EQ(trace, (std::vector<std::string>{"done 1", "effects 2", "done 2"}));
    window->onClose.emit(window.get());
    EXPECT_FALSE(onStack(window));
}

TEST_F(WindowScopeTest, ChildrenCloseWithTheirParentAndByTheirKindsSignals) {
    ScriptedClient sc;
    const auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {});
    const auto help = std::make_shared<CloseablePanel>();
    const auto side = std::make_shared<CloseablePanel>();
    parent->scope().open(help, WindowKind::HelpPage);
    parent->scope().open(side, WindowKind::SideWindow);
    EXPECT_TRUE(onStack(help));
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

// A filter chooser goes on its choice as on its close, at its kind's size.
TEST_F(WindowScopeTest, AFilterChooserClosesOnItsChoiceAndItsClose) {
    ScriptedClient sc;
    const auto parent = ScopedWindow::create();
    openWindow(parent, parent->onClose, {});
    struct Chooser : CloseablePanel {
        gui::SignalUInt onSelect{"onSelect"};
        gui::Signal& getSignal(gui::String name) override {
            return name == onSelect.getName() ? onSelect : CloseablePanel::getSignal(std::move(name));
        }
    };
    for (const bool choice : {true, false}) {
        SCOPED_TRACE(choice ? "choice" : "close");
        const auto chooser = std::make_shared<Chooser>();
        parent->scope().open(chooser, WindowKind::FilterChooser);
        EXPECT_TRUE(onStack(chooser));
        EXPECT_EQ(chooser->getSize(), gui::Vector2f(1280 * 0.7f, 720 * 0.9f));
        if (choice)
            chooser->onSelect.emit(chooser.get(), 0u);
        else
            chooser->onClose.emit(chooser.get());
        EXPECT_FALSE(onStack(chooser));
    }
    EXPECT_EQ(parent->scope().openChildren(), 0u);
}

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
