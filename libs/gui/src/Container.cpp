/*
 * Owns child widgets and passes events, focus, time and drawing on to them. The order of m_widgets
 * is the stacking order: drawing runs forwards and hit tests run backwards, so the last child is
 * on top. Four pointers record which child is hovered, focused or held by each mouse button, and
 * they must be cleared when that child leaves. Since handlers may add or remove widgets at any
 * call, the methods hold local references, update their own state first and ask isChild again
 * before going on.
 */
#include "gui/Container.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Exception.hpp"
#include "gui/SubwidgetContainer.hpp"

#include <algorithm>

namespace gui {
namespace {
// Copies of child lists without a heap allocation per frame: vectors are reused. Once the thread's pool is gone
// (widgets touched while the program exits), each copy keeps its own vector.
thread_local bool poolGone = false;

// Taking a vector out of the pool lets nested containers each have their own snapshot at the same
// time; the vector goes back when the snapshot ends.
class Snapshot {
public:
    explicit Snapshot(const std::vector<Widget::Ptr>& source) {
        if (Pool* p = pool(); p != nullptr && !p->lists.empty()) {
            m_list = std::move(p->lists.back());
            p->lists.pop_back();
        }
        m_list.assign(source.begin(), source.end());
    }
    ~Snapshot() {
        // Emptied first, so that the pool keeps only the storage and no widget stays alive because
        // of it.
        m_list.clear();
        if (Pool* p = pool())
            p->lists.push_back(std::move(m_list));
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    const std::vector<Widget::Ptr>& list() const { return m_list; }

private:
    struct Pool {
        std::vector<std::vector<Widget::Ptr>> lists;
        // The flag is a plain bool and stays readable after the pool is destroyed, which is how
        // later snapshots find out.
        ~Pool() { poolGone = true; }
    };
    static Pool* pool() {
        if (poolGone)
            return nullptr;
        static thread_local Pool p;
        return &p;
    }
    std::vector<Widget::Ptr> m_list;
};
} // namespace

Container::Container(const char* typeName, bool initRenderer) : Widget(typeName, initRenderer) {}

Container::Container(const Container& other) : Widget(other) {
    // Children are copied as new widgets, each with its name; those that return no clone are left
    // out.
    for (const auto& child : other.m_widgets)
        if (auto copy = child->clone())
            add(copy, copy->getWidgetName());
}

Container::~Container() {
    // Children can outlive the container through other references, and their raw parent pointer
    // would then dangle.
    for (const auto& child : m_widgets)
        child->m_parent = nullptr;
}

bool Container::isChild(const Widget* widget) const {
    return widget && widget->m_parent == this;
}

void Container::add(const Widget::Ptr& widget, const String& widgetName) {
    if (!widget)
        throw Exception("Cannot add a null widget to a container");
    // Walking up the parents finds a widget that contains this container; adding it would make a
    // cycle that owns itself.
    for (const Widget* p = this; p; p = p->m_parent)
        if (p == widget.get())
            throw Exception("Cannot add a widget to itself or to one of its descendants");
    // A widget has one parent at a time. Adding a child again to the same container moves it to
    // the top.
    if (widget->m_parent)
        widget->m_parent->remove(widget);
    if (!widgetName.empty())
        widget->setWidgetName(widgetName);
    m_widgets.push_back(widget);
    widget->setParent(this);
}

// Clears the pointers that refer to the child. wasFocused is only ever set to true, so the caller
// has to start it at false.
void Container::forget(const Widget* child, bool& wasFocused) {
    if (m_widgetBelowMouse.get() == child)
        m_widgetBelowMouse = nullptr;
    if (m_widgetWithLeftMouseDown.get() == child) {
        m_widgetWithLeftMouseDown = nullptr;
        m_draggingWidget = false;
    }
    if (m_widgetWithRightMouseDown.get() == child)
        m_widgetWithRightMouseDown = nullptr;
    if (m_focusedWidget.get() == child) {
        m_focusedWidget = nullptr;
        wasFocused = true;
    }
}

bool Container::remove(const Widget::Ptr& widget) {
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end())
        return false;
    // The argument may refer to the very slot that is erased, so a separate reference keeps the
    // widget alive.
    const Widget::Ptr keep = *it;
    m_widgets.erase(it);
    bool wasFocused = false;
    forget(keep.get(), wasFocused);
    keep->m_mouseHover = false;
    keep->m_mouseDown = false;
    keep->setParent(nullptr);
    // The container is consistent now: a handler of onUnfocus may change it again.
    if (wasFocused || keep->isFocused())
        keep->setFocused(false);
    return true;
}

void Container::removeAllWidgets() {
    // The list is emptied and every child detached before focus is taken away, so an unfocus
    // handler finds an empty container and may fill it again.
    std::vector<Widget::Ptr> old;
    old.swap(m_widgets);
    const Widget::Ptr focused = m_focusedWidget;
    m_widgetBelowMouse = nullptr;
    m_widgetWithLeftMouseDown = nullptr;
    m_widgetWithRightMouseDown = nullptr;
    m_focusedWidget = nullptr;
    m_draggingWidget = false;
    for (const auto& w : old) {
        w->m_mouseHover = false;
        w->m_mouseDown = false;
        w->setParent(nullptr);
    }
    for (const auto& w : old)
        if (w->isFocused())
            w->setFocused(false);
    (void)focused;
}

Widget::Ptr Container::get(const String& widgetName) const {
    if (widgetName.empty())
        return nullptr;
    // Direct children are all compared before any nested container is searched, so a near match
    // wins over a deeper one.
    for (const auto& w : m_widgets)
        if (w->getWidgetName() == widgetName)
            return w;
    for (const auto& w : m_widgets) {
        if (auto* c = dynamic_cast<const Container*>(w.get())) {
            if (auto found = c->get(widgetName))
                return found;
        } else if (auto* s = dynamic_cast<const SubwidgetContainer*>(w.get())) {
            if (auto found = s->getContainer()->get(widgetName))
                return found;
        }
    }
    return nullptr;
}

void Container::moveWidgetToFront(const Widget::Ptr& widget) {
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end())
        return;
    const Widget::Ptr keep = *it;
    m_widgets.erase(it);
    // The end of the list is drawn last and hit first.
    m_widgets.push_back(keep);
}

