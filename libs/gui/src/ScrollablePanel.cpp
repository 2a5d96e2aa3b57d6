/*
 * Implements a panel whose children may reach beyond its visible area, with two scrollbars that it
 * keeps apart from its child list. Child moves and changes of size, policy or content lead to
 * updateScrollbars, which settles both bars together and lays the children out again if the
 * viewport changed. m_updating blocks nested decisions meanwhile, and m_decidedContentCurrent
 * records whether the last measured content still holds. Mouse input is offered to the bars before
 * the children, in coordinates relative to the panel's corner.
 */
#include "gui/ScrollablePanel.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace gui {
namespace {
// The bottom-right corner of a child's full size, in the content's frame.
Vector2f farCorner(const Widget& w) {
    // The origin shifts the corner by the plain size, while the extent uses the full size. A child
    // at (100, 50) with origin (0.5, 0.5), size 40 by 20 and full size 60 by 20 starts at (80, 40)
    // and ends at (140, 60).
    const Vector2f full = w.getFullSize();
    const Vector2f origin = w.getOrigin();
    const Vector2f size = w.getSize();
    const Vector2f topLeft = w.getPosition() - Vector2f(origin.x * size.x, origin.y * size.y);
    return topLeft + full;
}
} // namespace

std::vector<String> ScrollablePanelRenderer::getPropertyNames() const {
    auto names = PanelRenderer::getPropertyNames();
    names.push_back("ScrollbarWidth");
    names.push_back("Scrollbar");
    return names;
}

ScrollablePanel::ScrollablePanel(const char* typeName, bool initRenderer)
    : Panel(typeName, false), m_verticalScrollbar(std::make_shared<ScrollbarChildWidget>()),
      m_horizontalScrollbar(std::make_shared<ScrollbarChildWidget>()) {
    m_verticalScrollbar->setVerticalScroll(true);
    m_horizontalScrollbar->setVerticalScroll(false);
    // The bars must exist before this call, because the renderer callbacks dereference them.
    useRenderer(std::make_unique<ScrollablePanelRenderer>(), initRenderer);
}

// Each copy gets its own bars, so the two panels scroll independently. The watches are not copied,
// since their callbacks hold the other panel's this pointer; the copy connects to its own children
// instead.
ScrollablePanel::ScrollablePanel(const ScrollablePanel& other)
    : Panel(other), m_verticalScrollbar(std::make_shared<ScrollbarChildWidget>(*other.m_verticalScrollbar)),
      m_horizontalScrollbar(std::make_shared<ScrollbarChildWidget>(*other.m_horizontalScrollbar)),
      m_verticalPolicy(other.m_verticalPolicy), m_horizontalPolicy(other.m_horizontalPolicy),
      m_verticalAmount(other.m_verticalAmount), m_horizontalAmount(other.m_horizontalAmount),
      m_contentSize(other.m_contentSize), m_scrollbarWidthCached(other.m_scrollbarWidthCached) {
    for (const auto& w : m_widgets)
        watch(w);
    updateScrollbars();
}

ScrollablePanel::~ScrollablePanel() {
    // A child may outlive the panel through another shared_ptr, and its signals would then call
    // into a destroyed object. The raw pointers are still valid here, as the base releases its
    // children later.
    for (const Watch& w : m_watches)
        disconnect(w);
}

ScrollablePanel::Ptr ScrollablePanel::create(const Layout2d& size, Vector2f contentSize) {
    auto panel = std::make_shared<ScrollablePanel>();
    panel->setSize(size);
    panel->setContentSize(contentSize);
    return panel;
}

ScrollablePanelRenderer* ScrollablePanel::getSharedRenderer() {
    return sharedRendererAs<ScrollablePanelRenderer>();
}

const ScrollablePanelRenderer* ScrollablePanel::getSharedRenderer() const {
    return sharedRendererAs<ScrollablePanelRenderer>();
}

