/*
 * Provides a single-line text input whose look is kept apart from its editing state.
 * EditBoxRenderer stores the look as named properties, and its getters supply the built-in value
 * for one that is not set; EditBox keeps copies of some of them in its Cached fields. The editing
 * state is one string with two indexes into it, the caret and the selection anchor, and the
 * selected text is whatever lies between them. Incoming text is held to a validator expression and
 * a maximum length before it becomes the content.
 */
#pragma once

#include "gui/ClickableWidget.hpp"
#include "gui/Sprite.hpp"
#include "gui/Text.hpp"

#include <regex>

namespace gui {
// Built-in look: background (245, 245, 245), text (60, 60, 60), default text (160, 160, 160),
// selection (0, 110, 200) with white text, caret (60, 60, 60) 1 pixel wide, one-pixel borders
// (60, 60, 60), (0, 110, 200) when focused.
class EditBoxRenderer : public WidgetRenderer {
public:
    // The string is the only link between a setter and its getter. A misspelt name still compiles,
    // but the getter then goes on returning its default, so change both together.
    void setTextColor(Color c) { setProperty("TextColor", c); }
    Color getTextColor() const { return getColor("TextColor", {60, 60, 60}); }
    void setDefaultTextColor(Color c) { setProperty("DefaultTextColor", c); }
    Color getDefaultTextColor() const { return getColor("DefaultTextColor", {160, 160, 160}); }
    void setSelectedTextColor(Color c) { setProperty("SelectedTextColor", c); }
    Color getSelectedTextColor() const { return getColor("SelectedTextColor", Color::White); }
    void setSelectedTextBackgroundColor(Color c) { setProperty("SelectedTextBackgroundColor", c); }
    Color getSelectedTextBackgroundColor() const { return getColor("SelectedTextBackgroundColor", {0, 110, 200}); }
    void setCaretColor(Color c) { setProperty("CaretColor", c); }
    Color getCaretColor() const { return getColor("CaretColor", {60, 60, 60}); }
    void setCaretWidth(float w) { setProperty("CaretWidth", w); }
    float getCaretWidth() const { return getNumber("CaretWidth", 1); }
    void setBackgroundColor(Color c) { setProperty("BackgroundColor", c); }
    Color getBackgroundColor() const { return getColor("BackgroundColor", {245, 245, 245}); }
    void setBackgroundColorHover(Color c) { setProperty("BackgroundColorHover", c); }
    // The fallback is the current normal background, not a fixed colour. Setting only
    // BackgroundColor to white therefore makes the hover, disabled and focused backgrounds white
    // too, until they get a value of their own.
    Color getBackgroundColorHover() const { return getColor("BackgroundColorHover", getBackgroundColor()); }
    void setBackgroundColorDisabled(Color c) { setProperty("BackgroundColorDisabled", c); }
    Color getBackgroundColorDisabled() const { return getColor("BackgroundColorDisabled", getBackgroundColor()); }
    void setBackgroundColorFocused(Color c) { setProperty("BackgroundColorFocused", c); }
    Color getBackgroundColorFocused() const { return getColor("BackgroundColorFocused", getBackgroundColor()); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorderColorHover(Color c) { setProperty("BorderColorHover", c); }
    Color getBorderColorHover() const { return getColor("BorderColorHover", getBorderColor()); }
    void setBorderColorFocused(Color c) { setProperty("BorderColorFocused", c); }
    // Unlike the hover border, this does not fall back to getBorderColor(): with BorderColor set
    // to red, a focused box still gets the blue border until BorderColorFocused is set as well.
    Color getBorderColorFocused() const { return getColor("BorderColorFocused", {0, 110, 200}); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders", Borders(1)); }
    void setPadding(const Padding& p) { setProperty("Padding", p); }
    // 4 pixels left and right, 2 above and below. Added to the default borders of 1, that takes 5
    // pixels at each side and 3 at the top and bottom.
    Padding getPadding() const { return getOutline("Padding", Padding(4, 2)); }
    void setRoundedBorderRadius(float r) { setProperty("RoundedBorderRadius", r); }
    float getRoundedBorderRadius() const { return getNumber("RoundedBorderRadius", 0); }
    void setTextureBackground(const Texture& t) { setProperty("TextureBackground", t); }
    Texture getTextureBackground() const { return getTexture("TextureBackground"); }
    void setTextStyle(TextStyles s) { setProperty("TextStyle", s); }
    // The base class name is required: this method hides the inherited getTextStyle that takes a
    // property name, so an unqualified call would not find it.
    TextStyles getTextStyle() const { return WidgetRenderer::getTextStyle("TextStyle"); }
    void setDefaultTextStyle(TextStyles s) { setProperty("DefaultTextStyle", s); }
    TextStyles getDefaultTextStyle() const {
        return WidgetRenderer::getTextStyle("DefaultTextStyle", TextStyle::Italic);
    }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<EditBoxRenderer>(*this); }
};

// A one-line text input.
class EditBox : public ClickableWidget {
public:
    using Ptr = std::shared_ptr<EditBox>;
    using ConstPtr = std::shared_ptr<const EditBox>;

    struct Validator {
        static const char* const All;
        static const char* const Int;
        static const char* const UInt;
        static const char* const Float;
    };

