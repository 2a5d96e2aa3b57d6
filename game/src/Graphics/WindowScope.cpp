#include "Graphics/WindowScope.hpp"

#include "Core/LanguageManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Network/GameClient.hpp"
#include "Network/LinkedRequests.hpp"
#include "Utils/Assert.hpp"
#include "Utils/common.hpp"

#include <gui/Timer.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

struct KindRow {
    WindowKind kind;
    WindowOptions options;
    // The child's signals that close it, by name; the child's own close signal first.
    std::initializer_list<const char*> closeSignals;
    // The close handlers are forgotten when the child closes: it is opened again later.
    bool kept = false;
    // The child takes the opener's size.
    bool openerSize = false;
    // The close waits for the next GUI update: the signal comes in the middle of an event.
    bool deferred = false;
};

const gui::Layout2d kSide{"50%", "95%"};
const gui::Layout2d kPicker{"80%", "80%"};
const gui::Layout2d kLarge{"85%", "85%"};
const gui::Layout2d kChooser{"70%", "90%"};

const KindRow kindRows[] = {
    {WindowKind::Encyclopedia, {.size = kLarge}, {"onClose"}},
    {WindowKind::ItemPicker, {.size = kPicker}, {"onCancel", "onConfirm"}},
    {WindowKind::ChoosingPicker, {.size = kPicker}, {"onCancel"}},
    {WindowKind::EntityPicker, {.size = kPicker}, {"onCancel", "onConfirm"}},
    {WindowKind::ChoiceDialog, {}, {"onChoice"}},
    {WindowKind::InputDialog, {}, {"onCancel", "onConfirm"}},
    {WindowKind::HelpPage, {.size = kLarge}, {"onClose"}},
    {WindowKind::SideWindow, {.size = kSide}, {"onClose"}},
    {WindowKind::KeptWindow, {.size = kPicker}, {"onClose"}, true},
    {WindowKind::OverWindow, {}, {"onClose"}, false, true},
    {WindowKind::ChartWindow, {.size = kPicker}, {"onClose"}},
    {WindowKind::SmallHelpPage, {.size = gui::Layout2d{"50%", "50%"}}, {"onClose"}},
    {WindowKind::FilterChooser, {.size = kChooser}, {"onClose", "onSelect"}},
    {WindowKind::WelcomePage, {.size = kPicker}, {"onClose"}},
    {WindowKind::StoragePanel, {.size = kLarge}, {"onClose"}},
    {WindowKind::ChoosingChooser, {.size = kChooser}, {"onClose"}},
    {WindowKind::ConfirmDialog, {}, {}},
    {WindowKind::EntityPanel, {.size = kPicker}, {"onClose"}},
    {WindowKind::Popup,
     {.centred = false, .modal = false, .blur = false, .seeOnly = false},
     {"Unfocused"},
     false,
     false,
     true},
    {WindowKind::TutorialPage, {.size = gui::Layout2d{"70%", "70%"}}, {"onClose"}},
    {WindowKind::MarketOverWindow, {.layerId = "marketPlace"}, {"onClose"}, false, true},
};

const KindRow& rowOf(WindowKind kind) {
    for (const KindRow& row : kindRows)
        if (row.kind == kind)
            return row;
    QM_ASSERT(false && "every kind has a row");
    return kindRows[0];
}

// Takes the child's layer off; nothing once the child is gone.
std::function<void()> takingOff(const std::weak_ptr<gui::Widget>& child) {
    return [child] {
        if (const gui::Widget::Ptr c = child.lock())
            GuiManager::get().removeLayer(c);
    };
}

void closeOnSignals(const gui::Widget::Ptr& child, const KindRow& row) {
    for (const char* name : row.closeSignals)
        if (row.deferred)
            child->getSignal(name).connect([takeOff = takingOff(child)] { gui::Timer::scheduleCallback(takeOff); });
        else
            child->getSignal(name).connect(takingOff(child));
}

} // namespace

WindowOptions kindOptions(WindowKind kind) {
    return rowOf(kind).options;
}

