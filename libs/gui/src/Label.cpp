/*
 * Turns a string into positioned text pieces and draws them with borders, background and, when the
 * size is fixed, a scrollbar. Setters and renderer changes end in rearrangeText, which splits the
 * string into lines of blueprints and hands them to layoutLines; that method wraps, measures and
 * places them into m_lines and m_images, which draw then reads without measuring again. An
 * auto-sized label takes its size from the text, while a fixed one wraps the text to its size and
 * scrolls what does not fit. The m_rearranging flag ties both directions together: it stops a
 * layout from starting another one and keeps the label's own resizing from switching auto-size
 * off.
 */
#include "gui/Label.hpp"

#include "gui/RendererTable.hpp"

#include "RendererSetting.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace gui {
// These names match the entries of the table in rendererChanged. A property added to one needs
// adding to the other, or it is listed without having an effect here, or the reverse.
std::vector<String> LabelRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    for (const char* n : {"TextColor", "TextStyle", "TextOutlineColor", "TextOutlineThickness", "BackgroundColor",
                          "BorderColor", "Borders", "Padding", "TextureBackground", "ScrollbarWidth", "Scrollbar"})
        names.push_back(n);
    return names;
}

// The renderer installed here is a LabelRenderer, which the casts in getRenderer and
// getSharedRenderer count on; one put in its place has to be a LabelRenderer too.
Label::Label(const char* typeName, bool initRenderer) : ClickableWidget(typeName, false) {
    useRenderer(std::make_unique<LabelRenderer>(), initRenderer);
}

Label::Ptr Label::create(const String& text) {
    auto label = std::make_shared<Label>();
    label->setText(text);
    return label;
}

LabelRenderer* Label::getSharedRenderer() {
    return sharedRendererAs<LabelRenderer>();
}

const LabelRenderer* Label::getSharedRenderer() const {
    return sharedRendererAs<LabelRenderer>();
}

LabelRenderer* Label::getRenderer() {
    return rendererAs<LabelRenderer>();
}

// Copies a changed renderer property into its cached member, then lays the text out again. Even a
// colour needs the new layout, because layoutLines stores colour, style and outline in each Text
// it builds.
void Label::rendererChanged(const String& property) {
    using Table = detail::RendererTable<Label, LabelRenderer>;
    // Static, so the table is built on the first call and shared by the labels; the entries
    // therefore refer to members and take the label as an argument.
    static const Table table{
        Table::cache("TextColor", &Label::m_textColorCached, &LabelRenderer::getTextColor),
        Table::cache("TextStyle", &Label::m_textStyleCached, &LabelRenderer::getTextStyle),
        Table::cache("TextOutlineColor", &Label::m_textOutlineColorCached, &LabelRenderer::getTextOutlineColor),
        Table::cache("TextOutlineThickness", &Label::m_textOutlineThicknessCached,
                     &LabelRenderer::getTextOutlineThickness),
        Table::cache("BackgroundColor", &Label::m_backgroundColorCached, &LabelRenderer::getBackgroundColor),
        Table::cache("BorderColor", &Label::m_borderColorCached, &LabelRenderer::getBorderColor),
        Table::cache("Borders", &Label::m_bordersCached, &LabelRenderer::getBorders),
        Table::cache("Padding", &Label::m_paddingCached, &LabelRenderer::getPadding),
        Table::texture("TextureBackground", &Label::m_spriteBackground, &LabelRenderer::getTextureBackground),
        Table::cache("ScrollbarWidth", &Label::m_scrollbarWidthCached, &LabelRenderer::getScrollbarWidth),
        Table::call("Scrollbar",
                    [](Label& label, const LabelRenderer& r) {
                        // Without a scrollbar there is nothing to update yet: scrollbar() reads
                        // the same property when it creates one.
                        if (auto data = r.getScrollbar(); data && label.m_scrollbar)
                            label.m_scrollbar->setRenderer(data);
                    }),
    };
    // A property the table does not know goes to the base class. Of those, only Font continues to
    // the layout below, since it changes the measurements of the text.
    if (!table.apply(*this, property)) {
        ClickableWidget::rendererChanged(property);
        static const String font("Font");
        if (property != font)
            return;
    }
    // A renderer being set on this label: the text is laid out once, after its last property.
    if (detail::RendererSetting* setting = detail::currentRendererSetting(); setting && setting->widget == this) {
        // Assigning the same callback again for each further property leaves a single one to run.
        // The cast holds because the widget was just compared with this label.
        setting->after = [](Widget& widget) { static_cast<Label&>(widget).rearrangeText(); };
        return;
    }
    rearrangeText();
}

