/*
 * Lets the user pick a float between two bounds by dragging, scrolling or pressing arrow keys.
 * Every input path ends in setValue(), which rounds to the step, clamps to the bounds and emits
 * the signal only on a change. thumbRect() maps the value to a place on the track and
 * setValueFromPosition() maps a place back to a value; the two must use the same travel and
 * offsets, or the thumb would drift from the pointer. Renderer properties are cached by
 * rendererChanged() and read from the cache when drawing and placing the thumb.
 */
#include "gui/Slider.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace gui {
std::vector<String> SliderRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    for (const char* n : {"TrackColor", "TrackColorHover", "ThumbColor", "ThumbColorHover", "BorderColor",
                          "BorderColorHover", "Borders", "TextureTrack", "TextureThumb", "ThumbWithinTrack"})
        names.push_back(n);
    return names;
}

Slider::Slider(const char* typeName, bool initRenderer) : Widget(typeName, false) {
    useRenderer(std::make_unique<SliderRenderer>(), initRenderer);
}

Slider::Ptr Slider::create(float minimum, float maximum) {
    auto slider = std::make_shared<Slider>();
    slider->setSize(200, 16);
    // The maximum goes first, so a minimum above it wins: create(20, 10) ends with both bounds and
    // the value at 20.
    slider->setMaximum(maximum);
    slider->setMinimum(minimum);
    slider->setValue(minimum);
    return slider;
}

SliderRenderer* Slider::getSharedRenderer() {
    return sharedRendererAs<SliderRenderer>();
}

const SliderRenderer* Slider::getSharedRenderer() const {
    return sharedRendererAs<SliderRenderer>();
}

SliderRenderer* Slider::getRenderer() {
    return rendererAs<SliderRenderer>();
}

void Slider::rendererChanged(const String& property) {
    using Table = detail::RendererTable<Slider, SliderRenderer>;
    // Each hover colour falls back on its plain one: both are read again when either changes.
    const auto trackColors = [](Slider& slider, const SliderRenderer& r) {
        slider.m_trackColorCached = r.getTrackColor();
        slider.m_trackColorHoverCached = r.getTrackColorHover();
    };
    const auto thumbColors = [](Slider& slider, const SliderRenderer& r) {
        slider.m_thumbColorCached = r.getThumbColor();
        slider.m_thumbColorHoverCached = r.getThumbColorHover();
    };
    // Built once and shared by all sliders. A name that the table does not take goes on to the
    // base class.
    static const Table table{
        Table::call("TrackColor", trackColors),
        Table::call("TrackColorHover", trackColors),
        Table::call("ThumbColor", thumbColors),
        Table::call("ThumbColorHover", thumbColors),
        Table::cache("BorderColor", &Slider::m_borderColorCached, &SliderRenderer::getBorderColor),
        Table::cache("Borders", &Slider::m_bordersCached, &SliderRenderer::getBorders),
        Table::texture("TextureTrack", &Slider::m_spriteTrack, &SliderRenderer::getTextureTrack),
        Table::texture("TextureThumb", &Slider::m_spriteThumb, &SliderRenderer::getTextureThumb),
        Table::cache("ThumbWithinTrack", &Slider::m_thumbWithinTrackCached, &SliderRenderer::getThumbWithinTrack),
    };
    if (!table.apply(*this, property))
        Widget::rendererChanged(property);
}

void Slider::setMinimum(float minimum) {
    // NaN compares false with everything, so it would slip past the checks below and stay in the
    // bounds.
    if (std::isnan(minimum))
        return;
    m_minimum = minimum;
    // The bound set last wins and pushes the other along, which keeps the minimum at or below the
    // maximum, as std::clamp() in setValue() requires.
    if (m_maximum < m_minimum)
        m_maximum = m_minimum;
    // Set again even when still in range, because the steps are counted from the minimum and may
    // have shifted.
    setValue(m_value < m_minimum ? m_minimum : m_value);
}

