#pragma once

// An animated GUI icon: plays a SpriteSheetTGUI frame by frame, in a loop or back and forth.

#include "Graphics/TGUI/SpriteSheetTGUI.hpp"

#include <gui/ClickableWidget.hpp>
#include <gui/Sprite.hpp>

#include <SFML/System/Time.hpp>

#include <memory>

class SpriteSheetWidget : public gui::ClickableWidget {
public:
    using Ptr = std::shared_ptr<SpriteSheetWidget>;

    SpriteSheetWidget(const char* typeName = "SpriteSheetWidget", bool initRenderer = true);
    ~SpriteSheetWidget() override;
    static Ptr create();
    // A fresh icon without an animation.
    gui::Widget::Ptr clone() const override;

    // Restarts on frame 0; m_play and m_waitFinish keep their values.
    void changeSpriteSheet(std::shared_ptr<const SpriteSheetTGUI> spriteSheet);
    // The frame of the animation the icon shows.
    unsigned int getFrameShown() const { return m_frameShown; }

    using gui::Widget::setSize;
    void setSize(const gui::Layout2d& size) override;
    // Only the look: half opacity when disabled, and the animation stops at the end of its cycle.
    void setEnabled(bool enabled) override;
    bool updateTime(gui::Duration elapsed) override;
    bool isMouseOnWidget(gui::Vector2f pos) const override;
    void draw(gui::BackendRenderTarget& target, gui::RenderStates states) const override;

    bool m_play = true;
    // The next end of a pass stops the animation.
    bool m_waitFinish = false;

private:
    void nextFrame(unsigned int nbFrames);

    gui::Sprite m_sprite;
    std::shared_ptr<const SpriteSheetTGUI> m_spriteSheet;
    sf::Time m_timeSpriteProcessing;
    bool m_processing = false;
    unsigned int m_indexSpriteSheet = 0;
    bool m_isReversing = false;
    unsigned int m_frameShown = 0;
};