ScrollablePanelRenderer* ScrollablePanel::getRenderer() {
    return rendererAs<ScrollablePanelRenderer>();
}

void ScrollablePanel::rendererChanged(const String& property) {
    using Table = detail::RendererTable<ScrollablePanel, ScrollablePanelRenderer>;
    static const Table table{
        Table::call("ScrollbarWidth",
                    [](ScrollablePanel& panel, const ScrollablePanelRenderer& r) {
                        panel.m_scrollbarWidthCached = r.getScrollbarWidth();
                        panel.updateScrollbars();
                    }),
        Table::call("Scrollbar",
                    [](ScrollablePanel& panel, const ScrollablePanelRenderer& r) {
                        // With no scrollbar renderer given, the bars keep the one they have.
                        if (auto data = r.getScrollbar()) {
                            panel.m_verticalScrollbar->setRenderer(data);
                            panel.m_horizontalScrollbar->setRenderer(data);
                        }
                    }),
    };
    if (table.apply(*this, property))
        return;
    Panel::rendererChanged(property);
    // Both properties alter the inner size, and the base must have taken them over before the bars
    // are placed.
    if (property == "Borders" || property == "Padding")
        updateScrollbars();
}

void ScrollablePanel::setSize(const Layout2d& size) {
    // The children follow the new size first, and the bars are decided on what they give: a
    // decision halfway through would lay the rest out against a viewport about to change.
    const bool wasUpdating = m_updating;
    m_updating = true;
    Panel::setSize(size);
    // The earlier value is restored instead of false, so a resize in the middle of an update does
    // not lift the outer block. The call below then only marks the content as out of date.
    m_updating = wasUpdating;
    updateScrollbars();
}

void ScrollablePanel::watch(const Widget::Ptr& widget) {
    const auto sizeId = widget->onSizeChange.connect([this] { updateScrollbars(); });
    const auto positionId = widget->onPositionChange.connect([this] { updateScrollbars(); });
    // The watch does not own the widget, so it has to be removed before the panel lets go of the
    // child.
    m_watches.push_back({widget.get(), sizeId, positionId});
}

void ScrollablePanel::unwatch(const Widget* widget) {
    auto it = std::find_if(m_watches.begin(), m_watches.end(), [&](const Watch& w) { return w.widget == widget; });
    // remove() may be called with a widget that was never added, which is ignored here.
    if (it == m_watches.end())
        return;
    disconnect(*it);
    m_watches.erase(it);
}

void ScrollablePanel::disconnect(const Watch& watch) {
    auto* w = const_cast<Widget*>(watch.widget);
    w->onSizeChange.disconnect(watch.sizeId);
    w->onPositionChange.disconnect(watch.positionId);
}

void ScrollablePanel::add(const Widget::Ptr& widget, const String& widgetName) {
    Panel::add(widget, widgetName);
    watch(widget);
    // The quick way below needs an up-to-date measurement and no fixed content size.
    if (!m_decidedContentCurrent || m_contentSize.x > 0 || m_contentSize.y > 0) {
        updateScrollbars();
        return;
    }
    // One more child can only push the far corner outwards, so there is no need to measure all the
    // others again. With 200 by 300 decided and a new corner at (150, 340), the content becomes
    // 200 by 340.
    const Vector2f corner = farCorner(*widget);
    updateScrollbars({std::max(m_decidedContent.x, corner.x), std::max(m_decidedContent.y, corner.y)});
}

bool ScrollablePanel::remove(const Widget::Ptr& widget) {
    unwatch(widget.get());
    const bool removed = Panel::remove(widget);
    // Removal can shrink the content, which only a new measurement of the remaining children
    // shows.
    updateScrollbars();
    return removed;
}

void ScrollablePanel::removeAllWidgets() {
    // The connections go first, while the children are still held by the panel.
    for (const Watch& w : m_watches)
        disconnect(w);
    m_watches.clear();
    Panel::removeAllWidgets();
    updateScrollbars();
}

