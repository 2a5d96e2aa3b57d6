/*
 * Implements the state that widgets share: layout-bound position and size, renderer data,
 * inherited opacity and font, focus, and show or hide effects. Layouts may read other widgets, so
 * each widget's handle lists its dependents, and a change of geometry makes those re-evaluate
 * before the widget's own signal is emitted. Renderer data may be shared between widgets and is
 * cloned when one asks for a renderer to modify. Signal handlers may release the widget, which is
 * why several methods hold a shared pointer to it while they run.
 */
#include "gui/Widget.hpp"

#include "RendererSetting.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Container.hpp"
#include "gui/Exception.hpp"
#include "gui/Global.hpp"
#include "gui/Gui.hpp"
#include "gui/Theme.hpp"

#include <algorithm>
#include <cmath>
#include <typeindex>
#include <unordered_map>

namespace gui {
namespace {
// Keeps infinities and NaN out of the geometry. NaN is unequal even to itself, so the "nothing
// changed" tests in setPosition() and setSize() would fail on every call.
float finite(float v) {
    return std::isfinite(v) ? v : 0;
}

// An accessor type's property names are fixed: decoded once per type and thread, not at every renderer set.
const std::vector<String>& propertyNamesOf(const WidgetRenderer& renderer) {
    thread_local std::unordered_map<std::type_index, std::vector<String>> names;
    const std::type_index type(typeid(renderer));
    auto it = names.find(type);
    // References to elements of an unordered_map survive later insertions, so the returned
    // reference stays valid for the thread's life.
    if (it == names.end())
        it = names.emplace(type, renderer.getPropertyNames()).first;
    return it->second;
}

// The properties every widget reads itself, decoded once.
struct OwnNames {
    String opacity{"Opacity"};
    String opacityDisabled{"OpacityDisabled"};
    String font{"Font"};
};
const OwnNames& ownNames() {
    static const OwnNames names;
    return names;
}

// Counts uses instead of adding duplicates: a layout that reads the same widget in x and in y
// gives one entry with count 2. The widget is then notified once per change and stays listed until
// both uses are gone.
void addDependent(const std::shared_ptr<detail::WidgetHandle>& target, const std::shared_ptr<detail::WidgetHandle>& d) {
    for (auto& [handle, count] : target->dependents)
        if (handle == d) {
            ++count;
            return;
        }
    target->dependents.emplace_back(d, 1);
}

void removeDependent(const std::shared_ptr<detail::WidgetHandle>& target,
                     const std::shared_ptr<detail::WidgetHandle>& d) {
    auto& list = target->dependents;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->first == d) {
            if (--it->second <= 0)
                list.erase(it);
            return;
        }
}
} // namespace

// Points at the innermost setRenderer() call running on this thread, or is null when there is
// none.
detail::RendererSetting*& detail::currentRendererSetting() {
    thread_local RendererSetting* current = nullptr;
    return current;
}

Widget::Widget(const char* typeName, bool initRenderer)
    : m_textSizeCached(getGlobalTextSize()), m_type(typeName), m_renderer(std::make_unique<WidgetRenderer>()),
      m_handle(std::make_shared<detail::WidgetHandle>()) {
    m_handle->widget = this;
    m_fontCached = Font::getGlobalFont();
    if (initRenderer) {
        // Data found in the default theme is shared, so a reload of that section reaches this
        // widget. Without such a section the widget gets empty data of its own and is marked
        // private, which spares getRenderer() a clone.
        auto data = Theme::getDefault()->getRendererNoThrow(m_type);
        const bool own = !data;
        setRenderer(own ? RendererData::create() : data);
        m_rendererPrivate = own;
    }
}

