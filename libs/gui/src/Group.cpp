/*
 * Provides containers that place children inside padding and borders, and a widget that hides such
 * a container within itself. Group reserves the padding, and Panel builds on it with borders, a
 * background and mouse signals. Both keep renderer properties in cached members, which layout and
 * drawing then read. SubwidgetContainer owns an inner Group and passes input, focus, time and size
 * on to it, translating mouse positions on the way. Signal handlers can release widgets, so event
 * methods hold a shared pointer while they call out.
 */
#include "gui/Group.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Global.hpp"
#include "gui/Panel.hpp"
#include "gui/SubwidgetContainer.hpp"
#include "gui/Theme.hpp"

#include <algorithm>

namespace gui {
// The base gets false, and the caller's initRenderer goes to this class's own useRenderer call.
// Panel does the same one level further down.
Group::Group(const char* typeName, bool initRenderer) : Container(typeName, false) {
    useRenderer(std::make_unique<GroupRenderer>(), initRenderer);
}

Group::Ptr Group::create(const Layout2d& size) {
    auto group = std::make_shared<Group>();
    group->setSize(size);
    return group;
}

GroupRenderer* Group::getSharedRenderer() {
    return sharedRendererAs<GroupRenderer>();
}

const GroupRenderer* Group::getSharedRenderer() const {
    return sharedRendererAs<GroupRenderer>();
}

GroupRenderer* Group::getRenderer() {
    return rendererAs<GroupRenderer>();
}

void Group::rendererChanged(const String& property) {
    using Table = detail::RendererTable<Group, GroupRenderer>;
    static const Table table{
        Table::cache("Padding", &Group::m_paddingCached, &GroupRenderer::getPadding),
    };
    // Padding is the one entry, so a hit means that the room for children has changed. Other
    // properties go on to the base class.
    if (table.apply(*this, property))
        innerSizeChanged();
    else
        Container::rendererChanged(property);
}

Vector2f Group::getInnerSize() const {
    // Clamped so that padding wider than the group gives no negative size: 100 wide with 60 and 50
    // of padding gives 0, not -10.
    return {std::max(0.f, getSize().x - m_paddingCached.getLeft() - m_paddingCached.getRight()),
            std::max(0.f, getSize().y - m_paddingCached.getTop() - m_paddingCached.getBottom())};
}

Vector2f Group::getChildWidgetsOffset() const {
    return {m_paddingCached.getLeft(), m_paddingCached.getTop()};
}

// Counts as hit just where a child is, so the empty parts of a group do not catch the mouse. Panel
// overrides this to take its whole rectangle.
bool Group::isMouseOnWidget(Vector2f pos) const {
    return FloatRect(getPosition(), getSize()).contains(pos) && getWidgetAtPosition(pos) != nullptr;
}

Panel::Panel(const char* typeName, bool initRenderer) : Group(typeName, false) {
    useRenderer(std::make_unique<PanelRenderer>(), initRenderer);
}

Panel::Ptr Panel::create(const Layout2d& size) {
    auto panel = std::make_shared<Panel>();
    panel->setSize(size);
    return panel;
}

PanelRenderer* Panel::getSharedRenderer() {
    return sharedRendererAs<PanelRenderer>();
}

const PanelRenderer* Panel::getSharedRenderer() const {
    return sharedRendererAs<PanelRenderer>();
}

PanelRenderer* Panel::getRenderer() {
    return rendererAs<PanelRenderer>();
}

void Panel::rendererChanged(const String& property) {
    using Table = detail::RendererTable<Panel, PanelRenderer>;
    static const Table table{
        Table::call("Borders",
                    [](Panel& panel, const PanelRenderer& r) {
                        panel.m_bordersCached = r.getBorders();
                        panel.innerSizeChanged();
                    }),
        Table::cache("BorderColor", &Panel::m_borderColorCached, &PanelRenderer::getBorderColor),
        Table::cache("BackgroundColor", &Panel::m_backgroundColorCached, &PanelRenderer::getBackgroundColor),
        Table::texture("TextureBackground", &Panel::m_spriteBackground, &PanelRenderer::getTextureBackground),
        Table::cache("RoundedBorderRadius", &Panel::m_roundedBorderRadiusCached,
                     &PanelRenderer::getRoundedBorderRadius),
    };
    if (!table.apply(*this, property))
        Group::rendererChanged(property);
}

Vector2f Panel::getInnerSize() const {
    // Borders come off what the padding has left: 200 wide with 10 of padding and 2 of border on
    // each side gives 180, then 176. Children start at 12, as getChildWidgetsOffset adds the same
    // two left values.
    const Vector2f group = Group::getInnerSize();
    return {std::max(0.f, group.x - m_bordersCached.getLeft() - m_bordersCached.getRight()),
            std::max(0.f, group.y - m_bordersCached.getTop() - m_bordersCached.getBottom())};
}

Vector2f Panel::getChildWidgetsOffset() const {
    return Group::getChildWidgetsOffset() + Vector2f(m_bordersCached.getLeft(), m_bordersCached.getTop());
}

bool Panel::isMouseOnWidget(Vector2f pos) const {
    return FloatRect(getPosition(), getSize()).contains(pos);
}

bool Panel::leftMousePressed(Vector2f pos) {
    // A handler may drop the last outside reference to this panel; this one keeps it alive until
    // the method returns.
    auto keepAlive = weak_from_this().lock();
    const bool dragging = Container::leftMousePressed(pos);
    m_mouseDown = true;
    onMousePress.emit(this, toLocal(pos));
    return dragging;
}

void Panel::leftMouseReleased(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    // Read before the base call and the release handlers, so that nothing they do to the flag
    // decides whether this was a click.
    const bool wasDown = m_mouseDown;
    Container::leftMouseReleased(pos);
    onMouseRelease.emit(this, toLocal(pos));
    if (!wasDown)
        return;
    onClick.emit(this, toLocal(pos));
    // The first click starts the clock at zero and updateTime advances it. A second click within
    // the limit, the limit included, is a double click and clears the clock, so a third click
    // starts a new pair.
    if (m_sinceLastClick && *m_sinceLastClick <= getDoubleClickTime()) {
        m_sinceLastClick.reset();
        onDoubleClick.emit(this, toLocal(pos));
    } else
        m_sinceLastClick = Duration();
}

void Panel::rightMousePressed(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    Container::rightMousePressed(pos);
    m_rightMouseDown = true;
    onRightMousePress.emit(this, toLocal(pos));
}

void Panel::rightMouseReleased(Vector2f pos) {
    auto keepAlive = weak_from_this().lock();
    const bool wasDown = m_rightMouseDown;
    Container::rightMouseReleased(pos);
    onRightMouseRelease.emit(this, toLocal(pos));
    if (wasDown)
        onRightClick.emit(this, toLocal(pos));
}

// Forgets the press, so that a later release over the panel does not count as a right click.
void Panel::rightMouseButtonNoLongerDown() {
    Container::rightMouseButtonNoLongerDown();
    m_rightMouseDown = false;
}

bool Panel::updateTime(Duration elapsed) {
    if (m_sinceLastClick) {
        *m_sinceLastClick += elapsed;
        // Drops the pending click once its time has passed; exactly at the limit it still counts,
        // matching the test in leftMouseReleased.
        if (*m_sinceLastClick > getDoubleClickTime())
            m_sinceLastClick.reset();
    }
    return Container::updateTime(elapsed);
}

void Panel::draw(BackendRenderTarget& target, RenderStates states) const {
    const float opacity = getEffectiveOpacity();
    // Rounded corners are used when there is no background texture; a textured panel is drawn with
    // a plain rectangular border whatever the radius.
    if (m_roundedBorderRadiusCached > 0 && !m_spriteBackground.isSet()) {
        target.drawRoundedRectangle(states, getSize(), m_backgroundColorCached.applyOpacity(opacity),
                                    m_roundedBorderRadiusCached, m_bordersCached,
                                    m_borderColorCached.applyOpacity(opacity));
    } else {
        if (m_bordersCached != Borders())
            target.drawBorders(states, m_bordersCached, getSize(), m_borderColorCached.applyOpacity(opacity));
        const Vector2f inner(std::max(0.f, getSize().x - m_bordersCached.getLeft() - m_bordersCached.getRight()),
                             std::max(0.f, getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom()));
        // The shift past the borders is made on a copy, because drawChildren below needs the
        // states as they came in.
        RenderStates innerStates = states;
        innerStates.transform.translate({m_bordersCached.getLeft(), m_bordersCached.getTop()});
        if (m_spriteBackground.isSet()) {
            // A copy takes the size and opacity, as drawing is const and must leave the cached
            // sprite alone.
            Sprite sprite = m_spriteBackground;
            sprite.setSize(inner);
            sprite.setOpacity(opacity);
            target.drawSprite(innerStates, sprite);
        } else
            target.drawFilledRect(innerStates, inner, m_backgroundColorCached.applyOpacity(opacity));
    }
    drawChildren(target, states);
}

// Names are matched without regard to case, and unknown ones are left to Group.
Signal& Panel::getSignal(String signalName) {
    for (Signal* s : {&onMousePress, &onMouseRelease, &onClick, &onDoubleClick, &onRightMousePress,
                      &onRightMouseRelease, &onRightClick})
        if (s->getName().equalIgnoreCase(signalName))
            return *s;
    return Group::getSignal(signalName);
}

SubwidgetContainer::SubwidgetContainer(const char* typeName, bool initRenderer)
    : Widget(typeName, initRenderer), m_container(std::make_shared<Group>()) {
    // The inner group points back to this widget by raw pointer, so each constructor has to set it
    // to its own object.
    m_container->m_logicalParent = this;
    m_container->setSize(Layout2d(m_size));
}

// Cloning gives the copy children of its own instead of sharing the group with the original.
SubwidgetContainer::SubwidgetContainer(const SubwidgetContainer& other)
    : Widget(other), m_container(std::static_pointer_cast<Group>(other.m_container->clone())) {
    m_container->m_logicalParent = this;
}

void SubwidgetContainer::setSize(const Layout2d& size) {
    Widget::setSize(size);
    // Uses m_size as it stands after the base call, so the group gets the resulting size in plain
    // numbers, not the layout it came from.
    m_container->setSize(Layout2d(m_size));
}

void SubwidgetContainer::setFocused(bool focused) {
    // Losing focus starts with the children. Gaining it reaches them last, and just when the base
    // call really left this widget focused.
    if (!focused)
        m_container->setFocused(false);
    Widget::setFocused(focused);
    if (focused && m_focused)
        m_container->setFocused(true);
}

void SubwidgetContainer::setVisible(bool visible) {
    Widget::setVisible(visible);
    // Clears the hover state of the children, which would otherwise remain while the widget is
    // hidden.
    if (!visible)
        m_container->mouseNoLongerOnWidget();
}

void SubwidgetContainer::setEnabled(bool enabled) {
    Widget::setEnabled(enabled);
    m_container->setEnabled(enabled);
}

void SubwidgetContainer::updateInheritedState() {
    Widget::updateInheritedState();
    m_container->updateInheritedState();
}

// Follows Group's rule, so a spot without a child does not count as part of this widget.
bool SubwidgetContainer::isMouseOnWidget(Vector2f pos) const {
    return m_container->isMouseOnWidget(toInner(pos));
}

bool SubwidgetContainer::leftMousePressed(Vector2f pos) {
    Widget::leftMousePressed(pos);
    // A handler inside the group may destroy this widget; the local pointer keeps the group alive
    // until its call returns, and no member is touched after that. The other forwarding methods do
    // the same.
    auto keep = m_container;
    return keep->leftMousePressed(toInner(pos));
}

void SubwidgetContainer::leftMouseReleased(Vector2f pos) {
    auto keep = m_container;
    keep->leftMouseReleased(toInner(pos));
}

void SubwidgetContainer::rightMousePressed(Vector2f pos) {
    auto keep = m_container;
    keep->rightMousePressed(toInner(pos));
}

void SubwidgetContainer::rightMouseReleased(Vector2f pos) {
    auto keep = m_container;
    keep->rightMouseReleased(toInner(pos));
}

void SubwidgetContainer::mouseMoved(Vector2f pos) {
    Widget::mouseMoved(pos);
    auto keep = m_container;
    keep->mouseMoved(toInner(pos));
}

bool SubwidgetContainer::scrolled(float delta, Vector2f pos, bool touch) {
    auto keep = m_container;
    return keep->scrolled(delta, toInner(pos), touch);
}

void SubwidgetContainer::keyPressed(const Event::KeyEvent& event) {
    auto keep = m_container;
    keep->keyPressed(event);
}

bool SubwidgetContainer::canHandleKeyPress(const Event::KeyEvent& event) {
    return m_container->canHandleKeyPress(event);
}

void SubwidgetContainer::textEntered(char32_t key) {
    auto keep = m_container;
    keep->textEntered(key);
}

void SubwidgetContainer::mouseNoLongerOnWidget() {
    Widget::mouseNoLongerOnWidget();
    auto keep = m_container;
    keep->mouseNoLongerOnWidget();
}

void SubwidgetContainer::leftMouseButtonNoLongerDown() {
    Widget::leftMouseButtonNoLongerDown();
    auto keep = m_container;
    keep->leftMouseButtonNoLongerDown();
}

void SubwidgetContainer::rightMouseButtonNoLongerDown() {
    Widget::rightMouseButtonNoLongerDown();
    auto keep = m_container;
    keep->rightMouseButtonNoLongerDown();
}

bool SubwidgetContainer::updateTime(Duration elapsed) {
    const bool changed = Widget::updateTime(elapsed);
    auto keep = m_container;
    // The group is updated first in the expression, so a true value in changed cannot skip it.
    return keep->updateTime(elapsed) || changed;
}

void SubwidgetContainer::draw(BackendRenderTarget& target, RenderStates states) const {
    target.drawWidget(states, m_container);
}
} // namespace gui