void Container::moveWidgetToBack(const Widget::Ptr& widget) {
    auto it = std::find(m_widgets.begin(), m_widgets.end(), widget);
    if (it == m_widgets.end())
        return;
    const Widget::Ptr keep = *it;
    m_widgets.erase(it);
    m_widgets.insert(m_widgets.begin(), keep);
}

Widget::Ptr Container::getFocusedLeaf() const {
    // Follows the focus downwards and stops at the last widget that has none below it, which can
    // itself be a container.
    Widget::Ptr leaf = m_focusedWidget;
    while (leaf) {
        Widget::Ptr next;
        if (auto* c = dynamic_cast<Container*>(leaf.get()))
            next = c->m_focusedWidget;
        else if (auto* s = dynamic_cast<SubwidgetContainer*>(leaf.get()))
            next = s->getContainer();
        if (!next)
            break;
        leaf = next;
    }
    return leaf;
}

Vector2f Container::toChildCoordinates(const Widget& child, Vector2f pos) const {
    // From the parent's space into the content: with the container at (100, 50), a child offset of
    // (1, 23) and a content offset of (0, 40), the point (121, 113) becomes (20, 80).
    const Vector2f local = pos - m_position - getChildWidgetsOffset() + getContentOffset();
    // The child's own transform is undone, then its position is added back, because widgets expect
    // points in their parent's space and subtract their position themselves.
    return child.getTransform().getInverse().transformPoint(local) + child.getPosition();
}

Widget::Ptr Container::getWidgetAtPosition(Vector2f pos) const {
    for (auto it = m_widgets.rbegin(); it != m_widgets.rend(); ++it) {
        const Widget::Ptr& w = *it;
        // Disabled widgets are found as well, so they cover what lies below them instead of
        // letting events through.
        if (w->isVisible() && w->isMouseOnWidget(toChildCoordinates(*w, pos)))
            return w;
    }
    return nullptr;
}

void Container::innerSizeChanged() {
    if (m_widgets.empty())
        return;
    Snapshot children(m_widgets);
    // Only layouts with a percentage are recalculated here. The check for isChild skips widgets
    // removed by an earlier step of this loop.
    for (const auto& w : children.list())
        if (isChild(w.get()) && (w->m_sizeLayout.x.usesPercentage() || w->m_sizeLayout.y.usesPercentage() ||
                                 w->m_positionLayout.x.usesPercentage() || w->m_positionLayout.y.usesPercentage()))
            w->recalculateLayouts();
}

void Container::childFocused(Widget* child) {
    // The container takes the focus itself first, then swaps the child. The new child is stored
    // before the old one is unfocused, so the old one no longer counts as focused while its
    // handlers run.
    if (!m_focused)
        setFocused(true);
    if (m_focusedWidget.get() == child)
        return;
    Widget::Ptr old = m_focusedWidget;
    for (const auto& w : m_widgets)
        if (w.get() == child)
            m_focusedWidget = w;
    if (old && old.get() != child)
        old->setFocused(false);
}