struct WindowScope::State {
    std::weak_ptr<gui::Widget> window;
    gui::Signal* onClose = nullptr;
    std::weak_ptr<const void> owner;
    BusyStyle style;
    // Owns the window's plain chains: released when the window closes, so their replies are dropped.
    std::shared_ptr<int> open = std::make_shared<int>(0);
    int running = 0;
    int actions = 0;
    std::map<std::string, std::uint64_t> latest;
    std::uint64_t nextNumber = 0;
    std::vector<std::weak_ptr<gui::Widget>> children;
    // Forgets the close handlers of a kept child's opening; run only while the child lives.
    std::vector<std::pair<std::weak_ptr<gui::Widget>, std::function<void()>>> keptHandlers;

    bool isOpen() const { return open != nullptr && !window.expired(); }
    bool mayClose() const { return style.closable || actions == 0; }

    void setBusy(bool busy) {
        const gui::Widget::Ptr w = window.lock();
        if (!w)
            return;
        if (style.disable)
            w->setEnabled(!busy);
        if (style.marker)
            style.marker(busy);
    }

    void closeChildren() {
        // A copy: closing a child may open or close others.
        const std::vector<std::weak_ptr<gui::Widget>> open = std::move(children);
        children.clear();
        const auto kept = std::move(keptHandlers);
        keptHandlers.clear();
        for (const auto& [weak, forget] : kept)
            if (!weak.expired())
                forget();
        // A child off the GUI is closed already, or goes with every layer (a scene switch clears the stack while
        // it releases this window): the stack is left alone.
        for (const std::weak_ptr<gui::Widget>& weak : open)
            if (const gui::Widget::Ptr child = weak.lock(); child && child->getParent() != nullptr)
                GuiManager::get().removeLayer(child);
    }

    void closed() {
        closeChildren();
        open.reset();
    }
};

WindowScope::WindowScope(const gui::Widget::Ptr& window, gui::Signal& onClose, std::weak_ptr<const void> owner,
                         BusyStyle busy)
    : m_state(std::make_shared<State>()) {
    QM_ASSERT(window);
    m_state->window = window;
    m_state->onClose = &onClose;
    m_state->owner = std::move(owner);
    m_state->style = std::move(busy);
    // Connected before the opener's handler, so the children leave first; a refused close changes nothing.
    onClose.connect([weak = std::weak_ptr<State>(m_state)] {
        if (const auto state = weak.lock(); state && state->mayClose())
            state->closed();
    });
}

WindowScope::WindowScope(const gui::Widget::Ptr& window, gui::Signal& onClose)
    : WindowScope(window, onClose, {}, BusyStyle{}) {}

WindowScope::~WindowScope() {
    m_state->closeChildren();
}

bool WindowScope::busy() const {
    return m_state->running > 0;
}

bool WindowScope::closed() const {
    return !m_state->isOpen();
}

bool WindowScope::mayClose() const {
    return m_state->mayClose();
}

std::size_t WindowScope::openChildren() const {
    std::size_t count = 0;
    for (const std::weak_ptr<gui::Widget>& child : m_state->children)
        if (!child.expired())
            ++count;
    return count;
}

void WindowScope::open(const gui::Widget::Ptr& child, WindowKind kind) {
    QM_ASSERT(child);
    const KindRow& row = rowOf(kind);
    const std::weak_ptr<gui::Widget> weakChild = child;
    WindowOptions options = row.options;
    if (const gui::Widget::Ptr w = m_state->window.lock(); w && row.openerSize)
        options.size = w->getSizeLayout();
    // On the stack first: putting it there takes the focus from every layer, the child's own included.
    openWindow(child, options);
    if (row.kept) {
        // The signals are the child's own: they live as long as the child, which is alive whenever forget runs.
        auto connections = std::make_shared<std::vector<std::pair<gui::Signal*, std::uint64_t>>>();
        const auto forget = [connections] {
            for (const auto& [signal, id] : *connections)
                signal->disconnect(id);
            connections->clear();
        };
        for (const char* name : row.closeSignals) {
            gui::Signal& signal = child->getSignal(name);
            connections->emplace_back(&signal, signal.connect([forget, takeOff = takingOff(weakChild)] {
                forget();
                takeOff();
            }));
        }
        std::erase_if(m_state->keptHandlers, [](const auto& entry) { return entry.first.expired(); });
        m_state->keptHandlers.emplace_back(weakChild, forget);
    } else {
        closeOnSignals(child, row);
    }
    m_state->children.push_back(weakChild);
}