void ScrollablePanel::setContentSize(Vector2f size) {
    m_contentSize = size;
    updateScrollbars();
}

Vector2f ScrollablePanel::getContentSize() const {
    // One positive axis is enough for the fixed size to replace the measured one. With (0, 500)
    // the content width is 0, so children to the right do not bring up an automatic horizontal
    // bar.
    if (m_contentSize.x > 0 || m_contentSize.y > 0)
        return m_contentSize;
    Vector2f extent;
    for (const auto& w : m_widgets) {
        const Vector2f corner = farCorner(*w);
        extent.x = std::max(extent.x, corner.x);
        extent.y = std::max(extent.y, corner.y);
    }
    return extent;
}

Vector2f ScrollablePanel::getContentOffset() const {
    return {static_cast<float>(m_horizontalScrollbar->getValue()), static_cast<float>(m_verticalScrollbar->getValue())};
}

// The result depends on which bars are shown now, so decideScrollbars gets different answers
// before and after it sets them up.
Vector2f ScrollablePanel::getInnerSize() const {
    Vector2f inner = Panel::getInnerSize();
    if (m_verticalScrollbar->isShown())
        inner.x = std::max(0.f, inner.x - m_scrollbarWidthCached);
    if (m_horizontalScrollbar->isShown())
        inner.y = std::max(0.f, inner.y - m_scrollbarWidthCached);
    return inner;
}

FloatRect ScrollablePanel::contentArea() const {
    return {getChildWidgetsOffset(), getInnerSize()};
}

void ScrollablePanel::updateScrollbars() {
    updateScrollbars(getContentSize());
}

void ScrollablePanel::updateScrollbars(Vector2f content) {
    if (!m_verticalScrollbar)
        return;
    // Children laid out during a decision report their new sizes through the watches and end up
    // here. The running decision is not restarted; the flag makes the next add() measure
    // everything again.
    if (m_updating) {
        m_decidedContentCurrent = false;
        return;
    }
    m_updating = true;
    // Children laid out again for the new viewport can change the content (tiles bound to the
    // width get shorter when a bar narrows it): decide once more on the content they give. That
    // second look may add a bar but never removes one, since hiding a bar that only the narrowed
    // content does without would widen the content back into needing it.
    if (decideScrollbars(false, content))
        decideScrollbars(true, getContentSize());
    m_updating = false;
}