void Slider::setMaximum(float maximum) {
    if (std::isnan(maximum))
        return;
    m_maximum = maximum;
    if (m_minimum > m_maximum)
        m_minimum = m_maximum;
    setValue(m_value > m_maximum ? m_maximum : m_value);
}

void Slider::setValue(float value) {
    if (std::isnan(value))
        return;
    // Steps start at the minimum, not at zero: with minimum 1 and step 2, 4.2 becomes 1 +
    // round(1.6) * 2 = 5. A step of 0 turns rounding off.
    if (m_step > 0)
        value = m_minimum + std::round((value - m_minimum) / m_step) * m_step;
    // Clamping must follow the rounding, which can overshoot: from 0 to 10 with step 4, the value
    // 10 rounds to 12 and is brought back to 10.
    value = std::clamp(value, m_minimum, m_maximum);
    if (value == m_value)
        return;
    m_value = value;
    onValueChange.emit(this, m_value);
}

void Slider::setStep(float step) {
    // A bad step is ignored and the old one stays in force.
    if (std::isnan(step) || step < 0)
        return;
    m_step = step;
    // Moves the current value onto the new steps at once, with a signal if it changes.
    setValue(m_value);
}

// The thumb is sized from the slider's thickness alone: on a horizontal slider of 200 by 16 it is
// 8 long, and thumbThickness scales its height.
Vector2f Slider::thumbSize() const {
    return isVertical() ? Vector2f(getSize().x * thumbThickness, getSize().x / 2)
                        : Vector2f(getSize().y / 2, getSize().y * thumbThickness);
}

// The thumb in local coordinates, placed by its centre. With a track of 200 and a thumb of 8 kept
// within it, the centre travels 192 from 4, so the maximum puts it at 196 and the thumb ends at
// 200. Otherwise the centre travels the full 200 and half the thumb hangs over at either end.
FloatRect Slider::thumbRect() const {
    const Vector2f t = thumbSize();
    const float range = m_maximum - m_minimum;
    // Equal bounds give no range to divide by, so the thumb then rests at the minimum.
    const float f = range > 0 ? (m_value - m_minimum) / range : 0;
    if (isVertical()) {
        const float travel = m_thumbWithinTrackCached ? getSize().y - t.y : getSize().y;
        // Y grows downwards, so the fraction is turned round to put the maximum at the top.
        const float centre = (m_thumbWithinTrackCached ? t.y / 2 : 0) + travel * (1 - f);
        return {(getSize().x - t.x) / 2, centre - t.y / 2, t.x, t.y};
    }
    const float travel = m_thumbWithinTrackCached ? getSize().x - t.x : getSize().x;
    const float centre = (m_thumbWithinTrackCached ? t.x / 2 : 0) + travel * f;
    return {centre - t.x / 2, (getSize().y - t.y) / 2, t.x, t.y};
}

// The reverse of thumbRect(). With the thumb of 8 kept within a track of 200, x = 52 gives (52 -
// 4) / 192 = 0.25, or 25 in a range from 0 to 100. A pointer beyond the ends gives the nearest
// bound, and a track with no travel gives the minimum.
void Slider::setValueFromPosition(Vector2f local) {
    const Vector2f t = thumbSize();
    float f = 0;
    if (isVertical()) {
        const float start = m_thumbWithinTrackCached ? t.y / 2 : 0;
        const float travel = m_thumbWithinTrackCached ? getSize().y - t.y : getSize().y;
        f = travel > 0 ? 1 - (local.y - start) / travel : 0;
    } else {
        const float start = m_thumbWithinTrackCached ? t.x / 2 : 0;
        const float travel = m_thumbWithinTrackCached ? getSize().x - t.x : getSize().x;
        f = travel > 0 ? (local.x - start) / travel : 0;
    }
    setValue(m_minimum + std::clamp(f, 0.f, 1.f) * (m_maximum - m_minimum));
}

