/*
 * Shows how far a value has come between two limits, as a partly filled bar with optional centred
 * text. The setters keep minimum <= value <= maximum, and value changes go through setValue, which
 * sends the signals. Drawing goes from background to fill, borders and text; fillRect supplies
 * both the filled area and the clip for recolouring the text above it. Renderer properties reach
 * the drawing code through the members filled by rendererChanged.
 */
#include "gui/ProgressBar.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

#include <algorithm>

namespace gui {
std::vector<String> ProgressBarRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    for (const char* n : {"BackgroundColor", "FillColor", "TextColor", "TextColorFilled", "BorderColor", "Borders",
                          "TextureBackground", "TextureFill", "TextStyle"})
        names.push_back(n);
    return names;
}

ProgressBar::ProgressBar(const char* typeName, bool initRenderer) : ClickableWidget(typeName, false) {
    useRenderer(std::make_unique<ProgressBarRenderer>(), initRenderer);
    // The text object keeps its own character size, so it must start out equal to
    // m_textSizeCached; setTextSize changes both together.
    m_text.setCharacterSize(m_textSizeCached);
}

ProgressBar::Ptr ProgressBar::create() {
    auto bar = std::make_shared<ProgressBar>();
    bar->setSize(160, 20);
    return bar;
}

ProgressBarRenderer* ProgressBar::getSharedRenderer() {
    return sharedRendererAs<ProgressBarRenderer>();
}

const ProgressBarRenderer* ProgressBar::getSharedRenderer() const {
    return sharedRendererAs<ProgressBarRenderer>();
}

ProgressBarRenderer* ProgressBar::getRenderer() {
    return rendererAs<ProgressBarRenderer>();
}

void ProgressBar::rendererChanged(const String& property) {
    using Table = detail::RendererTable<ProgressBar, ProgressBarRenderer>;
    static const Table table{
        Table::cache("BackgroundColor", &ProgressBar::m_backgroundColorCached,
                     &ProgressBarRenderer::getBackgroundColor),
        Table::cache("FillColor", &ProgressBar::m_fillColorCached, &ProgressBarRenderer::getFillColor),
        Table::cache("TextColor", &ProgressBar::m_textColorCached, &ProgressBarRenderer::getTextColor),
        Table::cache("TextColorFilled", &ProgressBar::m_textColorFilledCached,
                     &ProgressBarRenderer::getTextColorFilled),
        Table::cache("BorderColor", &ProgressBar::m_borderColorCached, &ProgressBarRenderer::getBorderColor),
        Table::cache("Borders", &ProgressBar::m_bordersCached, &ProgressBarRenderer::getBorders),
        Table::texture("TextureBackground", &ProgressBar::m_spriteBackground,
                       &ProgressBarRenderer::getTextureBackground),
        Table::texture("TextureFill", &ProgressBar::m_spriteFill, &ProgressBarRenderer::getTextureFill),
        Table::call("TextStyle",
                    [](ProgressBar& bar, const ProgressBarRenderer& r) { bar.m_text.setStyle(r.getTextStyle()); }),
    };
    if (table.apply(*this, property))
        return;
    ClickableWidget::rendererChanged(property);
    // The base runs first, so that getEffectiveFont() reads the state it leaves behind. The font
    // has no table entry and must be handed to m_text here.
    if (property == "Font")
        m_text.setFont(getEffectiveFont());
}

void ProgressBar::setMinimum(unsigned int minimum) {
    m_minimum = minimum;
    // The other limit gives way, because std::clamp in setValue needs minimum <= maximum. With
    // limits 0 and 10 and value 5, setMinimum(20) gives limits 20 and 20, and the value then rises
    // to 20.
    if (m_maximum < m_minimum)
        m_maximum = m_minimum;
    if (m_value < m_minimum)
        setValue(m_minimum);
}

void ProgressBar::setMaximum(unsigned int maximum) {
    m_maximum = maximum;
    // With limits 10 and 20 and value 15, setMaximum(5) pulls the minimum down to 5 and then the
    // value to 5.
    if (m_minimum > m_maximum)
        m_minimum = m_maximum;
    if (m_value > m_maximum)
        setValue(m_maximum);
    else if (m_value < m_minimum)
        setValue(m_minimum);
}

void ProgressBar::setValue(unsigned int value) {
    value = std::clamp(value, m_minimum, m_maximum);
    // An unchanged value sends no signal, so setting a full bar to its maximum again does not
    // repeat onFull.
    if (value == m_value)
        return;
    m_value = value;
    // A handler may drop the last outside reference to the bar, and members are still used after
    // the first signal. The lock yields null when no shared_ptr owns the bar, and then nothing is
    // held.
    auto keepAlive = weak_from_this().lock();
    onValueChange.emit(this, m_value);
    // The member is read again after the handlers have run: if one of them resets a full bar to 0,
    // this call sends no onFull.
    if (m_value == m_maximum)
        onFull.emit(this);
}