void WindowScope::open(const gui::Widget::Ptr& child, WindowKind kind, std::function<void()> afterClose) {
    const KindRow& row = rowOf(kind);
    QM_ASSERT(row.closeSignals.size() > 0 && !row.deferred && "afterClose follows a close signal of the child");
    open(child, kind);
    // Connected after the kind's own handler, so the layer is gone first.
    child->getSignal(*row.closeSignals.begin()).connect(std::move(afterClose));
}

void WindowScope::close(const gui::Widget::Ptr& child) {
    std::vector<std::weak_ptr<gui::Widget>>& children = m_state->children;
    const auto it = std::find_if(children.begin(), children.end(),
                                 [&child](const std::weak_ptr<gui::Widget>& c) { return c.lock() == child; });
    if (it == children.end())
        return;
    children.erase(it);
    GuiManager::get().removeLayer(child);
}

void WindowScope::start(Chain chain) {
    State& state = *m_state;
    if (!state.isOpen())
        return;
    std::uint64_t number = 0;
    if (!chain.kind.empty())
        state.latest[chain.kind] = number = ++state.nextNumber;
    if (state.running++ == 0)
        state.setBusy(true);
    if (chain.action)
        ++state.actions;

    // Set when the reply was refused or unusable, for `failed`.
    const auto why = std::make_shared<std::optional<Reply::Body>>();
    LinkedRequests lr;
    // A plain request lives with the open window; an action with the scope's owner, or with nothing.
    if (!chain.action)
        lr.setOwner(state.open);
    else if (!state.owner.expired())
        lr.setOwner(state.owner);
    const std::weak_ptr<State> weak = m_state;
    lr.addAsyncTask(
        std::move(chain.send),
        [weak, number, kind = chain.kind, route = chain.route, readReply = std::move(chain.read),
         failure = chain.failure, failureText = chain.failureText, why](const http::Response& r) {
            const auto state = weak.lock();
            if (!kind.empty() && (!state || state->latest[kind] != number)) {
                LOG_DEBUG(logger, "Superseded reply to {} dropped", route);
                return false;
            }
            // A plain request's chain is owned by the open window: only an action reads a reply after the close.
            const bool windowOpen = state && state->isOpen();
            const Reply::Body body = Reply::classify(r.text);
            const bool quiet = failure == Failure::LogOnly || failure == Failure::CloseQuietly;
            bool read = false;
            *why = body;
            if (body.kind == Reply::Kind::Refusal) {
                if (quiet)
                    LOG_ERROR(logger, "Error: {}", body.detail);
                else if (failureText.empty())
                    Reply::toastRefusal(body.detail);
                else
                    Reply::toastRefusal(body.detail, failureText);
            } else {
                if (body.kind == Reply::Kind::Malformed)
                    LOG_ERROR(logger, "Unusable reply to {}: {}", route, body.detail);
                else
                    read = readReply(body, windowOpen);
                if (!read && !quiet) {
                    if (failureText.empty())
                        Reply::failInGame();
                    else
                        Reply::toastError(tr(failureText));
                }
            }
            if (!read && (failure == Failure::Close || failure == Failure::CloseQuietly) && windowOpen) {
                if (const gui::Widget::Ptr w = state->window.lock())
                    state->onClose->emit(w.get());
            }
            if (read)
                why->reset();
            return read;
        },
        chain.expectedStatus);
    lr.setEnd([weak, action = chain.action, why, failed = std::move(chain.failed)](ChainEnd) {
        const auto state = weak.lock();
        if (!state)
            return;
        if (action)
            --state->actions;
        if (--state->running == 0)
            state->setBusy(false);
        if (failed && *why && state->isOpen())
            failed(**why);
    });
    GameClient::get()->request(lr);
}