void Container::setFocused(bool focused) {
    if (!focused && m_focusedWidget) {
        // The child loses focus before the container does.
        const Widget::Ptr child = m_focusedWidget;
        child->setFocused(false);
        m_focusedWidget = nullptr;
    }
    Widget::setFocused(focused);
}

void Container::setVisible(bool visible) {
    // A hidden widget is no longer found by hit tests, so the hover state is ended while hiding.
    if (!visible)
        mouseNoLongerOnWidget();
    Widget::setVisible(visible);
}

void Container::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
}

void Container::updateInheritedState() {
    // The values from before the base call show whether anything changed; if not, the whole
    // subtree is spared.
    const float opacity = m_opacityCached;
    const Font font = m_fontCached;
    Widget::updateInheritedState();
    // The children take only these two from their parent, and follow every change of their own.
    if (opacity == m_opacityCached && font == m_fontCached)
        return;
    for (const auto& w : m_widgets)
        w->updateInheritedState();
}

bool Container::leftMousePressed(Vector2f pos) {
    Widget::leftMousePressed(pos);
    const Widget::Ptr w = getWidgetAtPosition(pos);
    if (!w || !w->isEnabled()) {
        m_widgetWithLeftMouseDown = nullptr;
        m_draggingWidget = false;
        // A press on empty space takes the focus away, while one on a disabled child leaves it
        // where it is.
        if (!w && m_focusedWidget) {
            const Widget::Ptr focused = m_focusedWidget;
            focused->setFocused(false);
        }
        return false;
    }
    m_widgetWithLeftMouseDown = w;
    m_draggingWidget = false;
    // A press can come without a move to that spot before it, so the hover state is brought up to
    // date here too.
    if (w != m_widgetBelowMouse) {
        const Widget::Ptr old = m_widgetBelowMouse;
        m_widgetBelowMouse = w;
        if (old && isChild(old.get()))
            old->mouseNoLongerOnWidget();
        if (isChild(w.get()) && !w->m_mouseHover)
            w->mouseEnteredWidget();
    }
    if (m_focusedWidget && m_focusedWidget != w) {
        const Widget::Ptr focused = m_focusedWidget;
        focused->setFocused(false);
    }
    if (isChild(w.get()) && w->canGainFocus())
        w->setFocused(true);
    if (!isChild(w.get()))
        return false;
    const bool dragging = w->leftMousePressed(toChildCoordinates(*w, pos));
    // The drag is recorded only if the handler left the child in place and still held by the
    // button.
    if (m_widgetWithLeftMouseDown == w && isChild(w.get()))
        m_draggingWidget = dragging;
    return dragging;
}

void Container::leftMouseReleased(Vector2f pos) {
    const Widget::Ptr w = getWidgetAtPosition(pos);
    if (w && w->isEnabled())
        w->mouseReleased(Event::MouseButton::Left, toChildCoordinates(*w, pos));
    // The child that got the press is told after the release was delivered, because
    // ClickableWidget needs its down flag to recognise a click. After a press on A and a release
    // on B, B gets a release without a click and A is reset.
    const Widget::Ptr down = m_widgetWithLeftMouseDown;
    m_widgetWithLeftMouseDown = nullptr;
    m_draggingWidget = false;
    if (down && isChild(down.get()))
        down->leftMouseButtonNoLongerDown();
}

void Container::rightMousePressed(Vector2f pos) {
    const Widget::Ptr w = getWidgetAtPosition(pos);
    if (!w || !w->isEnabled()) {
        m_widgetWithRightMouseDown = nullptr;
        return;
    }
    // Unlike the left button, this changes neither focus nor hover and starts no drag.
    m_widgetWithRightMouseDown = w;
    w->rightMousePressed(toChildCoordinates(*w, pos));
}

void Container::rightMouseReleased(Vector2f pos) {
    const Widget::Ptr w = getWidgetAtPosition(pos);
    if (w && w->isEnabled())
        w->mouseReleased(Event::MouseButton::Right, toChildCoordinates(*w, pos));
    const Widget::Ptr down = m_widgetWithRightMouseDown;
    m_widgetWithRightMouseDown = nullptr;
    if (down && isChild(down.get()))
        down->rightMouseButtonNoLongerDown();
}

