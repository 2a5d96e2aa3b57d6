#pragma once

// One window's life cycle, in an object the window holds, made in its `create` from the window and its close
// signal:
// - ask: a request chain owned by the window. The window is busy from the request until the chain's end step,
//   however the chain ends (LinkedRequests.hpp); the reply's whole body is read under Reply::guard, `done` gets
//   the value only, and a refusal or an unusable body goes to the failure named in the request.
// - kinds of request: a request of a kind supersedes the one of that kind still running; the reply of the older
//   one is dropped (logged at Debug), so the window shows the reply of its latest request only.
// - actions: a request whose effect the server keeps (a purchase, a sale, a change of an own offer) outlives the
//   window. Closed while it runs, the window's `done` is skipped but the reply is still read and `effects` still
//   run, owned by the scope's owner (the scene or the market window). A window whose busy style is not closable
//   refuses to close while an action runs (openWindow's mayClose). `orphaned` stands in for `done` once the window
//   is closed, for an effect only the window would have made (a building paid for and no longer placed).
// - children: open(child, kind) opens a child window with the size, options and close signals of its kind
//   (the table of WindowKind); children close with the window, before it. A kept window (made once, opened
//   again and again) keeps no handler of an opening once that opening ends.
// Busy means the style given: the window disabled (its children with it), a hook for a window's own marker.
// Main thread only.
//
//     m_scope = std::make_unique<WindowScope>(self, onClose);
//     m_scope->ask<Money>({.route = MarketService::kGetMoney, .send = MarketService::getMoney,
//                          .read = readMoney, .done = [this](Money m) { showMoney(m); }});

#include "Graphics/WindowOpening.hpp"
#include "Network/Reply.hpp"

#include "http/AsyncResponse.hpp"

#include <gui/Signal.hpp>
#include <gui/Widget.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// The kinds of child window; each row of the table says its size, options and close signals.
enum class WindowKind {
    Encyclopedia,   // the encyclopedia over a window; closes itself
    ItemPicker,     // closes on cancel and on confirm
    ChoosingPicker, // an item picker whose opener decides on confirm whether it closes (a vehicle picker)
    EntityPicker,   // closes on cancel and on confirm
    ChoiceDialog,   // closes on its choice
    InputDialog,    // closes on cancel and on confirm
    HelpPage,       // closes itself
    SideWindow,     // closes itself
    KeptWindow,     // a window made once and shown again (the land search): closes itself; the close handlers the
                    // scope connects last one opening
    OverWindow,     // a window over its opener, at the opener's size; closes itself
    ChartWindow,    // a chart over a window; closes itself
    SmallHelpPage,  // a help page of a few lines over a window; closes itself
    FilterChooser,  // an inserter's item filter chooser: closes itself and on its choice
    WelcomePage,    // the first game's welcome page over the land; closes itself
    StoragePanel,   // the cloud storage panel over the land; closes itself
    // A filter chooser whose opener decides on its choice whether it closes (the toolbox's, which waits for a
    // refund): closes itself.
    ChoosingChooser,
    ConfirmDialog, // a choice dialog that its opener closes once the answer is acted on (a destroy and its refund)
    EntityPanel,   // a panel on one entity of the land (the customization panel); closes itself
    // Beside its opener, neither modal nor hiding nor blurring the land: closes when it loses the focus, once the
    // event that took the focus is handled.
    Popup,
    // A help page of the tutorial with its pictures, over the land; closes itself.
    TutorialPage,
    // The market window over its opener (the cloud storage panel), at the opener's size, under the HUD market's
    // layer id, which the tutorial looks for: closes itself.
    MarketOverWindow,
};

// The options of `kind`'s row, for a page opened by what holds no scope (the tutorial, which opens its help pages
// from its panel and from its steps).
WindowOptions kindOptions(WindowKind kind);

class WindowScope {
public:
    // Where a refusal or an unusable reply goes.
    enum class Failure {
        InGame,  // a toast: the refusal's own text, or "Error when requesting" (or the request's failureText)
        LogOnly, // the log line of the guard, nothing shown
        Close,   // the in-game failure, and the window closes
        // The log line only, and the window closes (a window whose failed load closes it without a toast).
        CloseQuietly,
    };