// A size given from outside fixes the label's size and ends auto-size. Node identity is compared,
// not the value: a Layout built anew from the same number has a node of its own, so setting 100
// over 100 still counts as a new size.
void Label::setSize(const Layout2d& size) {
    // A re-evaluation of the layouts hands back the same layout: that keeps auto-size.
    const bool reevaluation = size.x.node() == getSizeLayout().x.node() && size.y.node() == getSizeLayout().y.node();
    if (!m_rearranging && !reevaluation)
        m_autoSize = false;
    Widget::setSize(size);
    // Wrapping, alignment and scrollbar depend on the size, so the text is laid out again, except
    // when layoutLines itself is at work.
    if (!m_rearranging)
        rearrangeText();
}

// A setter that changes nothing lays nothing out again: a button fitting its label sets its text and size often.
void Label::setText(const String& text) {
    if (text == m_string)
        return;
    m_string = text;
    rearrangeText();
}

// Shortens the text to fit a total label width, borders and padding included. Only the shortened
// string is stored, so a caller that later has more room must pass the full text again. A width of
// zero or less means no limit.
void Label::setTextElided(const String& text, float width) {
    if (width <= 0) {
        setText(text);
        return;
    }
    const Outline out = outline();
    const Font& font = getEffectiveFont();
    // For a width of 100, an outline of 3 on each side and an extra padding of 2, this leaves 100
    // - 3 - 3 - 4 = 90 for the characters. The floor of 1 below keeps the width handed to elide
    // positive.
    const float room =
        width - out.getLeft() - out.getRight() - 2 * Text::getExtraHorizontalPadding(font, m_textSizeCached);
    setText(Text::elide(text, std::max(room, 1.f), font, m_textSizeCached, m_textStyleCached,
                        m_textOutlineThicknessCached));
}

void Label::setTextSize(unsigned int size) {
    if (size == m_textSizeCached)
        return;
    m_textSizeCached = size;
    rearrangeText();
}

// Switching this on lets the next layout overwrite the size; switching it off keeps the current
// size and wraps the text to it.
void Label::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    rearrangeText();
}

// Negative widths become 0, which stands for no limit; the comparison uses the clamped value so
// that -5 over 0 changes nothing. The limit is read only while the label sizes itself.
void Label::setMaximumTextWidth(float width) {
    if (std::max(0.f, width) == m_maximumTextWidth)
        return;
    m_maximumTextWidth = std::max(0.f, width);
    rearrangeText();
}

void Label::setHorizontalAlignment(HorizontalAlignment alignment) {
    if (alignment == m_horizontalAlignment)
        return;
    m_horizontalAlignment = alignment;
    rearrangeText();
}

void Label::setVerticalAlignment(VerticalAlignment alignment) {
    if (alignment == m_verticalAlignment)
        return;
    m_verticalAlignment = alignment;
    rearrangeText();
}

// The policy is kept in the label as well as in the scrollbar, because the layout reads it for the
// wrap width and a scrollbar made later starts with it.
void Label::setScrollbarPolicy(Scrollbar::Policy policy) {
    m_scrollbarPolicy = policy;
    if (m_scrollbar)
        m_scrollbar->setPolicy(policy);
    rearrangeText();
}

// Creates the scrollbar on first use, with the policy and renderer set up to then. An auto-sized
// label's layout does not call this, so m_scrollbar may be empty and is tested before use
// elsewhere.
ScrollbarChildWidget& Label::scrollbar() {
    if (!m_scrollbar) {
        m_scrollbar.make();
        m_scrollbar->setPolicy(m_scrollbarPolicy);
        if (auto data = getSharedRenderer()->getScrollbar())
            m_scrollbar->setRenderer(data);
    }
    return *m_scrollbar;
}

// The number of pixels by which draw moves the text up; 0 while no scrollbar is shown.
float Label::scrollOffset() const {
    return m_scrollbar && m_scrollbar->isShown() ? static_cast<float>(m_scrollbar->getValue()) : 0.f;
}

// The tallest piece decides: a piece with a non-zero gap counts with the gap's height, a text with
// the font's spacing at its own character size. Text with a spacing of 19 next to a gap 32 high
// gives 32. A line without pieces falls back to the default spacing.
float Label::calculateLineSpacing(const std::vector<Text::Blueprint>& line, float defaultLineSpacing) const {
    float spacing = 0;
    bool any = false;
    for (const auto& piece : line) {
        if (piece.gapSize.x != 0 || piece.gapSize.y != 0)
            spacing = std::max(spacing, static_cast<float>(piece.gapSize.y));
        else
            spacing = std::max(spacing, getEffectiveFont().getLineSpacing(piece.characterSize));
        any = true;
    }
    return any ? spacing : defaultLineSpacing;
}