// The copy gets a new handle, so widgets bound to the original stay bound to the original alone.
// Parent, focus, hover and a running effect are not taken over.
Widget::Widget(const Widget& other)
    : std::enable_shared_from_this<Widget>(), onPositionChange(other.onPositionChange),
      onSizeChange(other.onSizeChange), onFocus(other.onFocus), onUnfocus(other.onUnfocus),
      onMouseEnter(other.onMouseEnter), onMouseLeave(other.onMouseLeave), onShowEffectFinish(other.onShowEffectFinish),
      m_textSizeCached(other.m_textSizeCached), m_type(other.m_type), m_name(other.m_name),
      m_position(other.m_position), m_size(other.m_size), m_origin(other.m_origin), m_scale(other.m_scale),
      m_rotation(other.m_rotation), m_visible(other.m_visible), m_enabled(other.m_enabled),
      m_focusable(other.m_focusable), m_opacityCached(other.m_opacityCached), m_fontCached(other.m_fontCached),
      m_renderer(other.m_renderer->clone()), m_userData(other.m_userData),
      m_handle(std::make_shared<detail::WidgetHandle>()) {
    m_handle->widget = this;
    // The cloned accessor may still refer to the original widget and its data, so it is detached
    // first and pointed at this widget.
    m_renderer->m_data = nullptr;
    m_renderer->m_owner = this;
    bindLayouts({}, other.m_positionLayout);
    m_positionLayout = other.m_positionLayout;
    bindLayouts({}, other.m_sizeLayout);
    m_sizeLayout = other.m_sizeLayout;
    if (other.m_rendererData) {
        m_rendererData = other.m_rendererData;
        m_rendererData->addObserver(this);
        m_renderer->m_data = m_rendererData;
        m_renderer->m_owner = this;
        // Both widgets now use the same data. Clearing the flag on the original as well makes
        // whichever calls getRenderer() first clone it, so the change does not leak into the
        // other.
        other.m_rendererPrivate = false;
    }
}

// Other widgets may still hold the handle; its null pointer tells them that this widget is gone.
// Unbinding the layouts and leaving the observer list removes the remaining references to this
// widget.
Widget::~Widget() {
    m_handle->widget = nullptr;
    bindLayouts(m_positionLayout, {});
    bindLayouts(m_sizeLayout, {});
    if (m_rendererData)
        m_rendererData->removeObserver(this);
}

// Moves this widget's entries from the targets of the old layout to those of the new one. An empty
// layout on either side means there is nothing to remove or to add. Calls must pair up, or the
// counts in the dependents lists drift.
void Widget::bindLayouts(const Layout2d& oldLayout, const Layout2d& newLayout) {
    std::vector<std::shared_ptr<detail::WidgetHandle>> targets;
    oldLayout.x.collectTargets(targets);
    oldLayout.y.collectTargets(targets);
    for (const auto& t : targets)
        removeDependent(t, m_handle);
    targets.clear();
    newLayout.x.collectTargets(targets);
    newLayout.y.collectTargets(targets);
    for (const auto& t : targets)
        addDependent(t, m_handle);
}

// Replaces the accessor and then sets the data again, so that notifications run over the property
// names of the new accessor type.
void Widget::useRenderer(std::unique_ptr<WidgetRenderer> accessor, bool initRenderer) {
    m_renderer = std::move(accessor);
    auto data = initRenderer ? Theme::getDefault()->getRendererNoThrow(m_type) : nullptr;
    const bool own = !data;
    setRenderer(own ? RendererData::create() : data);
    // Set after setRenderer(), which always clears the flag.
    m_rendererPrivate = own;
}

// Switches to other data and reports every property as changed. Null is replaced by empty data, so
// m_rendererData is set from here on.
void Widget::setRenderer(std::shared_ptr<RendererData> data) {
    if (!data)
        data = RendererData::create();
    if (m_rendererData)
        m_rendererData->removeObserver(this);
    m_rendererData = std::move(data);
    m_rendererData->addObserver(this);
    m_renderer->m_data = m_rendererData;
    m_renderer->m_owner = this;
    m_rendererPrivate = false;

    const std::vector<String>& own = propertyNamesOf(*m_renderer);
    std::vector<String> extra;
    // Names found in the data but unknown to the accessor are collected before any notification,
    // so they are reported too.
    for (const auto& [name, value] : m_rendererData->propertyValuePairs())
        if (std::find(own.begin(), own.end(), name) == own.end())
            extra.push_back(name);

    // While the notifications run, code they call can find this record and leave work in "after",
    // to be done once when all properties have been reported. The previous record is kept, because
    // a notification may itself set a renderer on another widget.
    detail::RendererSetting setting{this, nullptr};
    detail::RendererSetting*& current = detail::currentRendererSetting();
    detail::RendererSetting* const outer = current;
    current = &setting;
    struct Restore {
        detail::RendererSetting*& current;
        detail::RendererSetting* outer;
        ~Restore() { current = outer; }
    } restore{current, outer};
    // The accessor's names are reported whether or not the new data holds them, so that values
    // cached from the previous data are refreshed as well.
    for (const String& name : own)
        rendererChanged(name);
    for (const String& name : extra)
        rendererChanged(name);
    // Restored before the work asked for (which may set renderers itself), and by restore on a throw.
    current = outer;
    if (setting.after)
        setting.after(*this);
}

