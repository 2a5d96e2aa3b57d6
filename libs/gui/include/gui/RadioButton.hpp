/*
 * Two toggle widgets, each a box with a text beside it, where the second builds on the first and
 * shares its renderer type. Changes of state go through the virtual setChecked, and toggleByUser
 * is a separate virtual step, so a subclass can alter what a user's action does without replacing
 * the mouse and key handlers. Changed renderer properties arrive by name in rendererChanged, and
 * the cached members hold their values for drawing.
 */
#pragma once

#include "gui/ClickableWidget.hpp"
#include "gui/Sprite.hpp"
#include "gui/Text.hpp"

namespace gui {
// Built-in look: box (245, 245, 245) with one-pixel borders (60, 60, 60), check (0, 110, 200),
// text (60, 60, 60) at 0.2 x the box width from it.
class RadioButtonRenderer : public WidgetRenderer {
public:
    void setTextColor(Color c) { setProperty("TextColor", c); }
    Color getTextColor() const { return getColor("TextColor", {60, 60, 60}); }
    void setTextColorHover(Color c) { setProperty("TextColorHover", c); }
    // Falls back on the normal colour, not on a fixed one: with TextColor set to red and no
    // TextColorHover this answers red, and with neither set it answers (60, 60, 60). The disabled
    // colour and the other hover colours chain in the same way.
    Color getTextColorHover() const { return getColor("TextColorHover", getTextColor()); }
    void setTextColorDisabled(Color c) { setProperty("TextColorDisabled", c); }
    Color getTextColorDisabled() const { return getColor("TextColorDisabled", getTextColor()); }
    void setBackgroundColor(Color c) { setProperty("BackgroundColor", c); }
    Color getBackgroundColor() const { return getColor("BackgroundColor", {245, 245, 245}); }
    void setBackgroundColorHover(Color c) { setProperty("BackgroundColorHover", c); }
    Color getBackgroundColorHover() const { return getColor("BackgroundColorHover", getBackgroundColor()); }
    void setBorderColor(Color c) { setProperty("BorderColor", c); }
    Color getBorderColor() const { return getColor("BorderColor", {60, 60, 60}); }
    void setBorderColorHover(Color c) { setProperty("BorderColorHover", c); }
    Color getBorderColorHover() const { return getColor("BorderColorHover", getBorderColor()); }
    void setCheckColor(Color c) { setProperty("CheckColor", c); }
    Color getCheckColor() const { return getColor("CheckColor", {0, 110, 200}); }
    void setCheckColorHover(Color c) { setProperty("CheckColorHover", c); }
    Color getCheckColorHover() const { return getColor("CheckColorHover", getCheckColor()); }
    void setBorders(const Borders& b) { setProperty("Borders", b); }
    Borders getBorders() const { return getOutline("Borders", Borders(1)); }
    void setTextDistanceRatio(float r) { setProperty("TextDistanceRatio", r); }
    // A share of the box width rather than a number of pixels, so the gap grows with the box.
    float getTextDistanceRatio() const { return getNumber("TextDistanceRatio", 0.2f); }
    void setTextStyle(TextStyles s) { setProperty("TextStyle", s); }
    TextStyles getTextStyle() const { return WidgetRenderer::getTextStyle("TextStyle"); }
    void setTextureUnchecked(const Texture& t) { setProperty("TextureUnchecked", t); }
    Texture getTextureUnchecked() const { return getTexture("TextureUnchecked"); }
    void setTextureChecked(const Texture& t) { setProperty("TextureChecked", t); }
    Texture getTextureChecked() const { return getTexture("TextureChecked"); }
    std::vector<String> getPropertyNames() const override;
    std::unique_ptr<WidgetRenderer> clone() const override { return std::make_unique<RadioButtonRenderer>(*this); }
};

using CheckBoxRenderer = RadioButtonRenderer;

// A box with a text at its right. Checking a radio button unchecks the other radio buttons of the
// same parent; a click on a checked one changes nothing.
class RadioButton : public ClickableWidget {
public:
    using Ptr = std::shared_ptr<RadioButton>;
    using ConstPtr = std::shared_ptr<const RadioButton>;

    RadioButton(const char* typeName = "RadioButton", bool initRenderer = true);
    static Ptr create(const String& text = "");
    Widget::Ptr clone() const override { return std::make_shared<RadioButton>(*this); }

    RadioButtonRenderer* getSharedRenderer() override;
    const RadioButtonRenderer* getSharedRenderer() const override;
    RadioButtonRenderer* getRenderer() override;

    // Emits onChange and onCheck or onUncheck only when the state changes.
    virtual void setChecked(bool checked);
    bool isChecked() const { return m_checked; }
    void setText(const String& text) { m_text.setString(text); }
    const String& getText() const { return m_text.getString(); }
    void setTextSize(unsigned int size);
    unsigned int getTextSize() const { return m_text.getCharacterSize(); }
    void setTextClickable(bool clickable) { m_textClickable = clickable; }
    bool isTextClickable() const { return m_textClickable; }

    Vector2f getFullSize() const override;
    bool isMouseOnWidget(Vector2f pos) const override;
    void leftMouseReleased(Vector2f pos) override;
    void keyPressed(const Event::KeyEvent& event) override;
    bool canHandleKeyPress(const Event::KeyEvent& event) override;
    Signal& getSignal(String signalName) override;
    void draw(BackendRenderTarget& target, RenderStates states) const override;

    Signal onCheck{"Checked"};
    Signal onUncheck{"Unchecked"};
    SignalBool onChange{"Changed"};

protected:
    void rendererChanged(const String& property) override;
    void emitChange();
    // Kept apart from setChecked so that a user's action and a call from the program can differ:
    // CheckBox flips the state here, while setChecked takes the state it is given.
    virtual void toggleByUser();
    // getSize is the box without the text, so a box 20 wide at the start ratio of 0.2 gives a gap
    // of 4.
    float textDistance() const { return m_textDistanceRatioCached * getSize().x; }

    bool m_checked = false;
    bool m_textClickable = true;
    Text m_text;
    // Starts equal to the renderer's fallback, as do the cached values below; a new default has to
    // be written in both places.
    Color m_textColorCached{60, 60, 60};
    Color m_backgroundColorCached{245, 245, 245};
    Color m_borderColorCached{60, 60, 60};
    Color m_checkColorCached{0, 110, 200};
    Borders m_bordersCached{1};
    float m_textDistanceRatioCached = 0.2f;
    Sprite m_spriteUnchecked;
    Sprite m_spriteChecked;
};

// A box that the user can also switch off again. It inherits the text, signals and drawing of
// RadioButton and overrides how the state is set and toggled. A dynamic_cast to RadioButton
// succeeds on it, so code that looks for radio buttons among a parent's children has to tell the
// two apart.
class CheckBox : public RadioButton {
public:
    using Ptr = std::shared_ptr<CheckBox>;
    using ConstPtr = std::shared_ptr<const CheckBox>;

    CheckBox(const char* typeName = "CheckBox", bool initRenderer = true) : RadioButton(typeName, initRenderer) {}
    static Ptr create(const String& text = "");
    // Needed although RadioButton has a clone: the inherited one would copy this as a RadioButton
    // and lose the overrides.
    Widget::Ptr clone() const override { return std::make_shared<CheckBox>(*this); }

    void setChecked(bool checked) override;

protected:
    // Goes through the virtual setChecked, so a further subclass that overrides it takes part in
    // user toggles too.
    void toggleByUser() override { setChecked(!m_checked); }
};
} // namespace gui