    EditBox(const char* typeName = "EditBox", bool initRenderer = true);
    static Ptr create();
    // Uses the implicit copy constructor, so the new box also takes over the text, caret,
    // selection, validator and scroll offset, not just the look.
    Widget::Ptr clone() const override { return std::make_shared<EditBox>(*this); }

    EditBoxRenderer* getSharedRenderer() override;
    const EditBoxRenderer* getSharedRenderer() const override;
    EditBoxRenderer* getRenderer() override;

    // Control characters are removed; a text the validator refuses becomes empty; cut to the
    // maximum; the caret goes to the end; onTextChange is emitted every time.
    void setText(const String& text);
    // This is the real text even while a password character is set. The reference follows later
    // edits, so copy the string if the old value is still needed afterwards.
    const String& getText() const { return m_string; }
    // Only stored: neither the validator nor the maximum length is applied to it.
    void setDefaultText(const String& text) { m_defaultText = text; }
    const String& getDefaultText() const { return m_defaultText; }
    // 0: no limit.
    void setMaximumCharacters(unsigned int maximum);
    unsigned int getMaximumCharacters() const { return m_maximumCharacters; }
    // 0: none. Shown in place of every character; copy and cut are disabled meanwhile.
    void setPasswordCharacter(char32_t c) { m_passwordCharacter = c; }
    char32_t getPasswordCharacter() const { return m_passwordCharacter; }
    // The whole text must match. Throws gui::Exception on an invalid expression.
    void setInputValidator(const String& regex);
    const String& getInputValidator() const { return m_validatorText; }
    // 0: fits the height.
    void setTextSize(unsigned int size) { m_textSize = size; }
    unsigned int getTextSize() const;
    void setCaretPosition(std::size_t position);
    // Counts the characters before the caret: in "abc" it runs from 0, before the a, to 3, after
    // the c.
    std::size_t getCaretPosition() const { return m_caret; }
    void selectText(std::size_t start = 0, std::size_t length = String::npos);
    String getSelectedText() const;

    bool takesTextInput() const override { return true; }
    bool leftMousePressed(Vector2f pos) override;
    void mouseMoved(Vector2f pos) override;
    void keyPressed(const Event::KeyEvent& event) override;
    bool canHandleKeyPress(const Event::KeyEvent& event) override;
    void textEntered(char32_t key) override;
    void setFocused(bool focused) override;
    bool updateTime(Duration elapsed) override;
    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    // The signal's own name is "TextChanged", which differs from the member's name; the same goes
    // for "ReturnKeyPressed" below.
    SignalString onTextChange{"TextChanged"};
    SignalString onReturnKeyPress{"ReturnKeyPressed"};

protected:
    void rendererChanged(const String& property) override;
    bool accepts(const String& text) const;
    // Replaces the selection with text when the result is allowed; true when it changed.
    bool insertText(String text);
    void deleteSelection();
    // The caret may be on either side of the anchor, so the ends are sorted here: caret 2 with
    // anchor 5 and caret 5 with anchor 2 both give 2 to 5. Equal indexes mean that nothing is
    // selected.
    std::size_t selectionStart() const { return std::min(m_caret, m_selectionAnchor); }
    std::size_t selectionEnd() const { return std::max(m_caret, m_selectionAnchor); }
    // Made separately from m_string so that masking changes only what is shown. The mask stands in
    // for each character one for one, so caret and selection indexes fit both strings.
    String displayedText() const;
    std::size_t caretFromPosition(float localX) const;
    Text makeText(const String& s) const;
    Vector2f innerOrigin() const;

    String m_string;
    String m_defaultText;
    unsigned int m_maximumCharacters = 0;
    char32_t m_passwordCharacter = 0;
    // The source of m_validator, kept because a std::wregex cannot give its pattern back. The two
    // have to change together, or getInputValidator would report an expression that is not in
    // force. The initial ".*" matches any single line, the empty one included.
    String m_validatorText = ".*";
    std::wregex m_validator{L".*"};
    unsigned int m_textSize = 0;
    // Both this and m_selectionAnchor must stay within 0 and the length of m_string, so code that
    // shortens the text has to bring both back into range. Moving the caret without the anchor
    // extends the selection; setting them equal clears it.
    std::size_t m_caret = 0;
    std::size_t m_selectionAnchor = 0;
    bool m_caretVisible = true;
    Duration m_blink;
    float m_scroll = 0;
    // The initial values from here to m_borderColorFocusedCached repeat the defaults in the
    // EditBoxRenderer getters, so a default changed there has to be changed here too. Not every
    // property has such a copy: SelectedTextColor, DefaultTextStyle and the hover, disabled and
    // focused backgrounds have no field in this class.
    Borders m_bordersCached{1};
    Padding m_paddingCached{4, 2};
    Color m_textColorCached{60, 60, 60};
    Color m_defaultTextColorCached{160, 160, 160};
    Color m_selectedTextBackgroundColorCached{0, 110, 200};
    Color m_caretColorCached{60, 60, 60};
    float m_caretWidthCached = 1;
    Color m_backgroundColorCached{245, 245, 245};
    Color m_borderColorCached{60, 60, 60};
    Color m_borderColorFocusedCached{0, 110, 200};
    TextStyles m_textStyleCached;
    Sprite m_spriteBackground;
};
} // namespace gui