WidgetRenderer* Widget::getSharedRenderer() {
    if (m_renderer->m_data != m_rendererData || m_renderer->m_owner != this) {
        m_renderer->m_data = m_rendererData;
        m_renderer->m_owner = this;
    }
    return m_renderer.get();
}

const WidgetRenderer* Widget::getSharedRenderer() const {
    return const_cast<Widget*>(this)->getSharedRenderer();
}

// Gives access for changing this widget alone: shared data is cloned on the first call, and later
// calls reuse the private copy. Use getSharedRenderer() to change the data for all its users.
// Pointers to the data taken before the first call refer to the shared one.
WidgetRenderer* Widget::getRenderer() {
    if (!m_rendererPrivate) {
        setRenderer(m_rendererData ? m_rendererData->clone() : RendererData::create());
        m_rendererPrivate = true;
    }
    return getSharedRenderer();
}

void Widget::rendererDataChanged(const String& property) {
    rendererChanged(property);
}

void Widget::rendererChanged(const String& property) {
    const OwnNames& own = ownNames();
    if (property == own.opacity || property == own.opacityDisabled || property == own.font)
        updateInheritedState();
}

// Recomputes the cached opacity and font from the renderer, the enabled state, the parent and the
// running effect. With an own opacity of 0.5, a parent's cached 0.8 and no effect, the result is
// 0.4. The parent's cached values must be up to date when this is called.
void Widget::updateInheritedState() {
    const OwnNames& own = ownNames();
    float opacity = 1;
    Font font;
    if (m_rendererData) {
        const PropertyValue o = m_rendererData->getProperty(own.opacity);
        if (o.getType() == PropertyValue::Type::Number)
            opacity = std::clamp(o.getNumber(), 0.f, 1.f);
        // The disabled opacity replaces the normal one rather than multiplying it. A negative
        // value counts as not set and leaves the normal opacity in force.
        if (!m_enabled) {
            const PropertyValue d = m_rendererData->getProperty(own.opacityDisabled);
            if (d.getType() == PropertyValue::Type::Number && d.getNumber() >= 0)
                opacity = std::clamp(d.getNumber(), 0.f, 1.f);
        }
        font = m_rendererData->getProperty(own.font).getFont();
    }
    // The font is taken from the renderer, else from the parent, else from the global font.
    if (m_parent) {
        opacity *= m_parent->m_opacityCached;
        if (!font.isSet())
            font = m_parent->m_fontCached;
    }
    if (!font.isSet())
        font = Font::getGlobalFont();
    m_opacityCached = opacity * m_effectOpacity;
    if (font != m_fontCached) {
        // Stored before the notification, because rendererChanged() leads back into this method
        // for the font; the second time the fonts are equal and the recursion ends.
        m_fontCached = font;
        rendererChanged(own.font);
    }
}

Vector2f Widget::getParentInnerSize() const {
    return m_parent ? m_parent->getInnerSize() : Vector2f();
}

// Layouts are compared by node, so passing the current layout merely evaluates it again, for
// example after the parent was resized. Nothing is emitted when the resulting position is the
// same.
void Widget::setPosition(const Layout2d& position) {
    if (position.x.node() != m_positionLayout.x.node() || position.y.node() != m_positionLayout.y.node()) {
        bindLayouts(m_positionLayout, position);
        m_positionLayout = position;
    }
    const Vector2f base = getParentInnerSize();
    const Vector2f value(finite(m_positionLayout.x.evaluate(base.x)), finite(m_positionLayout.y.evaluate(base.y)));
    if (value == m_position)
        return;
    m_position = value;
    auto keepAlive = weak_from_this().lock();
    notifyDependents();
    onPositionChange.emit(this, m_position);
}