// Returns true when the viewport changed and the children were laid out again, which tells the
// caller to check their new content.
bool ScrollablePanel::decideScrollbars(bool onlyAdd, Vector2f content) {
    m_decidedContent = content;
    // The flag is set before the bars and children are touched, because a nested update below may
    // clear it and that must not be overwritten.
    m_decidedContentCurrent = true;
    const Vector2f before = getInnerSize();
    const Vector2f inner = Panel::getInnerSize();
    const float w = m_scrollbarWidthCached;
    using P = Scrollbar::Policy;
    // Decided once for both bars, so that showing one cannot flip the other back and forth.
    bool vertical = m_verticalPolicy == P::Always || (m_verticalPolicy == P::Automatic && content.y > inner.y);
    // With an inner size of 200 by 100, bars 16 wide and content of 190 by 120, the vertical bar
    // is needed for 120 > 100, and the horizontal one then follows from 190 > 184.
    bool horizontal = m_horizontalPolicy == P::Always ||
                      (m_horizontalPolicy == P::Automatic && content.x > inner.x - (vertical ? w : 0));
    // The opposite case: content of 210 by 90 needs only the horizontal bar at first, but that
    // leaves a height of 84, so the vertical bar is added too.
    if (!vertical && horizontal && m_verticalPolicy == P::Automatic && content.y > inner.y - w)
        vertical = true;
    if (onlyAdd) {
        // Bars already shown stay, unless their policy forbids them.
        vertical = vertical || (m_verticalPolicy != P::Never && m_verticalScrollbar->isShown());
        horizontal = horizontal || (m_horizontalPolicy != P::Never && m_horizontalScrollbar->isShown());
    }
    const Vector2f viewport(std::max(0.f, inner.x - (vertical ? w : 0)), std::max(0.f, inner.y - (horizontal ? w : 0)));

    auto setUp = [](ScrollbarChildWidget& bar, bool shown, float contentLength, float viewportLength,
                    unsigned int amount) {
        // The outcome is forced on the bar, so that its own policy does not decide differently.
        bar.setPolicy(shown ? P::Always : P::Never);
        bar.setViewportSize(static_cast<unsigned int>(viewportLength));
        // Rounding up keeps the last fraction of the content within reach: 100.2 gives 101.
        bar.setMaximum(static_cast<unsigned int>(std::ceil(contentLength)));
        // An amount of 0 means a tenth of the viewport but at least 1, so 250 gives 25 and 5 gives
        // 1.
        bar.setScrollAmount(amount ? amount : std::max(1u, static_cast<unsigned int>(viewportLength / 10)));
    };
    setUp(*m_verticalScrollbar, vertical, content.y, viewport.y, m_verticalAmount);
    setUp(*m_horizontalScrollbar, horizontal, content.x, viewport.x, m_horizontalAmount);
    const Borders& b = m_bordersCached;
    // The bars sit directly inside the borders, without regard to padding. Each is shortened by
    // the other's width when both are shown, which leaves the corner between them free.
    m_verticalScrollbar->setPosition(getSize().x - b.getRight() - w, b.getTop());
    m_verticalScrollbar->setSize(w, std::max(0.f, getSize().y - b.getTop() - b.getBottom() - (horizontal ? w : 0)));
    m_horizontalScrollbar->setPosition(b.getLeft(), getSize().y - b.getBottom() - w);
    m_horizontalScrollbar->setSize(std::max(0.f, getSize().x - b.getLeft() - b.getRight() - (vertical ? w : 0)), w);
    // Width and visibility of the bars may change without altering the space for children, and
    // then no new layout or second look is needed.
    if (getInnerSize() == before)
        return false;
    innerSizeChanged();
    return true;
}

void ScrollablePanel::setVerticalScrollbarPolicy(Scrollbar::Policy policy) {
    m_verticalPolicy = policy;
    updateScrollbars();
}

void ScrollablePanel::setHorizontalScrollbarPolicy(Scrollbar::Policy policy) {
    m_horizontalPolicy = policy;
    updateScrollbars();
}

void ScrollablePanel::setVerticalScrollAmount(unsigned int amount) {
    m_verticalAmount = amount;
    updateScrollbars();
}

void ScrollablePanel::setHorizontalScrollAmount(unsigned int amount) {
    m_horizontalAmount = amount;
    updateScrollbars();
}

void ScrollablePanel::setVerticalScrollbarValue(unsigned int value) {
    m_verticalScrollbar->setValue(value);
}

void ScrollablePanel::setHorizontalScrollbarValue(unsigned int value) {
    m_horizontalScrollbar->setValue(value);
}

Vector2f ScrollablePanel::toLocal(Vector2f pos) const {
    // Goes from the parent's frame to that of the content. For a panel at (100, 50) with a child
    // offset of (2, 2) and scrolled down by 40, the point (120, 80) becomes (18, 68).
    return pos - getPosition() - getChildWidgetsOffset() + getContentOffset();
}

bool ScrollablePanel::isMouseOnWidget(Vector2f pos) const {
    return FloatRect(getPosition(), getSize()).contains(pos);
}

