/*
 * Draws and drives a bar that picks a whole number, with an arrow at both ends and a thumb on the
 * track between them. The maximum, the viewport size and the value belong together, so a change to
 * either of the first two goes back through setValue(), which clamps the value and signals a real
 * change. geometry() turns this state into lengths along the main axis, and both drawing and mouse
 * handling read it, so what is drawn and what is hit agree. A drag starts in leftMousePressed(),
 * moves the value in mouseMoved() and ends in leftMouseButtonNoLongerDown().
 */
#include "gui/Scrollbar.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace gui {
std::vector<String> ScrollbarRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    for (const char* n : {"TrackColor", "TrackColorHover", "ThumbColor", "ThumbColorHover", "ArrowBackgroundColor",
                          "ArrowBackgroundColorHover", "ArrowColor", "ArrowColorHover"})
        names.push_back(n);
    return names;
}

Scrollbar::Scrollbar(const char* typeName, bool initRenderer) : Widget(typeName, false) {
    // The base class is given false above, and the renderer of this class is installed here with
    // the caller's initRenderer flag.
    useRenderer(std::make_unique<ScrollbarRenderer>(), initRenderer);
    // The qualified call bypasses Scrollbar::setSize(), so construction does not derive the
    // orientation from the size.
    Widget::setSize(Layout2d(Vector2f(getDefaultWidth(), 160)));
}

Scrollbar::Ptr Scrollbar::create() {
    return std::make_shared<Scrollbar>();
}

ScrollbarRenderer* Scrollbar::getSharedRenderer() {
    return sharedRendererAs<ScrollbarRenderer>();
}

const ScrollbarRenderer* Scrollbar::getSharedRenderer() const {
    return sharedRendererAs<ScrollbarRenderer>();
}

ScrollbarRenderer* Scrollbar::getRenderer() {
    return rendererAs<ScrollbarRenderer>();
}

void Scrollbar::rendererChanged(const String& property) {
    using Table = detail::RendererTable<Scrollbar, ScrollbarRenderer>;
    // The hover colour falls back on the plain one: both are read again when either changes.
    const auto thumbColors = [](Scrollbar& bar, const ScrollbarRenderer& r) {
        bar.m_thumbColorCached = r.getThumbColor();
        bar.m_thumbColorHoverCached = r.getThumbColorHover();
    };
    // Built once, on the first call, and shared by all scrollbars. The entries therefore must not
    // hold on to one bar; the lambda gets it as an argument.
    static const Table table{
        Table::cache("TrackColor", &Scrollbar::m_trackColorCached, &ScrollbarRenderer::getTrackColor),
        Table::call("ThumbColor", thumbColors),
        Table::call("ThumbColorHover", thumbColors),
        Table::cache("ArrowBackgroundColor", &Scrollbar::m_arrowBackgroundColorCached,
                     &ScrollbarRenderer::getArrowBackgroundColor),
        Table::cache("ArrowColor", &Scrollbar::m_arrowColorCached, &ScrollbarRenderer::getArrowColor),
    };
    if (!table.apply(*this, property))
        Widget::rendererChanged(property);
}

void Scrollbar::setSize(const Layout2d& size) {
    Widget::setSize(size);
    // The longer side decides the direction and a square bar counts as vertical. Once
    // setVerticalScroll() has been called, resizing leaves the direction alone.
    if (!m_orientationSet)
        m_vertical = getSize().y >= getSize().x;
}

void Scrollbar::setVerticalScroll(bool vertical) {
    m_orientationSet = true;
    m_vertical = vertical;
}

void Scrollbar::setMaximum(unsigned int maximum) {
    m_maximum = maximum;
    // The old value may now lie above the limit; setting it again clamps it and emits the signal
    // if it had to move.
    setValue(m_value);
}

void Scrollbar::setViewportSize(unsigned int viewport) {
    m_viewportSize = viewport;
    setValue(m_value);
}

void Scrollbar::setValue(unsigned int value) {
    // Clamping comes before the comparison, so asking for more than the limit while already at the
    // limit emits nothing.
    value = std::min(value, getMaxValue());
    if (value == m_value)
        return;
    // Stored before the signal goes out, so a handler that reads the bar back sees the new value.
    m_value = value;
    onValueChange.emit(this, m_value);
}

bool Scrollbar::isShown() const {
    switch (m_policy) {
        case Policy::Always:
            return true;
        case Policy::Never:
            return false;
        case Policy::Automatic:
            break;
    }
    // With equal sizes everything fits and the bar stays hidden. geometry() and draw() use the
    // same strict comparison.
    return m_maximum > m_viewportSize;
}

// Positions run along the main axis from the start of the bar. A vertical bar of 16 by 160 has
// arrows of 16 and a track of 128 starting at 16. With a maximum of 400 and a viewport of 100 the
// thumb is 128 * 100 / 400 = 32 long, which leaves 96 to travel. At value 150, with getMaxValue()
// at 300, it starts at 16 + 96 * 150 / 300 = 64.
Scrollbar::Geometry Scrollbar::geometry() const {
    Geometry g;
    const float length = m_vertical ? getSize().y : getSize().x;
    const float thickness = m_vertical ? getSize().x : getSize().y;
    // On a bar shorter than two full arrows, each arrow gets half the length and the track shrinks
    // to zero.
    g.arrow = std::min(thickness, length / 2);
    g.trackStart = g.arrow;
    g.trackLength = std::max(0.f, length - 2 * g.arrow);
    if (m_maximum > m_viewportSize && m_maximum > 0) {
        // The thumb shows the visible share of the content, but is kept at least as long as the
        // bar is thick, or as long as the track if that is shorter, so it can still be grabbed.
        g.thumbLength = std::max(std::min(thickness, g.trackLength),
                                 g.trackLength * static_cast<float>(m_viewportSize) / static_cast<float>(m_maximum));
        const float room = g.trackLength - g.thumbLength;
        g.thumbStart =
            g.trackStart + room * static_cast<float>(m_value) / static_cast<float>(std::max(1u, getMaxValue()));
    } else {
        // When all content fits, the thumb fills the track and has no room to move.
        g.thumbLength = g.trackLength;
        g.thumbStart = g.trackStart;
    }
    return g;
}