void Widget::setSize(const Layout2d& size) {
    if (size.x.node() != m_sizeLayout.x.node() || size.y.node() != m_sizeLayout.y.node()) {
        bindLayouts(m_sizeLayout, size);
        m_sizeLayout = size;
    }
    const Vector2f base = getParentInnerSize();
    const Vector2f old = m_size;
    // A layout that reads this widget has to be evaluated repeatedly, with m_size holding the
    // latest result. Take a height of 30 and a width bound to the height, starting from (0, 0):
    // the passes give (0, 30), (30, 30) and (30, 30) again, which ends the loop. After four passes
    // the last value is taken as it is.
    const bool selfBound = m_sizeLayout.x.readsWidget(this) || m_sizeLayout.y.readsWidget(this);
    Vector2f value = old;
    // A size bound to itself settles over a few passes, so that one change emits once.
    for (int pass = 0; pass < (selfBound ? 4 : 1); ++pass) {
        m_size = value;
        const Vector2f next(std::max(0.f, finite(m_sizeLayout.x.evaluate(base.x))),
                            std::max(0.f, finite(m_sizeLayout.y.evaluate(base.y))));
        if (next == value && pass > 0)
            break;
        value = next;
    }
    m_size = value;
    if (value == old)
        return;
    sizeChanged();
}

// A position that reads this widget is updated here, since notifyDependents() skips the widget
// itself. The children follow, then dependents, and the signal comes last, so handlers see
// geometry that has already been updated.
void Widget::sizeChanged() {
    auto keepAlive = weak_from_this().lock();
    if (m_positionLayout.x.readsWidget(this) || m_positionLayout.y.readsWidget(this))
        setPosition(m_positionLayout);
    if (auto* container = dynamic_cast<Container*>(this))
        container->innerSizeChanged();
    notifyDependents();
    onSizeChange.emit(this, m_size);
}

void Widget::setOrigin(Vector2f origin) {
    if (origin == m_origin)
        return;
    m_origin = origin;
    notifyDependents();
}

void Widget::notifyDependents() {
    if (m_handle->dependents.empty())
        return;
    // A copy, because re-evaluating may bind or unbind layouts and so change the list. The copied
    // handles stay valid even if a widget is destroyed during the loop; its pointer is then null.
    const auto dependents = m_handle->dependents;
    for (const auto& [handle, count] : dependents) {
        Widget* w = handle->widget;
        if (!w || w == this)
            continue;
        w->recalculateLayouts();
    }
}

void Widget::recalculateLayouts() {
    // Asked again while re-evaluating (a change that came back through a signal or a binding): the
    // current pass repeats once it is done, a bounded number of times; a cycle keeps its last values.
    if (m_inRecalculation) {
        m_recalculateAgain = true;
        return;
    }
    auto keepAlive = weak_from_this().lock();
    m_inRecalculation = true;
    int passes = 0;
    try {
        do {
            m_recalculateAgain = false;
            const Layout2d size = m_sizeLayout;
            const Layout2d position = m_positionLayout;
            setSize(size);
            // The count allows three passes in total: the first, and two repeats.
            setPosition(position);
        } while (m_recalculateAgain && ++passes < 3);
    } catch (...) {
        // If the flag stayed set after an exception, later calls would return at the top and the
        // widget would stop following its layouts.
        m_inRecalculation = false;
        throw;
    }
    m_inRecalculation = false;
    // Warns once per widget, as a cycle could otherwise log on every change.
    if (m_recalculateAgain && !m_cycleWarned) {
        m_cycleWarned = true;
        warn("Layout cycle through a widget of type " + m_type + (m_name.empty() ? String() : " \"" + m_name + "\"") +
             ": it keeps its last values");
    }
    m_recalculateAgain = false;
}

// Gives the top-left corner with the origin taken off: position (100, 50), size (40, 20) and
// origin (0.5, 0.5) give (80, 40). Each ancestor then adds its own corner and child offset, less
// its scrolled content offset. Rotation, scale and effects are not included.
Vector2f Widget::getAbsolutePosition() const {
    Vector2f pos = m_position - Vector2f(m_origin.x * m_size.x, m_origin.y * m_size.y);
    for (const Container* p = m_parent; p; p = p->m_parent)
        pos += p->getPosition() - Vector2f(p->m_origin.x * p->m_size.x, p->m_origin.y * p->m_size.y) +
               p->getChildWidgetsOffset() - p->getContentOffset();
    return pos;
}