bool ScrollablePanel::leftMousePressed(Vector2f pos) {
    // Press handlers may release the last outside reference, and members are used after the
    // children have been called.
    auto keepAlive = weak_from_this().lock();
    const Vector2f local = pos - getPosition();
    for (ScrollbarChildWidget* bar : {m_verticalScrollbar.get(), m_horizontalScrollbar.get()}) {
        if (bar->isMouseOnWidget(local)) {
            m_mouseDown = true;
            // Remembered so that the release and a thumb drag go to the same bar. A press on a bar
            // does not send the panel's onMousePress.
            m_pressedScrollbar = bar;
            return bar->leftMousePressed(local);
        }
    }
    m_pressedScrollbar = nullptr;
    bool dragging = false;
    // A press on the borders or padding is kept from the children but still counts as a press on
    // the panel.
    if (contentArea().contains(local))
        dragging = Container::leftMousePressed(pos);
    m_mouseDown = true;
    onMousePress.emit(this, toLocal(pos));
    return dragging;
}

void ScrollablePanel::leftMouseReleased(Vector2f pos) {
    if (m_pressedScrollbar) {
        m_pressedScrollbar->leftMouseReleased(pos - getPosition());
        // The pointer stays set here; leftMouseButtonNoLongerDown clears it.
        return;
    }
    Panel::leftMouseReleased(pos);
}

void ScrollablePanel::mouseMoved(Vector2f pos) {
    const Vector2f local = pos - getPosition();
    // A thumb being dragged keeps receiving moves after the mouse has left the bar, and the
    // children get none meanwhile.
    if (m_pressedScrollbar && m_pressedScrollbar->isMouseDownOnThumb()) {
        m_pressedScrollbar->mouseMoved(local);
        return;
    }
    for (ScrollbarChildWidget* bar : {m_verticalScrollbar.get(), m_horizontalScrollbar.get()}) {
        if (bar->isMouseOnWidget(local)) {
            // The children are told that the mouse has left them. Widget::mouseMoved is then
            // called directly, since Panel::mouseMoved is the path used for passing moves on to
            // the content.
            Container::mouseNoLongerOnWidget();
            Widget::mouseMoved(pos);
            bar->mouseMoved(local);
            return;
        }
        bar->mouseNoLongerOnWidget();
    }
    Panel::mouseMoved(pos);
}

bool ScrollablePanel::scrolled(float delta, Vector2f pos, bool touch) {
    // A child under the mouse gets the first chance, so a nested scrollable widget that returns
    // false passes the scrolling on to this panel.
    if (contentArea().contains(pos - getPosition()) && Container::scrolled(delta, pos, touch))
        return true;
    const Vector2f content = getContentSize();
    const Vector2f inner = getInnerSize();
    // The wheel moves the horizontal bar only when the content fits in height and there is
    // something to scroll sideways, as with content of 500 by 80 in a view of 200 by 100.
    if (content.y > inner.y || m_horizontalScrollbar->getMaxValue() == 0)
        return m_verticalScrollbar->scrolled(delta, pos, touch);
    return m_horizontalScrollbar->scrolled(delta, pos, touch);
}

void ScrollablePanel::mouseNoLongerOnWidget() {
    Panel::mouseNoLongerOnWidget();
    m_verticalScrollbar->mouseNoLongerOnWidget();
    m_horizontalScrollbar->mouseNoLongerOnWidget();
}

void ScrollablePanel::leftMouseButtonNoLongerDown() {
    Panel::leftMouseButtonNoLongerDown();
    m_verticalScrollbar->leftMouseButtonNoLongerDown();
    m_horizontalScrollbar->leftMouseButtonNoLongerDown();
    // Ends the routing begun in leftMousePressed, after the bars have been told.
    m_pressedScrollbar = nullptr;
}

void ScrollablePanel::draw(BackendRenderTarget& target, RenderStates states) const {
    Panel::draw(target, states);
    // Drawn after the panel so that the bars lie above the children. They do not move with the
    // content: only their position within the panel is added.
    for (const ScrollbarChildWidget* bar : {m_verticalScrollbar.get(), m_horizontalScrollbar.get()}) {
        if (!bar->isShown())
            continue;
        RenderStates s = states;
        s.transform.translate(bar->getPosition());
        bar->draw(target, s);
    }
}
} // namespace gui