void Container::mouseMoved(Vector2f pos) {
    Widget::mouseMoved(pos);
    // During a drag the pressed child gets the moves wherever the pointer is, and hover stays as
    // it was.
    if (m_draggingWidget && m_widgetWithLeftMouseDown && isChild(m_widgetWithLeftMouseDown.get())) {
        const Widget::Ptr w = m_widgetWithLeftMouseDown;
        w->mouseMoved(toChildCoordinates(*w, pos));
        return;
    }
    const Widget::Ptr w = getWidgetAtPosition(pos);
    if (w != m_widgetBelowMouse) {
        const Widget::Ptr old = m_widgetBelowMouse;
        m_widgetBelowMouse = w;
        if (old && isChild(old.get()))
            old->mouseNoLongerOnWidget();
    }
    // The handler for leaving the old child may have changed the hovered widget, so this is
    // checked again. A disabled child is remembered as hovered but not entered until a move finds
    // it enabled.
    if (w && w->isEnabled() && isChild(w.get()) && m_widgetBelowMouse == w) {
        if (!w->m_mouseHover)
            w->mouseEnteredWidget();
        if (isChild(w.get()))
            w->mouseMoved(toChildCoordinates(*w, pos));
    }
}

bool Container::scrolled(float delta, Vector2f pos, bool touch) {
    const Widget::Ptr w = getWidgetAtPosition(pos);
    if (!w || !w->isEnabled())
        return false;
    return w->scrolled(delta, toChildCoordinates(*w, pos), touch);
}

void Container::keyPressed(const Event::KeyEvent& event) {
    // Keys reach only a focused child that is visible and enabled; nested containers repeat this
    // down to the focused leaf.
    if (m_focusedWidget && m_focusedWidget->isVisible() && m_focusedWidget->isEnabled()) {
        const Widget::Ptr w = m_focusedWidget;
        w->keyPressed(event);
    }
}

bool Container::canHandleKeyPress(const Event::KeyEvent& event) {
    if (m_focusedWidget && m_focusedWidget->isVisible() && m_focusedWidget->isEnabled()) {
        const Widget::Ptr w = m_focusedWidget;
        return w->canHandleKeyPress(event);
    }
    return false;
}

void Container::textEntered(char32_t key) {
    if (m_focusedWidget && m_focusedWidget->isVisible() && m_focusedWidget->isEnabled()) {
        const Widget::Ptr w = m_focusedWidget;
        w->textEntered(key);
    }
}

void Container::mouseNoLongerOnWidget() {
    Widget::mouseNoLongerOnWidget();
    if (m_widgetBelowMouse) {
        const Widget::Ptr w = m_widgetBelowMouse;
        // Cleared before the call, so a nested call does not notify the child twice.
        m_widgetBelowMouse = nullptr;
        w->mouseNoLongerOnWidget();
    }
}

void Container::leftMouseButtonNoLongerDown() {
    Widget::leftMouseButtonNoLongerDown();
    // After leftMouseReleased the pointer is already null, so this passes the news on only when
    // the release went elsewhere.
    if (m_widgetWithLeftMouseDown) {
        const Widget::Ptr w = m_widgetWithLeftMouseDown;
        m_widgetWithLeftMouseDown = nullptr;
        m_draggingWidget = false;
        if (isChild(w.get()))
            w->leftMouseButtonNoLongerDown();
    }
}

void Container::rightMouseButtonNoLongerDown() {
    Widget::rightMouseButtonNoLongerDown();
    if (m_widgetWithRightMouseDown) {
        const Widget::Ptr w = m_widgetWithRightMouseDown;
        m_widgetWithRightMouseDown = nullptr;
        if (isChild(w.get()))
            w->rightMouseButtonNoLongerDown();
    }
}

bool Container::updateTime(Duration elapsed) {
    bool changed = Widget::updateTime(elapsed);
    if (m_widgets.empty())
        return changed;
    Snapshot children(m_widgets);
    for (const auto& w : children.list())
        if (w->isVisible())
            changed = w->updateTime(elapsed) || changed;
    return changed;
}

void Container::draw(BackendRenderTarget& target, RenderStates states) const {
    drawChildren(target, states);
}

void Container::drawChildren(BackendRenderTarget& target, RenderStates states) const {
    const Vector2f offset = getChildWidgetsOffset();
    const Vector2f inner = getInnerSize();
    // The clip is set before the translation, so it stays on the visible area while the content
    // offset moves the children beneath it. It has to be removed again at the end.
    target.addClippingLayer(states, {offset, inner});
    states.transform.translate(offset - getContentOffset());
    if (!m_widgets.empty()) {
        Snapshot children(m_widgets);
        for (const auto& w : children.list())
            target.drawWidget(states, w);
    }
    target.removeClippingLayer();
}
} // namespace gui