// Adds up the same spacings by which layoutLines advances its pen, so the two must keep using
// calculateLineSpacing, or the measured height and the drawn lines drift apart.
float Label::calculateTextHeight(const std::vector<std::vector<Text::Blueprint>>& lines,
                                 float defaultLineSpacing) const {
    float height = 0;
    for (const auto& line : lines)
        height += calculateLineSpacing(line, defaultLineSpacing);
    return height;
}

// Rebuilds the layout from m_string, with one blueprint per line carrying the label's current
// size, style and colour. Returns at once when called from within a layout.
void Label::rearrangeText() {
    if (m_rearranging)
        return;
    std::vector<std::vector<Text::Blueprint>> lines;
    String text = m_string;
    // Carriage returns are dropped first, so "a\r\nb" splits into "a" and "b" with no stray
    // character left on the first line.
    text.replace("\r", "");
    for (const String& line : text.split(U'\n')) {
        Text::Blueprint bp;
        bp.characterSize = m_textSizeCached;
        bp.style = m_textStyleCached;
        bp.color = m_textColorCached;
        bp.text = line;
        lines.push_back({bp});
    }
    layoutLines(lines, {});
}

// Wraps the lines, places their pieces and sets the scrollbar or the auto-size. Positions are
// relative to the inside of the borders, as draw translates by the borders first. An early return
// leaves m_lines and m_images empty, so nothing stale is drawn.
void Label::layoutLines(const std::vector<std::vector<Text::Blueprint>>& input, const std::vector<Texture>& images) {
    m_rearranging = true;
    // The destructor clears the flag on each way out, early returns and exceptions included; a
    // flag left set would block later layouts.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_rearranging};

    m_lines.clear();
    m_images.clear();
    const Font& font = getEffectiveFont();
    if (!font.isSet())
        return;
    if (!m_autoSize)
        scrollbar();
    const Outline out = outline();
    // Borders and padding use up the whole fixed size, so there is no room for text.
    if (!m_autoSize && (getSize().x <= out.getLeft() + out.getRight() || getSize().y <= out.getTop() + out.getBottom()))
        return;

    const float textOffset = Text::getExtraHorizontalPadding(font, m_textSizeCached);
    // The width for wrapping; 0 means that lines are not wrapped, which only an auto-sized label
    // can reach, as a fixed one returns below when nothing is left.
    float maxWidth = 0;
    if (m_autoSize)
        maxWidth = m_maximumTextWidth > 0 ? std::max(0.f, m_maximumTextWidth - 2 * textOffset) : 0;
    else {
        maxWidth = getSize().x - out.getLeft() - out.getRight() - 2 * textOffset;
        // A bar that is always there takes its width before the first wrap. An automatic one takes
        // it further down, once the height is known.
        if (m_scrollbarPolicy == Scrollbar::Policy::Always)
            maxWidth -= m_scrollbarWidthCached;
        if (maxWidth <= 0)
            return;
    }

    const float defaultSpacing = font.getLineSpacing(m_textSizeCached);
    std::vector<std::vector<Text::Blueprint>> lines = maxWidth > 0 ? Text::wordWrap(maxWidth, input, font) : input;
    float required = calculateTextHeight(lines, defaultSpacing);
    if (!m_autoSize) {
        const float available = getSize().y - out.getTop() - out.getBottom();
        // Whether the bar is needed depends on the wrapped height, and the bar in turn narrows the
        // text. At 200 wide with a bar of 16, text that comes out 120 high in 100 available is
        // wrapped again at 184, from the unwrapped input.
        if (m_scrollbarPolicy == Scrollbar::Policy::Automatic && required > available) {
            maxWidth -= m_scrollbarWidthCached;
            if (maxWidth <= 0)
                return;
            lines = Text::wordWrap(maxWidth, input, font);
            required = calculateTextHeight(lines, defaultSpacing);
        }
        ScrollbarChildWidget& bar = scrollbar();
        bar.setSize(m_scrollbarWidthCached,
                    std::max(0.f, getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom()));
        // Truncating the view and rounding up the content keeps their difference from falling
        // short: 50.6 and 120.2 become 50 and 121, a difference of 71 against the real 69.6.
        bar.setViewportSize(static_cast<unsigned int>(std::max(0.f, available)));
        bar.setMaximum(static_cast<unsigned int>(std::ceil(required)));
        bar.setPosition(getSize().x - m_bordersCached.getRight() - m_scrollbarWidthCached, m_bordersCached.getTop());
    }

    // Each line's texts and images, placed from the pen; all stand on the line's bottom.
    Vector2f pen(m_paddingCached.getLeft() + textOffset, m_paddingCached.getTop());
    // Counts gaps across all lines, not per line, as the images are matched to the gaps in order.
    std::size_t nextImage = 0;
    std::vector<float> lineWidths;
    std::vector<std::vector<std::size_t>> lineImages;
    float widest = 0;
    for (const auto& line : lines) {
        std::vector<Text> texts;
        std::vector<std::size_t> imagesOfLine;
        float lineWidth = 0;
        float lineHeight = 0;
        const Text::Blueprint* previous = nullptr;
        for (const auto& piece : line) {
            // A piece with a gap size stands for an image. When the images run out, its sprite
            // stays without a texture but the gap still takes up its space.
            if (piece.gapSize.x != 0 || piece.gapSize.y != 0) {
                Sprite sprite;
                if (nextImage < images.size())
                    sprite.setTexture(images[nextImage]);
                ++nextImage;
                sprite.setSize(Vector2f(piece.gapSize));
                sprite.setPosition({pen.x + lineWidth, pen.y});
                // Indices are kept instead of pointers, because m_images may reallocate while it
                // grows.
                imagesOfLine.push_back(m_images.size());
                m_images.push_back(sprite);
                lineHeight = std::max(lineHeight, static_cast<float>(piece.gapSize.y));
                lineWidth += static_cast<float>(piece.gapSize.x);
                previous = &piece;
                continue;
            }
            Text t;
            t.setFont(font);
            t.setCharacterSize(piece.characterSize);
            t.setStyle(piece.style);
            t.setColor(piece.color);
            t.setOutlineColor(m_textOutlineColorCached);
            t.setOutlineThickness(m_textOutlineThicknessCached);
            t.setString(piece.text);
            t.setPosition({pen.x + lineWidth, pen.y});
            lineHeight = std::max(lineHeight, t.getSize().y);
            lineWidth += t.getSize().x;
            if (previous && previous->gapSize.x == 0 && previous->gapSize.y == 0 && !previous->text.empty() &&
                !piece.text.empty())
                lineWidth += font.getKerning(previous->text.back(), piece.text.front(),
                                             std::min(previous->characterSize, piece.characterSize),
                                             previous->style.has(TextStyle::Bold) && piece.style.has(TextStyle::Bold));
            texts.push_back(std::move(t));
            previous = &piece;
        }
        // SFML draws a text's baseline its character size below its top, lower than the font's ascender: the
        // line's texts rise by the largest such gap, so that their descenders stay inside the line's spacing
        // instead of hanging below the label.
        float rise = 0;
        for (const Text& t : texts)
            rise = std::max(rise, static_cast<float>(t.getCharacterSize()) - font.getAscent(t.getCharacterSize()));
        for (Text& t : texts)
            t.setPosition({t.getPosition().x, t.getPosition().y + lineHeight - t.getSize().y - rise});
        for (std::size_t i : imagesOfLine)
            m_images[i].setPosition(
                {m_images[i].getPosition().x, m_images[i].getPosition().y + lineHeight - m_images[i].getSize().y});
        lineWidths.push_back(lineWidth);
        widest = std::max(widest, lineWidth);
        lineImages.push_back(std::move(imagesOfLine));
        m_lines.push_back(std::move(texts));
        pen.y += calculateLineSpacing(line, defaultSpacing);
    }
    // Without a wrap width the widest line serves as the width for aligning the lines and sizing
    // the label.
    if (maxWidth == 0)
        maxWidth = widest;

    if (m_horizontalAlignment != HorizontalAlignment::Left) {
        for (std::size_t l = 0; l < m_lines.size(); ++l) {
            if (m_lines[l].empty() && lineImages[l].empty())
                continue;
            float width = lineWidths[l];
            const bool lastIsText =
                !lines[l].empty() && lines[l].back().gapSize.x == 0 && lines[l].back().gapSize.y == 0;
            // Spaces and tabs at the end of a line do not count towards its width, or centred and
            // right-aligned lines would look shifted to the left. The width runs from the line's
            // start to the end of the last visible character.
            if (lastIsText && !m_lines[l].empty()) {
                const Text& last = m_lines[l].back();
                const String& s = last.getString();
                std::size_t end = s.length();
                while (end > 0 && (s[end - 1] == U' ' || s[end - 1] == U'\t'))
                    --end;
                width = last.getPosition().x - (m_paddingCached.getLeft() + textOffset) +
                        (end == s.length() ? last.getSize().x : last.findCharacterPos(end).x);
            }
            float shift = maxWidth - width;
            if (m_horizontalAlignment == HorizontalAlignment::Center)
                shift /= 2;
            for (Text& t : m_lines[l])
                t.setPosition({t.getPosition().x + shift, t.getPosition().y});
            for (std::size_t i : lineImages[l])
                m_images[i].setPosition({m_images[i].getPosition().x + shift, m_images[i].getPosition().y});
        }
    }

    // With a maximum text width of 200 and an offset of 2, maxWidth is 196 and the label becomes
    // 196 + 4 = 200 wide plus its outline, even if the lines are shorter. Calling the base class
    // directly skips the auto-size handling of Label::setSize.
    if (m_autoSize)
        Widget::setSize(Layout2d(Vector2f(out.getLeft() + maxWidth + out.getRight() + 2 * textOffset,
                                          out.getTop() + required + out.getBottom())));

    const float available = getSize().y - out.getTop() - out.getBottom();
    // Text taller than the view stays at the top while the scrollbar is shown: a negative shift
    // would move its first lines above the scroll position 0.
    if (m_verticalAlignment != VerticalAlignment::Top &&
        (m_autoSize || !m_scrollbar || !m_scrollbar->isShown() || available > required)) {
        float shift = available - required;
        if (m_verticalAlignment == VerticalAlignment::Center)
            shift /= 2;
        for (auto& line : m_lines)
            for (Text& t : line)
                t.setPosition({t.getPosition().x, t.getPosition().y + shift});
        for (Sprite& s : m_images)
            s.setPosition({s.getPosition().x, s.getPosition().y + shift});
    }
    // Same area as the inner rectangle in draw, so the texture fills the space within the borders.
    m_spriteBackground.setSize({std::max(0.f, getSize().x - m_bordersCached.getLeft() - m_bordersCached.getRight()),
                                std::max(0.f, getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom())});
}

