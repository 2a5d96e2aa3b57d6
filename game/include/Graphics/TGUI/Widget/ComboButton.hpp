#pragma once

// The game's button: a panel drawn with a button picture holding a label, a picture or an animated
// icon, or a label with one of them. It shrinks while pressed, plays its sound on each click, fades
// when disabled and reports a click through "Clicked" (the panel's onClick), relative to its top-left.
//
// Its label fits the button: at the global text size when it fits 90 % of the width, else smaller down to
// three quarters of that size, then wrapped between words (smaller still for lines higher than its room or a word
// wider than a line, and at last one line cut with "…"). The button's size never follows its text.
//
// Its look lives in its own renderer (disabled opacity 0.5, background picture, no borders, no
// padding): the type name is "Panel", whose theme section is the windows' one.

#include "Core/SoundManager.hpp"
#include "Graphics/GuiManager.hpp"
#include "Graphics/TGUI/SpriteSheetTGUI.hpp"

#include <gui/Label.hpp>
#include <gui/Panel.hpp>
#include <gui/Texture.hpp>

#include <memory>

class SpriteSheetWidget;

class ComboButton : public gui::Panel {
public:
    using Ptr = std::shared_ptr<ComboButton>;

    ComboButton(const char* typeName = "Panel", bool initRenderer = true);
    ~ComboButton() override;

    // A label named "label", centred.
    static Ptr create(const gui::String& text);
    // An animated icon above a label.
    static Ptr create(const gui::String& text, SpriteSheetTGUIEnum ssEnum, float padding, gui::Vector2f offsetImg);
    static Ptr create(const gui::String& text, std::shared_ptr<const SpriteSheetTGUI> spriteSheet, float padding,
                      gui::Vector2f offsetImg);
    // A picture above a label.
    static Ptr create(const gui::String& text, TextureGUIEnum textureEnum, float padding, gui::Vector2f offsetImg);
    static Ptr create(const gui::String& text, const gui::Texture& texture, float padding, gui::Vector2f offsetImg);
    // Without these two, a text literal would choose the bool forms below.
    static Ptr create(const char* text, TextureGUIEnum textureEnum, float padding, gui::Vector2f offsetImg);
    static Ptr create(const char* text, const gui::Texture& texture, float padding, gui::Vector2f offsetImg);
    // An animated icon, centred.
    static Ptr create(SpriteSheetTGUIEnum ssEnum, float padding, gui::Vector2f offsetImg);
    static Ptr create(std::shared_ptr<const SpriteSheetTGUI> spriteSheet, float padding, gui::Vector2f offsetImg);
    // The picture as the whole background (isBackground), or centred on the button picture.
    static Ptr create(bool isBackground, const gui::Texture& texture, float padding, gui::Vector2f offsetImg);
    static Ptr create(bool isBackground, TextureGUIEnum textureEnum, float padding, gui::Vector2f offsetImg);

    // The label, null for a button of pictures only. Its text is changed through setText, which fits it.
    gui::Label::Ptr getLabel() const;
    void setText(const gui::String& text);

    void setSound(SoundEnum sound) { m_sound = sound; }
    SoundEnum getSound() const { return m_sound; }

    // Its own state, then every child's (an animated icon takes its disabled look).
    void setEnabled(bool enabled) override;
    // The whole rectangle at scale 1, also while the button is shrunk.
    bool isMouseOnWidget(gui::Vector2f pos) const override;
    bool leftMousePressed(gui::Vector2f pos) override;
    void leftMouseReleased(gui::Vector2f pos) override;
    void mouseMoved(gui::Vector2f pos) override;
    // A press that ends elsewhere, or a lost focus: back to scale 1.
    void leftMouseButtonNoLongerDown() override;
    // Children and click sound; handlers connected to the original are not copied.
    gui::Widget::Ptr clone() const override;

private:
    static Ptr makeButton();
    void connectFitting();
    void fitLabel();
    void addLabel(const gui::String& text, bool alone);
    void addIcon(std::shared_ptr<const SpriteSheetTGUI> spriteSheet, float padding, gui::Vector2f offsetImg,
                 const std::shared_ptr<gui::Widget>& label);
    void connectIcon(const std::shared_ptr<SpriteSheetWidget>& icon);
    // A position received while shrunk, mapped back to scale 1 about the origin.
    gui::Vector2f unscaled(gui::Vector2f pos) const;

    SoundEnum m_sound = SoundEnum::BUTTON_NEXT;
    gui::String m_text; // the label's whole text, which fitting may elide
};