// Computes what the running effect adds at this moment; without one, the results are neutral. "To"
// and "From" variants share a formula, since hiding runs the shown fraction from 1 to 0 and
// showing from 0 to 1.
void Widget::effectState(Vector2f& offset, Vector2f& scale, float& opacity) const {
    offset = {0, 0};
    scale = {1, 1};
    opacity = 1;
    if (!m_effect)
        return;
    // The lower bound avoids a division by zero for an effect without duration.
    const float total = std::max<float>(m_effect->duration.asSeconds(), 1e-9f);
    const float t = std::clamp(m_effect->elapsed.asSeconds() / total, 0.f, 1.f);
    // Fraction of the way from "hidden" to "shown".
    const float shown = m_effect->show ? t : 1 - t;
    const Vector2f parent = getParentInnerSize();
    const Vector2f topLeft = m_position - Vector2f(m_origin.x * m_size.x, m_origin.y * m_size.y);
    const float away = 1 - shown;
    switch (m_effect->type) {
        case ShowEffectType::Fade:
            opacity = shown;
            break;
        case ShowEffectType::Scale:
            scale = {shown, shown};
            break;
        case ShowEffectType::SlideFromLeft:
        case ShowEffectType::SlideToLeft:
            // Fully hidden, the right edge sits at the parent's left edge. With the left side at
            // 30, a width of 100 and a quarter shown, the offset is -130 * 0.75 = -97.5.
            offset.x = -(topLeft.x + m_size.x) * away;
            break;
        case ShowEffectType::SlideFromRight:
        case ShowEffectType::SlideToRight:
            offset.x = (parent.x - topLeft.x) * away;
            break;
        case ShowEffectType::SlideFromTop:
        case ShowEffectType::SlideToTop:
            offset.y = -(topLeft.y + m_size.y) * away;
            break;
        case ShowEffectType::SlideFromBottom:
        case ShowEffectType::SlideToBottom:
            offset.y = (parent.y - topLeft.y) * away;
            break;
    }
}

Transform Widget::getTransform() const {
    Vector2f offset;
    Vector2f effectScale;
    float opacity = 1;
    effectState(offset, effectScale, opacity);
    // The origin in the widget's own coordinates; rotation and scale turn around it. A scale
    // effect uses the centre instead, so it grows evenly whatever the origin is.
    const Vector2f pivot(m_origin.x * m_size.x, m_origin.y * m_size.y);
    Transform t;
    t.translate(m_position - pivot + offset);
    if (m_rotation != 0)
        t.rotate(m_rotation, pivot);
    if (m_scale.x != 1 || m_scale.y != 1)
        t.scale(m_scale, pivot);
    if (effectScale.x != 1 || effectScale.y != 1)
        t.scale(effectScale, {m_size.x / 2, m_size.y / 2});
    return t;
}

// A hidden widget gives up hover, pressed state and focus. Hover is cleared without emitting
// onMouseLeave, while losing focus does emit onUnfocus.
void Widget::setVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    if (!visible) {
        auto keepAlive = weak_from_this().lock();
        m_mouseHover = false;
        m_mouseDown = false;
        if (m_focused)
            setFocused(false);
    }
}

void Widget::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Needed in both directions, because OpacityDisabled applies only while the widget is
    // disabled.
    updateInheritedState();
    if (!enabled) {
        auto keepAlive = weak_from_this().lock();
        m_mouseDown = false;
        if (m_focused)
            setFocused(false);
    }
}

// When gaining focus, the parent is told before the flag is set and onFocus is emitted; the signal
// is not repeated if the widget already has focus. When losing it, the parent's pointer is cleared
// before onUnfocus, so a handler no longer finds this widget as the focused one.
void Widget::setFocused(bool focused) {
    if (focused) {
        if (!canGainFocus())
            return;
        auto keepAlive = weak_from_this().lock();
        if (m_parent)
            m_parent->childFocused(this);
        if (!m_focused) {
            m_focused = true;
            onFocus.emit(this);
        }
        return;
    }
    if (m_parent && m_parent->m_focusedWidget.get() == this)
        m_parent->m_focusedWidget = nullptr;
    if (!m_focused)
        return;
    m_focused = false;
    onUnfocus.emit(this);
}

// Climbs to the root, using the logical parent where there is no real one. The result depends on
// that root being known to a Gui.
Gui* Widget::getParentGui() const {
    const Widget* w = this;
    while (w->m_parent || w->m_logicalParent)
        w = w->m_parent ? w->m_parent : w->m_logicalParent;
    return Gui::findGuiOfRoot(w);
}

// Inherited opacity and font as well as layouts relative to the parent's size depend on the
// parent, so both are refreshed. With a null parent the base size for layouts is zero.
void Widget::setParent(Container* parent) {
    m_parent = parent;
    updateInheritedState();
    recalculateLayouts();
}