unsigned int ProgressBar::incrementValue() {
    // Checking first means the addition cannot wrap around. The result is the value after the
    // handlers have run, which need not be one more than before.
    if (m_value < m_maximum)
        setValue(m_value + 1);
    return m_value;
}

void ProgressBar::setText(const String& text) {
    m_text.setString(text);
}

void ProgressBar::setTextSize(unsigned int size) {
    m_textSizeCached = size;
    m_text.setCharacterSize(size);
}

Signal& ProgressBar::getSignal(String signalName) {
    if (onValueChange.getName().equalIgnoreCase(signalName))
        return onValueChange;
    if (onFull.getName().equalIgnoreCase(signalName))
        return onFull;
    return ClickableWidget::getSignal(signalName);
}

// Gives the filled area in the widget's own frame, inside the borders. For a 160 by 20 bar with
// borders of 2, limits 0 and 100 and value 25, the inner size is 156 by 16 and f is 0.25. Left to
// right gives x 2 and width 39; right to left gives x 119 and the same width, ending at 158.
FloatRect ProgressBar::fillRect() const {
    const Borders& b = m_bordersCached;
    // Borders wider than the widget give an inner size of zero, not a negative one.
    const Vector2f inner(std::max(0.f, getSize().x - b.getLeft() - b.getRight()),
                         std::max(0.f, getSize().y - b.getTop() - b.getBottom()));
    // Equal limits would divide by zero below, so the result is an empty rectangle, which draw()
    // skips.
    if (m_maximum == m_minimum)
        return {b.getLeft(), b.getTop(), 0, 0};
    // The unsigned subtractions rely on the order of the limits and the value that the setters
    // maintain.
    const float f = static_cast<float>(m_value - m_minimum) / static_cast<float>(m_maximum - m_minimum);
    switch (m_fillDirection) {
        case FillDirection::LeftToRight:
            return {b.getLeft(), b.getTop(), inner.x * f, inner.y};
        case FillDirection::RightToLeft:
            return {b.getLeft() + inner.x * (1 - f), b.getTop(), inner.x * f, inner.y};
        case FillDirection::TopToBottom:
            return {b.getLeft(), b.getTop(), inner.x, inner.y * f};
        case FillDirection::BottomToTop:
            return {b.getLeft(), b.getTop() + inner.y * (1 - f), inner.x, inner.y * f};
    }
    return {};
}

void ProgressBar::draw(BackendRenderTarget& target, RenderStates states) const {
    const float o = getEffectiveOpacity();
    const Borders& b = m_bordersCached;
    RenderStates inside = states;
    inside.transform.translate({b.getLeft(), b.getTop()});
    const Vector2f inner(std::max(0.f, getSize().x - b.getLeft() - b.getRight()),
                         std::max(0.f, getSize().y - b.getTop() - b.getBottom()));
    if (m_spriteBackground.isSet()) {
        Sprite s = m_spriteBackground;
        s.setSize(inner);
        s.setOpacity(o);
        target.drawSprite(inside, s);
    } else
        target.drawFilledRect(inside, inner, m_backgroundColorCached.applyOpacity(o));
    const FloatRect fill = fillRect();
    if (fill.width > 0 && fill.height > 0) {
        RenderStates fs = states;
        // The fill rectangle already includes the border offset, so this starts from states;
        // starting from inside would add the borders twice.
        fs.transform.translate(fill.getPosition());
        if (m_spriteFill.isSet()) {
            Sprite s = m_spriteFill;
            s.setSize(fill.getSize());
            s.setOpacity(o);
            target.drawSprite(fs, s);
        } else
            target.drawFilledRect(fs, fill.getSize(), m_fillColorCached.applyOpacity(o));
    }
    if (b != Borders())
        target.drawBorders(states, b, getSize(), m_borderColorCached.applyOpacity(o));
    if (m_text.getString().empty())
        return;
    Text text = m_text;
    text.setOpacity(o);
    // Text of 60 by 16 in a 160 by 20 bar starts at (50, 2). Text larger than the bar gets a
    // negative start and is clipped evenly on both sides.
    text.setPosition({(getSize().x - text.getSize().x) / 2, (getSize().y - text.getSize().y) / 2});
    // The text over the filled part takes the filled colour.
    target.addClippingLayer(states, {{0, 0}, getSize()});
    text.setColor(m_textColorCached);
    target.drawText(states, text);
    target.removeClippingLayer();
    // The whole text is drawn again at the same place, clipped to the fill, so a letter on the
    // edge shows both colours. This pass must come second to cover the first.
    if (fill.width > 0 && fill.height > 0) {
        target.addClippingLayer(states, fill);
        text.setColor(m_textColorFilledCached);
        target.drawText(states, text);
        target.removeClippingLayer();
    }
}
} // namespace gui