    struct BusyStyle {
        // The window (and so its children) disabled while busy.
        bool disable = true;
        // False: the window refuses to close while an action runs.
        bool closable = true;
        // The window's own marker (a loading title), told each change.
        std::function<void(bool busy)> marker{};
    };

    template <class T> struct Ask {
        // The route, for the log.
        std::string_view route;
        // Sends the request when the chain reaches it.
        std::function<http::PendingResponse()> send;
        // Reads the whole body; throws Reply::Malformed (or what Reply::guard catches) for an unusable one.
        std::function<T(const Reply::Body&)> read;
        // With the value, while the window lives and is open.
        std::function<void(T&)> done{};
        Failure failure = Failure::InGame;
        // The window's own toast text id for a refusal or an unusable body (the storage windows' rule); empty: a
        // refusal's own text, "Error when requesting" for an unusable body.
        std::string failureText{};
        // Empty: supersedes nothing.
        std::string kind{};
        // An action: run with the value even once the window is closed, owned by the scope's owner.
        std::function<void(T&)> effects{};
        // An action's stand-in for `done` once the window has closed: what the window would have made of the
        // value, made another way (build mode, left, gives back what it paid for a building it no longer places).
        std::function<void(T&)> orphaned{};
        bool action = false;
        long expectedStatus = 200;
        // After the failure policy, once the window is idle again and while it is open, with the refused or unusable
        // body (its detail: the refusal's id, the parse error, empty when the reader rejected it).
        std::function<void(const Reply::Body& body)> failed{};
    };

    // `onClose` is the window's close signal: connected first, so children close before the window.
    // `owner` keeps actions alive once the window is gone; without one they have no owner.
    WindowScope(const gui::Widget::Ptr& window, gui::Signal& onClose, std::weak_ptr<const void> owner, BusyStyle busy);
    WindowScope(const gui::Widget::Ptr& window, gui::Signal& onClose);
    ~WindowScope();
    WindowScope(const WindowScope&) = delete;
    WindowScope& operator=(const WindowScope&) = delete;

    template <class T> void ask(Ask<T> request);

    bool busy() const;
    bool closed() const;
    // False while an action runs in a window that is not closable when busy.
    bool mayClose() const;

    // Opens `child` as a layer with the options of `kind`; it closes when the window closes.
    void open(const gui::Widget::Ptr& child, WindowKind kind);
    // The same; `afterClose` runs on the child's own close signal, once its layer is gone.
    void open(const gui::Widget::Ptr& child, WindowKind kind, std::function<void()> afterClose);
    // Takes an open child off now, as its kind's close signals do (a choosing picker whose opener accepted the
    // choice); nothing for a child that is not open.
    void close(const gui::Widget::Ptr& child);
    std::size_t openChildren() const;

    struct State;

private:
    // The request as the chain runs it: `read` gives false for a reply it could not use.
    struct Chain {
        std::string_view route;
        std::function<http::PendingResponse()> send;
        std::function<bool(const Reply::Body&, bool windowOpen)> read;
        Failure failure;
        std::string failureText;
        std::string kind;
        bool action;
        long expectedStatus;
        std::function<void(const Reply::Body&)> failed;
    };
    void start(Chain chain);

    std::shared_ptr<State> m_state;
};

template <class T> void WindowScope::ask(Ask<T> request) {
    Chain chain{request.route,   std::move(request.send),        {},
                request.failure, std::move(request.failureText), request.kind,
                request.action,  request.expectedStatus,         std::move(request.failed)};
    chain.read = [route = request.route, read = std::move(request.read), done = std::move(request.done),
                  effects = std::move(request.effects),
                  orphaned = std::move(request.orphaned)](const Reply::Body& body, bool windowOpen) {
        T value{};
        if (!Reply::guard(route, [&] { value = read(body); }))
            return false;
        if (effects)
            effects(value);
        if (windowOpen && done)
            done(value);
        else if (!windowOpen && orphaned)
            orphaned(value);
        return true;
    };
    start(std::move(chain));
}