bool Slider::leftMousePressed(Vector2f pos) {
    Widget::leftMousePressed(pos);
    const Vector2f local = pos - getPosition();
    // A press on the thumb keeps the value; a press on the track moves it to the pointer.
    if (!thumbRect().contains(local))
        setValueFromPosition(local);
    // Set for presses on the thumb and on the track alike, so either can go on as a drag until
    // leftMouseButtonNoLongerDown().
    m_dragging = true;
    return true;
}

void Slider::mouseMoved(Vector2f pos) {
    Widget::mouseMoved(pos);
    if (m_dragging)
        setValueFromPosition(pos - getPosition());
}

void Slider::leftMouseButtonNoLongerDown() {
    Widget::leftMouseButtonNoLongerDown();
    m_dragging = false;
}

bool Slider::scrolled(float delta, Vector2f, bool) {
    if (!m_changeValueOnScroll || delta == 0)
        return false;
    // Without a step, one notch is a hundredth of the range: 0.5 for 0 to 50. Only the sign of
    // delta counts, not its size.
    const float step = m_step > 0 ? m_step : (m_maximum - m_minimum) / 100;
    setValue(m_value + (delta > 0 ? step : -step));
    return true;
}

// Uses the same step as scrolling. The keys handled here must match those in canHandleKeyPress().
void Slider::keyPressed(const Event::KeyEvent& event) {
    const float step = m_step > 0 ? m_step : (m_maximum - m_minimum) / 100;
    if (event.code == Event::KeyboardKey::Left || event.code == Event::KeyboardKey::Down)
        setValue(m_value - step);
    else if (event.code == Event::KeyboardKey::Right || event.code == Event::KeyboardKey::Up)
        setValue(m_value + step);
}

bool Slider::canHandleKeyPress(const Event::KeyEvent& event) {
    return event.code == Event::KeyboardKey::Left || event.code == Event::KeyboardKey::Right ||
           event.code == Event::KeyboardKey::Up || event.code == Event::KeyboardKey::Down;
}

Signal& Slider::getSignal(String signalName) {
    if (onValueChange.getName().equalIgnoreCase(signalName))
        return onValueChange;
    return Widget::getSignal(signalName);
}

void Slider::draw(BackendRenderTarget& target, RenderStates states) const {
    const float o = getEffectiveOpacity();
    if (m_spriteTrack.isSet()) {
        // A copy is resized and faded, because drawing is const and must leave the cached sprite
        // as it is.
        Sprite s = m_spriteTrack;
        s.setSize(getSize());
        s.setOpacity(o);
        target.drawSprite(states, s);
    } else {
        target.drawBorders(states, m_bordersCached, getSize(), m_borderColorCached.applyOpacity(o));
        RenderStates inside = states;
        // The fill is moved in and shrunk by the borders, so it does not cover them.
        inside.transform.translate({m_bordersCached.getLeft(), m_bordersCached.getTop()});
        target.drawFilledRect(inside,
                              {getSize().x - m_bordersCached.getLeft() - m_bordersCached.getRight(),
                               getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom()},
                              (isHovered() ? m_trackColorHoverCached : m_trackColorCached).applyOpacity(o));
    }
    const FloatRect thumb = thumbRect();
    RenderStates ts = states;
    ts.transform.translate(thumb.getPosition());
    if (m_spriteThumb.isSet()) {
        Sprite s = m_spriteThumb;
        s.setSize(thumb.getSize());
        s.setOpacity(o);
        target.drawSprite(ts, s);
    } else {
        target.drawFilledRect(ts, thumb.getSize(),
                              (isHovered() ? m_thumbColorHoverCached : m_thumbColorCached).applyOpacity(o));
        // Drawn after the fill, which covers the whole thumb and would otherwise hide the borders.
        target.drawBorders(ts, m_bordersCached, thumb.getSize(), m_borderColorCached.applyOpacity(o));
    }
}
} // namespace gui