void Widget::moveToFront() {
    if (m_parent)
        m_parent->moveWidgetToFront(shared_from_this());
}

void Widget::moveToBack() {
    if (m_parent)
        m_parent->moveWidgetToBack(shared_from_this());
}

void Widget::showWithEffect(ShowEffectType type, Duration duration) {
    setVisible(true);
    m_effect = Effect{type, duration, Duration(), true};
    // A fade has to start at zero here; otherwise the widget would appear fully opaque until the
    // first updateTime().
    m_effectOpacity = type == ShowEffectType::Fade ? 0.f : 1.f;
    updateInheritedState();
}

// The widget stays visible during the effect; finishAllAnimations() hides it at the end.
void Widget::hideWithEffect(ShowEffectType type, Duration duration) {
    m_effect = Effect{type, duration, Duration(), false};
    m_effectOpacity = 1;
    updateInheritedState();
}

void Widget::finishAllAnimations() {
    if (!m_effect)
        return;
    // Copied and reset before any handler runs, so a handler can start a new effect without having
    // it wiped, and a nested call returns at once.
    const Effect effect = *m_effect;
    m_effect.reset();
    m_effectOpacity = 1;
    auto keepAlive = weak_from_this().lock();
    if (!effect.show)
        setVisible(false);
    updateInheritedState();
    onShowEffectFinish.emit(this, effect.type);
}

// Names are matched without regard to case. An unknown name throws, so the returned reference is
// always a real member of this widget.
Signal& Widget::getSignal(String signalName) {
    for (Signal* s : {static_cast<Signal*>(&onPositionChange), static_cast<Signal*>(&onSizeChange), &onFocus,
                      &onUnfocus, &onMouseEnter, &onMouseLeave, static_cast<Signal*>(&onShowEffectFinish)})
        if (s->getName().equalIgnoreCase(signalName))
            return *s;
    throw Exception(("No signal \"" + signalName + "\" in a widget of type " + m_type).toStdString());
}

bool Widget::isMouseOnWidget(Vector2f pos) const {
    return FloatRect(m_position, m_size).contains(pos);
}

bool Widget::leftMousePressed(Vector2f) {
    m_mouseDown = true;
    return false;
}

void Widget::leftMouseReleased(Vector2f) {}

void Widget::rightMousePressed(Vector2f) {}

void Widget::rightMouseReleased(Vector2f) {}

void Widget::mouseReleased(Event::MouseButton button, Vector2f pos) {
    if (button == Event::MouseButton::Left)
        leftMouseReleased(pos);
    else if (button == Event::MouseButton::Right)
        rightMouseReleased(pos);
}

// The first move over the widget counts as entering it; mouseNoLongerOnWidget() is the counterpart
// and emits leave only after an enter.
void Widget::mouseMoved(Vector2f) {
    if (!m_mouseHover)
        mouseEnteredWidget();
}

bool Widget::scrolled(float, Vector2f, bool) {
    return false;
}

void Widget::keyPressed(const Event::KeyEvent&) {}

bool Widget::canHandleKeyPress(const Event::KeyEvent&) {
    return false;
}

void Widget::textEntered(char32_t) {}

void Widget::mouseEnteredWidget() {
    m_mouseHover = true;
    onMouseEnter.emit(this);
}

void Widget::mouseLeftWidget() {
    m_mouseHover = false;
    onMouseLeave.emit(this);
}

void Widget::mouseNoLongerOnWidget() {
    if (m_mouseHover)
        mouseLeftWidget();
}

void Widget::leftMouseButtonNoLongerDown() {
    m_mouseDown = false;
}

void Widget::rightMouseButtonNoLongerDown() {}

// Advances the running effect and returns true when something changed, including the step that
// ends it. After finishAllAnimations() no member may be used, as a handler could have released the
// widget.
bool Widget::updateTime(Duration elapsed) {
    if (!m_effect)
        return false;
    m_effect->elapsed += elapsed;
    if (m_effect->elapsed >= m_effect->duration) {
        finishAllAnimations();
        return true;
    }
    // Only a fade changes the cached opacity. Slides and scales are computed from the elapsed time
    // whenever getTransform() is called.
    if (m_effect->type == ShowEffectType::Fade) {
        Vector2f offset;
        Vector2f scale;
        float opacity = 1;
        effectState(offset, scale, opacity);
        m_effectOpacity = opacity;
        updateInheritedState();
    }
    return true;
}
} // namespace gui