// Returns true whenever a shown scrollbar received the scroll, even if its value did not change.
bool Label::scrolled(float delta, Vector2f pos, bool touch) {
    if (m_autoSize || !m_scrollbar || !m_scrollbar->isShown())
        return false;
    m_scrollbar->scrolled(delta, pos, touch);
    return true;
}

void Label::draw(BackendRenderTarget& target, RenderStates states) const {
    const float o = getEffectiveOpacity();
    const Borders& b = m_bordersCached;
    const Vector2f inner(std::max(0.f, getSize().x - b.getLeft() - b.getRight()),
                         std::max(0.f, getSize().y - b.getTop() - b.getBottom()));
    if (b != Borders())
        target.drawBorders(states, b, getSize(), m_borderColorCached.applyOpacity(o));
    RenderStates inside = states;
    inside.transform.translate({b.getLeft(), b.getTop()});
    if (m_spriteBackground.isSet()) {
        // Drawing is const, so the opacity goes onto a copy of the sprite.
        Sprite background = m_spriteBackground;
        background.setOpacity(o);
        target.drawSprite(inside, background);
    } else if (m_backgroundColorCached.getAlpha() > 0)
        target.drawFilledRect(inside, inner, m_backgroundColorCached.applyOpacity(o));

    // An auto-sized label is as large as its text and has neither clipping nor scrolling.
    const bool clip = !m_autoSize;
    RenderStates textStates = inside;
    if (clip) {
        target.addClippingLayer(inside, {m_paddingCached.getLeft(), m_paddingCached.getTop(),
                                         inner.x - m_paddingCached.getLeft() - m_paddingCached.getRight(),
                                         inner.y - m_paddingCached.getTop() - m_paddingCached.getBottom()});
        // Only the text moves with the scroll value; the clipping area was added with the
        // unscrolled transform and stays in place.
        textStates.transform.translate({0, -scrollOffset()});
    }
    for (const auto& line : m_lines)
        for (const Text& t : line) {
            // The cached text is updated only when the opacity differs, so a label with steady
            // opacity does not touch its texts on each draw.
            if (t.getOpacity() != o)
                const_cast<Text&>(t).setOpacity(o);
            target.drawText(textStates, t);
        }
    if (clip)
        target.removeClippingLayer();
    // The bar comes after the clipping layer is removed, as it lies outside the padded text area.
    // It uses the outer states because layoutLines positions it from the label's corner, borders
    // included.
    if (!m_autoSize && m_scrollbar && m_scrollbar->isShown()) {
        RenderStates s = states;
        s.transform.translate(m_scrollbar->getPosition());
        m_scrollbar->draw(target, s);
    }
}
} // namespace gui