// Arrows step by the scroll amount, and the track before or after the thumb steps by a viewport.
// Only a press on the thumb starts a drag and returns true. The downward steps compare first
// because the values are unsigned: 2 - 5 would wrap round to a huge number, so they stop at 0.
bool Scrollbar::leftMousePressed(Vector2f pos) {
    Widget::leftMousePressed(pos);
    const float p = along(pos - getPosition());
    const Geometry g = geometry();
    if (p < g.arrow)
        setValue(m_value > m_scrollAmount ? m_value - m_scrollAmount : 0);
    else if (p >= g.trackStart + g.trackLength)
        setValue(m_value + m_scrollAmount);
    else if (p >= g.thumbStart && p < g.thumbStart + g.thumbLength) {
        m_draggingThumb = true;
        // Remembers where the thumb was grabbed, so that it does not jump under the pointer: a
        // press at 70 on a thumb starting at 64 keeps 6.
        m_dragOffset = p - g.thumbStart;
        return true;
    } else if (p < g.thumbStart)
        setValue(m_value > m_viewportSize ? m_value - m_viewportSize : 0);
    else
        setValue(m_value + m_viewportSize);
    return false;
}

// A release does not end the drag here; leftMouseButtonNoLongerDown() does.
void Scrollbar::leftMouseReleased(Vector2f) {}

void Scrollbar::mouseMoved(Vector2f pos) {
    Widget::mouseMoved(pos);
    if (!m_draggingThumb)
        return;
    const Geometry g = geometry();
    const float room = g.trackLength - g.thumbLength;
    // With no room to travel there is no position to convert, and the division below would be by
    // zero.
    if (room <= 0)
        return;
    // Reverses geometry(): the wanted thumb start relative to the track, as a share of the room,
    // gives the value. With 96 of room, 48 is a half, or 150 when getMaxValue() is 300.
    const float thumbStart = along(pos - getPosition()) - m_dragOffset - g.trackStart;
    const float fraction = std::clamp(thumbStart / room, 0.f, 1.f);
    setValue(static_cast<unsigned int>(std::lround(fraction * static_cast<float>(getMaxValue()))));
}

bool Scrollbar::scrolled(float delta, Vector2f, bool) {
    // A positive delta lowers the value: delta 1 with a scroll amount of 3 takes 10 to 7. Signed
    // arithmetic lets the target fall below 0 before it is clamped.
    const long change = -std::lround(delta * static_cast<float>(getScrollAmount()));
    const long target = std::clamp<long>(static_cast<long>(m_value) + change, 0, static_cast<long>(getMaxValue()));
    // At the end of the range nothing moves, and false tells the caller so.
    if (static_cast<unsigned int>(target) == m_value)
        return false;
    setValue(static_cast<unsigned int>(target));
    return true;
}

void Scrollbar::leftMouseButtonNoLongerDown() {
    Widget::leftMouseButtonNoLongerDown();
    m_draggingThumb = false;
}

Signal& Scrollbar::getSignal(String signalName) {
    if (onValueChange.getName().equalIgnoreCase(signalName))
        return onValueChange;
    return Widget::getSignal(signalName);
}

void Scrollbar::draw(BackendRenderTarget& target, RenderStates states) const {
    const float o = getEffectiveOpacity();
    target.drawFilledRect(states, getSize(), m_trackColorCached.applyOpacity(o));
    const Geometry g = geometry();
    // Draws a rectangle placed along the main axis, whichever way the bar runs, shrunk by the
    // inset on all four sides.
    auto rectAlong = [&](float start, float length, Color color, float inset) {
        RenderStates s = states;
        if (m_vertical) {
            s.transform.translate({inset, start + inset});
            target.drawFilledRect(s, {getSize().x - 2 * inset, length - 2 * inset}, color.applyOpacity(o));
        } else {
            s.transform.translate({start + inset, inset});
            target.drawFilledRect(s, {length - 2 * inset, getSize().y - 2 * inset}, color.applyOpacity(o));
        }
    };
    if (m_maximum > m_viewportSize)
        rectAlong(g.thumbStart, g.thumbLength, isHovered() ? m_thumbColorHoverCached : m_thumbColorCached, 0);
    const float length = m_vertical ? getSize().y : getSize().x;
    rectAlong(0, g.arrow, m_arrowBackgroundColorCached, 0);
    rectAlong(length - g.arrow, g.arrow, m_arrowBackgroundColorCached, 0);
    // The arrow marks go over their backgrounds, so they must be drawn later. An arrow of 16 has
    // an inset of 5.6, which leaves a mark 4.8 long.
    rectAlong(0, g.arrow, m_arrowColorCached, g.arrow * 0.35f);
    rectAlong(length - g.arrow, g.arrow, m_arrowColorCached, g.arrow * 0.35f);
}
} // namespace gui
