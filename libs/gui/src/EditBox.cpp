/*
 * Implements a single-line text input with a caret, selection, clipboard keys, optional password
 * masking and input validation. The selection is the range between m_caret and m_selectionAnchor,
 * and is empty when they are equal. Typing, pasting and deleting all go through insertText, which
 * checks the complete resulting text before changing anything, whereas setText replaces the text
 * and adjusts what does not fit. rendererChanged copies renderer properties into cached members
 * that the measuring and drawing code reads. draw keeps m_scroll such that the caret is in view,
 * and caretFromPosition uses that same offset to map the mouse back to a character.
 */
#include "gui/EditBox.hpp"

#include "gui/RendererTable.hpp"

#include "gui/BackendRenderTarget.hpp"
#include "gui/Clipboard.hpp"
#include "gui/Exception.hpp"
#include "gui/Theme.hpp"

#include <algorithm>
#include <cmath>

namespace gui {
// These patterns must match the whole text, and they are tested after every edit, so they also
// have to allow half-typed input. Int accepts a lone "-", Float accepts "3.", and each accepts the
// empty text, without which the last character could not be deleted.
const char* const EditBox::Validator::All = ".*";
const char* const EditBox::Validator::Int = "[+-]?[0-9]*";
const char* const EditBox::Validator::UInt = "[0-9]*";
const char* const EditBox::Validator::Float = "[+-]?[0-9]*\\.?[0-9]*";

namespace {
// Drops codes below 32 and 127, which includes tabs and line breaks, so the text stays on one
// line: a pasted "a", line break, "b" becomes "ab".
String withoutControlCharacters(const String& text) {
    String out;
    for (char32_t c : text)
        if (c >= 32 && c != 127)
            out += c;
    return out;
}
} // namespace

std::vector<String> EditBoxRenderer::getPropertyNames() const {
    auto names = WidgetRenderer::getPropertyNames();
    for (const char* n : {"TextColor", "DefaultTextColor", "SelectedTextColor", "SelectedTextBackgroundColor",
                          "CaretColor", "CaretWidth", "BackgroundColor", "BorderColor", "BorderColorFocused", "Borders",
                          "Padding", "TextureBackground", "TextStyle"})
        names.push_back(n);
    return names;
}

EditBox::EditBox(const char* typeName, bool initRenderer) : ClickableWidget(typeName, false) {
    useRenderer(std::make_unique<EditBoxRenderer>(), initRenderer);
    m_textSize = m_textSizeCached;
}

EditBox::Ptr EditBox::create() {
    auto box = std::make_shared<EditBox>();
    box->setSize(160, 24);
    return box;
}

EditBoxRenderer* EditBox::getSharedRenderer() {
    return sharedRendererAs<EditBoxRenderer>();
}

const EditBoxRenderer* EditBox::getSharedRenderer() const {
    return sharedRendererAs<EditBoxRenderer>();
}

EditBoxRenderer* EditBox::getRenderer() {
    return rendererAs<EditBoxRenderer>();
}

// The table is static and holds member pointers, not values, so one table serves every EditBox.
// Names it does not handle are passed on to the base class.
void EditBox::rendererChanged(const String& property) {
    using Table = detail::RendererTable<EditBox, EditBoxRenderer>;
    static const Table table{
        Table::cache("TextColor", &EditBox::m_textColorCached, &EditBoxRenderer::getTextColor),
        Table::cache("DefaultTextColor", &EditBox::m_defaultTextColorCached, &EditBoxRenderer::getDefaultTextColor),
        Table::cache("SelectedTextBackgroundColor", &EditBox::m_selectedTextBackgroundColorCached,
                     &EditBoxRenderer::getSelectedTextBackgroundColor),
        Table::cache("CaretColor", &EditBox::m_caretColorCached, &EditBoxRenderer::getCaretColor),
        Table::cache("CaretWidth", &EditBox::m_caretWidthCached, &EditBoxRenderer::getCaretWidth),
        Table::cache("BackgroundColor", &EditBox::m_backgroundColorCached, &EditBoxRenderer::getBackgroundColor),
        Table::cache("BorderColor", &EditBox::m_borderColorCached, &EditBoxRenderer::getBorderColor),
        Table::cache("BorderColorFocused", &EditBox::m_borderColorFocusedCached,
                     &EditBoxRenderer::getBorderColorFocused),
        Table::cache("Borders", &EditBox::m_bordersCached, &EditBoxRenderer::getBorders),
        Table::cache("Padding", &EditBox::m_paddingCached, &EditBoxRenderer::getPadding),
        Table::texture("TextureBackground", &EditBox::m_spriteBackground, &EditBoxRenderer::getTextureBackground),
        Table::cache("TextStyle", &EditBox::m_textStyleCached, &EditBoxRenderer::getTextStyle),
    };
    if (!table.apply(*this, property))
        ClickableWidget::rendererChanged(property);
}

// Tests a complete candidate text, not just the inserted part. A maximum of 0 means no limit.
bool EditBox::accepts(const String& text) const {
    if (m_maximumCharacters > 0 && text.length() > m_maximumCharacters)
        return false;
    return std::regex_match(text.toWideString(), m_validator);
}

// Unlike insertText, this never refuses: text the validator rejects becomes empty, and text that
// is too long is cut. The caret ends up behind the last character with nothing selected.
void EditBox::setText(const String& input) {
    String text = withoutControlCharacters(input);
    if (!std::regex_match(text.toWideString(), m_validator))
        text.clear();
    if (m_maximumCharacters > 0 && text.length() > m_maximumCharacters)
        text = text.substr(0, m_maximumCharacters);
    m_string = text;
    m_caret = m_selectionAnchor = m_string.length();
    // A handler may release the last outside reference to this widget; the local pointer keeps it
    // alive until emit has returned. lock gives null, and does not throw, when no shared_ptr owns
    // the widget.
    auto keepAlive = weak_from_this().lock();
    onTextChange.emit(this, m_string);
}

void EditBox::setMaximumCharacters(unsigned int maximum) {
    m_maximumCharacters = maximum;
    if (maximum > 0 && m_string.length() > maximum)
        setText(m_string);
}

void EditBox::setInputValidator(const String& regex) {
    try {
        // The regex is built before it is assigned, so a bad pattern throws with the previous
        // validator and its text still in place.
        m_validator = std::wregex(regex.toWideString());
    } catch (const std::regex_error&) {
        throw Exception(("Invalid input validator \"" + regex + "\"").toStdString());
    }
    m_validatorText = regex;
    // Text that breaks the new rule is cleared, which also notifies the onTextChange handlers.
    if (!std::regex_match(m_string.toWideString(), m_validator))
        setText("");
}

unsigned int EditBox::getTextSize() const {
    // A size of 0 means automatic: the size is fitted to the height left between borders and
    // padding. For example, a height of 24 with borders of 1 and padding of 2 on each side leaves
    // 18.
    if (m_textSize > 0)
        return m_textSize;
    const float height = getSize().y - m_bordersCached.getTop() - m_bordersCached.getBottom() -
                         m_paddingCached.getTop() - m_paddingCached.getBottom();
    return Text::findBestTextSize(getEffectiveFont(), height);
}

void EditBox::setCaretPosition(std::size_t position) {
    m_caret = m_selectionAnchor = std::min(position, m_string.length());
}

void EditBox::selectText(std::size_t start, std::size_t length) {
    m_selectionAnchor = std::min(start, m_string.length());
    // npos means up to the end and is handled apart, because adding it to the anchor would wrap
    // around to a small number. The caret goes to the end of the selection, so Shift with an arrow
    // key extends it from there.
    m_caret = length == String::npos ? m_string.length() : std::min(m_string.length(), m_selectionAnchor + length);
}

String EditBox::getSelectedText() const {
    return m_string.substr(selectionStart(), selectionEnd() - selectionStart());
}

// Replaces the selection, or inserts at the caret if there is none. The edit is made on a copy, so
// a refusal leaves text, caret and selection untouched. With "abcd" and "bc" selected, inserting
// "X" gives "aXd" and puts the caret at 2.
bool EditBox::insertText(String text) {
    text = withoutControlCharacters(text);
    String result = m_string;
    result.erase(selectionStart(), selectionEnd() - selectionStart());
    result.insert(selectionStart(), text);
    if (!accepts(result))
        return false;
    // Must be computed before m_caret and m_selectionAnchor are overwritten, as selectionStart
    // depends on them.
    const std::size_t caret = selectionStart() + text.length();
    m_string = result;
    m_caret = m_selectionAnchor = caret;
    m_caretVisible = true;
    m_blink = Duration();
    auto keepAlive = weak_from_this().lock();
    onTextChange.emit(this, m_string);
    return true;
}

void EditBox::deleteSelection() {
    // Replacing the selection with nothing removes it, and keeps deletions subject to the
    // validator as well.
    insertText("");
}

void EditBox::textEntered(char32_t key) {
    insertText(String(key));
}

void EditBox::keyPressed(const Event::KeyEvent& event) {
    using Key = Event::KeyboardKey;
    const bool selecting = event.shift;
    // With Shift held the anchor stays behind, so the selection grows or shrinks; otherwise both
    // ends move together and it disappears. Restarting the blink keeps the caret visible while it
    // moves.
    auto moveCaret = [&](std::size_t to) {
        m_caret = to;
        if (!selecting)
            m_selectionAnchor = to;
        m_caretVisible = true;
        m_blink = Duration();
    };
    const bool hasSelection = m_caret != m_selectionAnchor;
    switch (event.code) {
        case Key::Left:
            // Without Shift, an arrow key first collapses the selection to its edge on that side
            // instead of moving one character.
            if (hasSelection && !selecting)
                moveCaret(selectionStart());
            else
                moveCaret(m_caret > 0 ? m_caret - 1 : 0);
            break;
        case Key::Right:
            if (hasSelection && !selecting)
                moveCaret(selectionEnd());
            else
                moveCaret(std::min(m_caret + 1, m_string.length()));
            break;
        case Key::Home:
            moveCaret(0);
            break;
        case Key::End:
            moveCaret(m_string.length());
            break;
        case Key::BackSpace:
            // Without a selection, the character before the caret is selected and then removed
            // through the common path: "abc" with the caret at 2 selects "b" and becomes "ac" with
            // the caret at 1.
            if (!hasSelection && m_caret > 0)
                m_selectionAnchor = m_caret - 1;
            deleteSelection();
            break;
        case Key::Delete:
            if (!hasSelection && m_caret < m_string.length())
                m_selectionAnchor = m_caret + 1;
            deleteSelection();
            break;
        case Key::Return: {
            auto keepAlive = weak_from_this().lock();
            onReturnKeyPress.emit(this, m_string);
            break;
        }
        case Key::A:
            if (event.control)
                selectText();
            break;
        case Key::C:
            // Copy and cut are disabled while a password character is set, since the clipboard
            // would receive the real text and not the masked one.
            if (event.control && m_passwordCharacter == 0 && hasSelection)
                setClipboardText(getSelectedText());
            break;
        case Key::X:
            if (event.control && m_passwordCharacter == 0 && hasSelection) {
                setClipboardText(getSelectedText());
                deleteSelection();
            }
            break;
        case Key::V:
            if (event.control)
                insertText(getClipboardText());
            break;
        default:
            break;
    }
}

// Must stay in step with keyPressed: the letter keys only have a function there together with
// Control, and otherwise just produce text.
bool EditBox::canHandleKeyPress(const Event::KeyEvent& event) {
    using Key = Event::KeyboardKey;
    switch (event.code) {
        case Key::Left:
        case Key::Right:
        case Key::Home:
        case Key::End:
        case Key::BackSpace:
        case Key::Delete:
        case Key::Return:
            return true;
        case Key::A:
        case Key::C:
        case Key::X:
        case Key::V:
            return event.control;
        default:
            return false;
    }
}

void EditBox::setFocused(bool focused) {
    ClickableWidget::setFocused(focused);
    m_caretVisible = true;
    m_blink = Duration();
}

bool EditBox::updateTime(Duration elapsed) {
    bool changed = ClickableWidget::updateTime(elapsed);
    if (!isFocused())
        return changed;
    m_blink += elapsed;
    // The blink timer restarts from zero and drops any excess, so a 600 ms step toggles the caret
    // once and carries nothing over. Time only counts while focused, as the caret is not drawn
    // otherwise.
    if (m_blink >= std::chrono::milliseconds(500)) {
        m_blink = Duration();
        m_caretVisible = !m_caretVisible;
        changed = true;
    }
    return changed;
}

String EditBox::displayedText() const {
    // The mask has exactly one character per real one, so caret and selection indexes fit both
    // strings.
    return m_passwordCharacter ? String(m_string.length(), m_passwordCharacter) : m_string;
}

// Shared by draw and caretFromPosition, so that mouse hits are measured with the same font, size
// and style as the text on screen.
Text EditBox::makeText(const String& s) const {
    Text text;
    text.setFont(getEffectiveFont());
    text.setCharacterSize(getTextSize());
    text.setStyle(m_textStyleCached);
    text.setString(s);
    return text;
}

Vector2f EditBox::innerOrigin() const {
    return {m_bordersCached.getLeft() + m_paddingCached.getLeft(), m_bordersCached.getTop() + m_paddingCached.getTop()};
}

// Finds the gap between characters nearest to localX, which is relative to the widget's left edge.
// Adding m_scroll undoes the shift applied in draw. With gaps at 0, 10 and 20, an x of 14 gives
// index 1; on a tie the left gap wins because the comparison is strict.
std::size_t EditBox::caretFromPosition(float localX) const {
    const Text text = makeText(displayedText());
    const float x = localX - innerOrigin().x + m_scroll;
    std::size_t best = 0;
    float bestDistance = std::abs(x);
    for (std::size_t i = 1; i <= m_string.length(); ++i) {
        const float d = std::abs(text.findCharacterPos(i).x - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

bool EditBox::leftMousePressed(Vector2f pos) {
    ClickableWidget::leftMousePressed(pos);
    m_caret = m_selectionAnchor = caretFromPosition(pos.x - getPosition().x);
    m_caretVisible = true;
    m_blink = Duration();
    return true;
}

void EditBox::mouseMoved(Vector2f pos) {
    ClickableWidget::mouseMoved(pos);
    // Only the caret follows the mouse; the anchor stays where the button went down, so dragging
    // selects the text between them.
    if (m_mouseDown)
        m_caret = caretFromPosition(pos.x - getPosition().x);
}

Signal& EditBox::getSignal(String signalName) {
    // The casts give the list one element type, as the two signals are of different classes or
    // need a base pointer here.
    for (Signal* s : {static_cast<Signal*>(&onTextChange), static_cast<Signal*>(&onReturnKeyPress)})
        if (s->getName().equalIgnoreCase(signalName))
            return *s;
    return ClickableWidget::getSignal(signalName);
}

void EditBox::draw(BackendRenderTarget& target, RenderStates states) const {
    const float o = getEffectiveOpacity();
    const Borders& b = m_bordersCached;
    const Vector2f inner(std::max(0.f, getSize().x - b.getLeft() - b.getRight()),
                         std::max(0.f, getSize().y - b.getTop() - b.getBottom()));
    RenderStates inside = states;
    inside.transform.translate({b.getLeft(), b.getTop()});
    if (m_spriteBackground.isSet()) {
        // A copy is resized, because draw is const and cannot alter the stored sprite.
        Sprite s = m_spriteBackground;
        s.setSize(inner);
        s.setOpacity(o);
        target.drawSprite(inside, s);
    } else
        target.drawFilledRect(inside, inner, m_backgroundColorCached.applyOpacity(o));
    target.drawBorders(states, b, getSize(),
                       (isFocused() ? m_borderColorFocusedCached : m_borderColorCached).applyOpacity(o));

    const Vector2f origin = innerOrigin();
    const Vector2f area(std::max(0.f, inner.x - m_paddingCached.getLeft() - m_paddingCached.getRight()),
                        std::max(0.f, inner.y - m_paddingCached.getTop() - m_paddingCached.getBottom()));
    const bool showDefault = m_string.empty() && !m_defaultText.empty();
    Text text = makeText(showDefault ? m_defaultText : displayedText());
    text.setColor(showDefault ? m_defaultTextColorCached : m_textColorCached);
    text.setOpacity(o);
    // Scroll sideways so that the caret stays in view.
    const float caretX = showDefault ? 0 : text.findCharacterPos(m_caret).x;
    auto& scroll = const_cast<float&>(m_scroll);
    // Scrolls just far enough. With an area 100 wide, a caret width of 1 and the caret at 130,
    // scroll becomes 31 and the caret fills the last unit. Going back to 20 then sets scroll to
    // 20. The left check comes last, so it wins when the area is narrower than the caret. The
    // default text has its caret at 0, which resets scroll to 0.
    if (caretX - scroll > area.x - m_caretWidthCached)
        scroll = caretX - area.x + m_caretWidthCached;
    if (caretX - scroll < 0)
        scroll = caretX;
    // Centres the line vertically; a line taller than the area gives a negative offset and is
    // clipped evenly at top and bottom.
    const float textY = origin.y + (area.y - Text::getLineHeight(getEffectiveFont(), text.getCharacterSize())) / 2;
    // Scrolled text would otherwise spill over the padding and borders. Everything up to the
    // matching removeClippingLayer is clipped, so an early return in between would leave the layer
    // active.
    target.addClippingLayer(states, {origin, area});
    // Drawn before the text so that the highlight lies behind the characters.
    if (!showDefault && m_caret != m_selectionAnchor) {
        const float x0 = text.findCharacterPos(selectionStart()).x;
        const float x1 = text.findCharacterPos(selectionEnd()).x;
        RenderStates s = states;
        s.transform.translate({origin.x + x0 - scroll, textY});
        target.drawFilledRect(s, {x1 - x0, Text::getLineHeight(getEffectiveFont(), text.getCharacterSize())},
                              m_selectedTextBackgroundColorCached.applyOpacity(o));
    }
    text.setPosition({origin.x - scroll, textY});
    target.drawText(states, text);
    if (isFocused() && m_caretVisible) {
        RenderStates s = states;
        s.transform.translate({origin.x + caretX - scroll, textY});
        target.drawFilledRect(s, {m_caretWidthCached, Text::getLineHeight(getEffectiveFont(), text.getCharacterSize())},
                              m_caretColorCached.applyOpacity(o));
    }
    target.removeClippingLayer();
}
} // namespace gui
